#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Bitmap.h"
#include "platform/Crypto.h"
#include "platform/Files.h"

namespace rastelle {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytes) {
  struct Case { int Width; std::size_t Stride; };
  for (Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{910, 2732}}) {
    EXPECT_EQ(TPDFBitmap::StrideFor(c.Width), c.Stride) << c.Width;
  }
  TPDFBitmap b(3, 2);
  EXPECT_EQ(b.Pixels().size(), 24u);
  for (auto v : b.Pixels()) EXPECT_EQ(v, 0xFF);  // white from the start
}

TEST(Crypto, MD5OfKnownTexts) {
  const auto d = MD5("abc");
  const std::uint8_t expect[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                   0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_TRUE(std::equal(d.begin(), d.end(), expect));
}

TEST(Files, AtomicWriteReplacesWholeOrNothing) {
  const std::string dir = TempPath() + "rastelle_files_test";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/a.bin";
  ASSERT_TRUE(WriteFileAtomically(path, "first"));
  ASSERT_TRUE(WriteFileAtomically(path, "second"));
  EXPECT_EQ(ReadWholeFile(path).value(), "second");
  EXPECT_FALSE(WriteFileAtomically(dir + "/missing/b.bin", "x"));
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FileExists(dir));  // a folder is not a file
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rastelle
