/*
 * Checks the PDF text that each object kind writes, from numbers, names and strings up to
 * dictionaries and streams. It also checks that a stream moved to a cache file writes the same
 * bytes and then refuses any further access to its data, and that numbers keep a '.' under a
 * locale whose decimal point is a comma. Each table row builds its object on demand, so every case
 * gets a fresh object.
 */
#include "imagepdf/IKPDFObject.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "tests/imagepdf/NamelessFiles.h"
#include "tests/support/GermanLocale.h"

namespace rastelle {
namespace {

struct TTextCase {
  const char* Name;
  // A factory rather than an object, because the objects are owned through unique_ptr and the
  // array must stay const.
  std::unique_ptr<TIKPDFObject> (*Make)();
  std::string Expected;
};

TEST(IKPDFObject, TextForms) {
  // The tie 297.125 comes out as "297.12", and an integral real drops its decimals entirely. In
  // the name case the space and the byte 0x80 each become '#' plus two hex digits.
  const TTextCase cases[] = {
      {"integer", [] { return IKInt(-42); }, "-42"},
      {"integral real", [] { return IKReal(1.0); }, "1"},
      {"fractional real", [] { return IKReal(0.5); }, "0.50"},
      {"real rounds to two decimals", [] { return IKReal(297.125); }, "297.12"},
      {"negative real", [] { return IKReal(-0.5); }, "-0.50"},
      {"true", [] { return IKBool(true); }, "true"},
      {"false", [] { return IKBool(false); }, "false"},
      {"string escapes", [] { return IKString("a(b)c\\d\b\t\n\f\r"); }, "(a\\(b\\)c\\\\d\\b\\t\\n\\f\\r)"},
      {"name", [] { return IKName("DeviceRGB"); }, "/DeviceRGB"},
      {"name escapes", [] { return IKName(std::string("A B#\x80", 5)); }, "/A#20B##80"},
      {"reference", [] { return std::unique_ptr<TIKPDFObject>(std::make_unique<TIKPDFRefObject>(12)); }, "12 0 R"},
      {"array",
       [] {
         auto a = std::make_unique<TIKPDFArrayObject>();
         for (int v : {0, 0, 595, 842}) a->Add(IKInt(v));
         return std::unique_ptr<TIKPDFObject>(std::move(a));
       },
       "[0 0 595 842 ]"},
      {"empty array", [] { return std::unique_ptr<TIKPDFObject>(std::make_unique<TIKPDFArrayObject>()); }, "[]"},
      {"dictionary keeps insertion order",
       [] {
         auto d = std::make_unique<TIKPDFDictionaryObject>();
         d->Set("Type", IKName("Page"));
         d->Set("Count", IKInt(0));
         // Setting an existing key keeps its first position, so /Type stays ahead of /Count with
         // the new value.
         d->Set("Type", IKName("Pages"));  // replaced in place
         return std::unique_ptr<TIKPDFObject>(std::move(d));
       },
       "<< /Type /Pages\n/Count 0\n>>"},
      {"empty dictionary",
       [] { return std::unique_ptr<TIKPDFObject>(std::make_unique<TIKPDFDictionaryObject>()); }, "<< >>"},
      {"stream with its length",
       [] {
         auto s = std::make_unique<TIKPDFStreamObject>();
         // Text() writes /Length as the size of the data (3 here), not the 0 stored, so the stored
         // value only reserves the key's place.
         s->Dictionary().Set("Length", IKInt(0));
         s->Dictionary().Set("Filter", IKName("LZWDecode"));
         s->Data() = "abc";
         return std::unique_ptr<TIKPDFObject>(std::move(s));
       },
       "<< /Length 3\n/Filter /LZWDecode\n>>\nstream\nabc\nendstream"},
  };
  // The case name is streamed into the failure message so a mismatch names its row.
  for (const auto& c : cases) EXPECT_EQ(c.Make()->Text(), c.Expected) << c.Name;
}

TEST(IKPDFObject, CachedStreamWritesTheSameBytesAndCannotMoveTwice) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "ikcache";
  std::filesystem::create_directories(folder);
  {
    TIKPDFStreamObject s;
    s.Dictionary().Set("Length", IKInt(0));
    // The explicit length 10 keeps the leading NUL byte that a C string would cut off.
    s.Data() = std::string("\0\x01\xFF binary", 10);
    const std::string inMemory = s.Text();
    s.FlushToCache(folder.string());
    EXPECT_TRUE(s.Cached());
    EXPECT_EQ(s.Text(), inMemory);
    EXPECT_THROW(s.FlushToCache(folder.string()), std::logic_error);
    EXPECT_THROW(s.Data(), std::logic_error);
    // The cache file is unlinked while still open, so only /proc shows it and nothing stays behind
    // in the folder if the process dies.
    EXPECT_TRUE(std::filesystem::is_empty(folder));  // the data has no name to leave behind
    EXPECT_EQ(test::NamelessFilesIn(folder), 1);
  }
  // Once the stream is destroyed its descriptor must be closed, which frees the unlinked file.
  EXPECT_EQ(test::NamelessFilesIn(folder), 0) << "the cache file outlived its stream";
}

TEST(IKPDFObject, NumbersIgnoreTheLocale) {
  // Skips unless a German locale can be set and really uses ',' as its decimal point. The classic
  // locale is restored before the skip, so later tests are not affected.
  if (!test::UseGermanLocale() || std::string(std::localeconv()->decimal_point) != ",") {
    test::UseClassicLocale();
    GTEST_SKIP() << "no German locale";
  }
  const std::string real = IKReal(297.5)->Text();
  const std::string fixed = IKFormatFixed(-0.5);
  // The locale is restored before the expectations, so a failure here cannot leave the German
  // locale active for later tests.
  test::UseClassicLocale();
  EXPECT_EQ(real, "297.50");
  EXPECT_EQ(fixed, "-0.50");
}

}  // namespace
}  // namespace rastelle
