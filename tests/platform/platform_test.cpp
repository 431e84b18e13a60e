/*
 * Checks the platform helpers on small fixed cases: bitmap row stride and initial fill, digest and
 * cipher outputs against expected bytes, cipher calls on malformed input, and whole-file writes
 * and reads. Each test stands alone; the file test makes and removes its own folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Bitmap.h"
#include "platform/Crypto.h"
#include "platform/Files.h"

namespace rastelle {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytes) {
  struct Case { int Width; std::size_t Stride; };
  // Stride is three bytes per pixel rounded up to a multiple of four: width 5 needs 15 bytes,
  // padded to 16; width 910 needs 2730, padded to 2732.
  for (Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{910, 2732}}) {
    EXPECT_EQ(TPDFBitmap::StrideFor(c.Width), c.Stride) << c.Width;
  }
  TPDFBitmap b(3, 2);
  // Stride 12 times two rows gives 24 bytes, padding included.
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
  // A missing parent folder makes the write return false rather than throw.
  EXPECT_FALSE(WriteFileAtomically(dir + "/missing/b.bin", "x"));
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FileExists(dir));  // a folder is not a file
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rastelle

namespace rastelle {
namespace {

// Two lower-case digits per byte, high nibble first; reading bytes as unsigned char keeps values
// above 0x7F from indexing negatively.
std::string Hex(const std::string& S) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : S) { h += d[c >> 4]; h += d[c & 15]; }
  return h;
}

TEST(Crypto, KnownAnswers) {
  EXPECT_EQ(Hex(SHA256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Only the first 16 hex digits, eight bytes, of the longer digests are compared.
  EXPECT_EQ(Hex(SHA384("abc")).substr(0, 16), "cb00753f45a35e8b");
  EXPECT_EQ(Hex(SHA512("abc")).substr(0, 16), "ddaf35a193617aba");
  EXPECT_EQ(Hex(RC4("Key", "Plaintext")), "bbf316e8d940af0ad3");
  // FIPS-197 / SP 800-38A CBC vector, first block.
  const std::string key("\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c", 16);
  std::string iv;
  for (int i = 0; i < 16; ++i) iv += static_cast<char>(i);
  const std::string plain("\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a", 16);
  const std::string cipher = AESEncryptCBC(key, iv, plain);
  EXPECT_EQ(Hex(cipher), "7649abac8119b246cee98e9b12e9197d");
  EXPECT_EQ(AESDecryptCBC(key, iv, cipher), plain);
}

TEST(Crypto, BadKeysAndShortDataAreHarmless) {
  // A key that is not 16 bytes, an IV that is not 16 bytes and ciphertext shorter than one block
  // each yield an empty string.
  EXPECT_EQ(AESDecryptCBC("short", std::string(16, '\0'), std::string(32, 'x')), "");
  EXPECT_EQ(AESDecryptCBC(std::string(16, 'k'), "iv", std::string(32, 'x')), "");
  EXPECT_EQ(AESDecryptCBC(std::string(16, 'k'), std::string(16, '\0'), "tiny").size(), 0u);
  // An empty RC4 key leaves the data unchanged.
  EXPECT_EQ(RC4("", "data"), "data");
}

}  // namespace
}  // namespace rastelle
