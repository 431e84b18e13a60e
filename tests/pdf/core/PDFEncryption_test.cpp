/*
 * Tests the standard security handler against a tab-separated fixture of encrypt dictionary
 * values. Each row is parsed into TEncryptDictionaryValues, passed through ExtractEncryption and
 * given to a fresh TPDFSecurityHandler together with the row's first file ID. The tests call Open
 * before reading Strength, ObjectKey or Decrypt. Further tests build dictionaries by hand to check
 * which filters and methods are refused, how truncated entries behave, how AES padding is removed,
 * how passwords become bytes for each algorithm, and how the Identity crypt filter decides whether
 * a key is needed.
 */
#include "pdf/core/PDFEncryption.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Crypto.h"

namespace rastelle {
namespace {

// Turns each pair of hex digits into one byte. The loop needs i + 1 < size, so an odd trailing
// digit is dropped and an empty cell gives an empty string.
std::string Unhex(const std::string& H) {
  std::string out;
  for (std::size_t i = 0; i + 1 < H.size(); i += 2) out += static_cast<char>(std::stoi(H.substr(i, 2), nullptr, 16));
  return out;
}

// Strips one leading slash, so a fixture cell "/StdCF" compares as "StdCF". Empty cells and cells
// without a leading slash pass through unchanged.
std::string Name(const std::string& S) { return S.empty() || S[0] != '/' ? S : S.substr(1); }

// One fixture row: the source file, its dictionary values, the first ID as raw bytes and both
// passwords. An empty User marks a file without a user password.
struct TRow {
  std::string File;
  TEncryptDictionaryValues Values;
  std::string FirstID, User, Owner;
};

// Encrypt dictionaries of files made by qpdf with the user password "user" (none in
// the -nouser files) and the owner password "owner".
std::vector<TRow> LoadRows() {
  // If the file cannot be opened, no lines are read and the row list stays empty. The first test's
  // size check then fails.
  std::ifstream in(RASTELLE_TEST_DIR "/fixtures/encryption.tsv");
  std::vector<TRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) f.push_back(cell);
    // Padding to 19 cells lets the fixed indices below read short rows safely. Missing trailing
    // cells read as empty, and cells beyond the nineteenth are dropped.
    f.resize(19);
    // An empty cell means the key was absent, so it becomes nullopt rather than zero.
    auto num = [](const std::string& s) -> std::optional<std::int64_t> {
      if (s.empty()) return std::nullopt;
      return std::stoll(s);
    };
    TRow r;
    r.File = f[0];
    auto& v = r.Values;
    v.V = num(f[1]);
    v.R = num(f[2]);
    v.Length = num(f[3]);
    v.StdCFMethod = Name(f[4]);
    v.StdCFLength = num(f[5]);
    // The row has no separate column for the StdCF entry. Its presence is inferred from a
    // non-empty method cell.
    v.HasStdCF = !f[4].empty();
    v.StmF = Name(f[6]);
    v.StrF = Name(f[7]);
    v.Filter = Name(f[8]);
    v.P = static_cast<double>(std::stoll(f[9]));
    // Only the exact text False turns metadata encryption off. An empty cell leaves it on.
    v.EncryptMetadata = f[10] != "False";
    v.O = Unhex(f[11]);
    v.U = Unhex(f[12]);
    v.OE = Unhex(f[13]);
    v.UE = Unhex(f[14]);
    v.Perms = Unhex(f[15]);
    r.FirstID = Unhex(f[16]);
    r.User = f[17];
    r.Owner = f[18];
    rows.push_back(std::move(r));
  }
  return rows;
}

// For every row, the right passwords must open and be classified correctly, and a wrong one must
// fail. The empty password must open exactly the files that have no user password.
TEST(PDFEncryption, CorpusDictionariesOpenWithTheirPasswordsOnly) {
  const auto rows = LoadRows();
  // At least 14 rows guards against a missing or truncated fixture silently passing the loop.
  ASSERT_GE(rows.size(), 14u);
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.File);
    TPDFSecurityHandler h(ExtractEncryption(row.Values), row.FirstID);
    if (!row.User.empty()) {
      EXPECT_TRUE(h.Open(row.User));
      EXPECT_TRUE(h.IsUserPassword());
      EXPECT_FALSE(h.UserPasswordBlank());
    }
    EXPECT_TRUE(h.Open(row.Owner));
    EXPECT_TRUE(h.IsOwnerPassword());
    // The failed Open comes right after a successful owner Open. CanDecrypt being false then shows
    // that a failed attempt clears the earlier result.
    EXPECT_FALSE(h.Open("wrong"));
    EXPECT_FALSE(h.CanDecrypt());
    EXPECT_EQ(h.Open(""), row.User.empty());
    EXPECT_EQ(h.UserPasswordBlank(), row.User.empty());
  }
}

// Each case pairs a fixture file with the strength expected once the owner password has opened it.
// Rows not named in a case are skipped.
TEST(PDFEncryption, StrengthFollowsAlgorithmAndLength) {
  struct Case { const char* File; TPDFEncryptionStrength Strength; };
  const Case cases[] = {{"sec-rc4-40.pdf", esStd},          {"sec-rc4-56.pdf", esVariable},
                        {"sec-rc4-128.pdf", es128Bit},      {"sec-aes-128.pdf", esAES128Bit},
                        {"sec-aes-256-r5.pdf", esAES256Bit}, {"sec-aes-256-r6.pdf", esAES256BitAcroX}};
  const auto rows = LoadRows();
  for (const Case& c : cases) {
    for (const TRow& row : rows) {
      if (row.File != c.File) continue;
      TPDFSecurityHandler h(ExtractEncryption(row.Values), row.FirstID);
      ASSERT_TRUE(h.Open("owner")) << c.File;
      EXPECT_EQ(h.Strength(), c.Strength) << c.File;
    }
  }
}

// The base dictionary (Standard filter, V 4, R 4, StdCF with AESV2) is accepted. Each variant
// changes one value, and a returned V of 0 means the dictionary was refused.
TEST(PDFEncryption, UnsupportedDictionariesAreRefused) {
  TEncryptDictionaryValues base;
  base.Filter = "Standard";
  base.V = 4;
  base.R = 4;
  base.StmF = base.StrF = "StdCF";
  base.HasStdCF = true;
  base.StdCFMethod = "AESV2";
  EXPECT_EQ(ExtractEncryption(base).V, 4);

  // Each variant gets its own copy of base, so changes never leak into the next case.
  auto variant = [&](auto Change) {
    TEncryptDictionaryValues d = base;
    Change(d);
    return ExtractEncryption(d).V;
  };
  EXPECT_EQ(variant([](auto& d) { d.Filter = "FooSecurity"; }), 0);
  EXPECT_EQ(variant([](auto& d) { d.StmF = "OtherCF"; }), 0);
  EXPECT_EQ(variant([](auto& d) { d.StdCFMethod = "None"; }), 0);
  EXPECT_EQ(variant([](auto& d) { d.HasStdCF = false; }), 0);
  EXPECT_EQ(variant([](auto& d) { d.R = 3; }), 0);
  EXPECT_EQ(variant([](auto& d) { d.V = 5; d.R = 6; }), 0);  // AESV2 is not the AES-256 method
  EXPECT_EQ(variant([](auto& d) { d.V = 3; }), 0);
  // A document without an Encrypt dictionary opens with the empty password only.
  TPDFSecurityHandler none;
  EXPECT_TRUE(none.CheckUserPassword(""));
  EXPECT_FALSE(none.CheckUserPassword("x"));
}

// All five string entries are cut to the same length. The lengths range from empty to just short
// of the 48-byte entries used by the newer revisions.
TEST(PDFEncryption, MalformedEntriesNeverCrash) {
  for (const TRow& row : LoadRows()) {
    for (std::size_t cut : {0u, 1u, 16u, 31u, 40u, 47u}) {
      TEncryptDictionaryValues v = row.Values;
      v.O = v.O.substr(0, cut);
      v.U = v.U.substr(0, cut);
      v.OE = v.OE.substr(0, cut);
      v.UE = v.UE.substr(0, cut);
      v.Perms = v.Perms.substr(0, cut);
      TPDFSecurityHandler h(ExtractEncryption(v), row.FirstID);
      // Entries shorter than what is compared can never match; longer cuts may still
      // hold every byte that the check reads.
      const bool opened = h.Open("owner");
      if (cut < 16) {
        EXPECT_FALSE(opened) << row.File << " cut " << cut;
      }
      // Whether or not Open succeeded, decrypting three bytes must never produce more than three.
      EXPECT_TRUE(h.Decrypt(1, 0, "abc").size() <= 3);
    }
  }
}

// Uses the AES-256 revision 6 fixture, so the object key is the 32-byte AES-256 key.
TEST(PDFEncryption, AESPaddingIsCheckedAndRemoved) {
  const auto rows = LoadRows();
  const TRow* aes = nullptr;
  for (const TRow& r : rows)
    if (r.File == "sec-aes-256-r6.pdf") aes = &r;
  ASSERT_NE(aes, nullptr);
  TPDFSecurityHandler h(ExtractEncryption(aes->Values), aes->FirstID);
  ASSERT_TRUE(h.Open("user"));
  const std::string key = h.ObjectKey(7, 0);
  ASSERT_EQ(key.size(), 32u);
  // Data handed to Decrypt is a 16-byte initialisation vector followed by the CBC ciphertext.
  const std::string iv(16, '\x42');
  struct Case { std::string Plain; std::string Padding; std::string Expect; };
  // "hello" with 11 bytes of 0x0B fills exactly one 16-byte block. Removing the padding leaves the
  // 5 plain bytes. Plain text of a full block needs a whole extra block of 0x10.
  const Case cases[] = {
      {"hello", std::string(11, '\x0B'), "hello"},
      {"", std::string(16, '\x10'), ""},
      {"0123456789abcdef", std::string(16, '\x10'), "0123456789abcdef"},
      {"hello", std::string(10, '\x0B') + "\x0A", ""},   // inconsistent padding
      {"hello", std::string(11, '\x00'), ""},            // zero is no padding length
  };
  for (const Case& c : cases) {
    const std::string data = iv + AESEncryptCBC(key, iv, c.Plain + c.Padding);
    EXPECT_EQ(h.Decrypt(7, 0, data), c.Expect) << c.Plain;
  }
  // Sixteen bytes hold the vector and no cipher block, so nothing can be decrypted.
  EXPECT_EQ(h.Decrypt(7, 0, iv), "");  // only the vector
}

TEST(PDFEncryption, PasswordBytesPerAlgorithm) {
  EXPECT_EQ(PasswordBytes("user", eaRC4), "user");
  EXPECT_EQ(PasswordBytes("\xC3\xA4\xE2\x82\xAC", eaAES128), "\xE4\x80");   // ä € in Windows-1252
  EXPECT_EQ(PasswordBytes("\xE4\xB8\xAD", eaRC4), "?");                     // not in the code page
  EXPECT_EQ(PasswordBytes("\xC3\xA4\xE2\x82\xAC", eaAES256), "\xC3\xA4\xE2\x82\xAC");
  // 200 ASCII bytes are cut to the 127-byte limit used for AES-256 passwords.
  EXPECT_EQ(PasswordBytes(std::string(200, 'a'), eaAES256).size(), 127u);
  // A character cut at byte 127 is dropped whole.
  EXPECT_EQ(PasswordBytes(std::string(126, 'a') + "\xC3\xA4", eaAES256).size(), 126u);
}

// With U and O matching no password, only the crypt filter choice decides the outcome. Identity
// for both streams and strings means nothing needs the key, so any password opens the document.
TEST(PDFEncryption, CryptFiltersDecideWhatNeedsTheKey) {
  struct TCase {
    int V, R;
    const char *StmF, *StrF, *Method;
    bool Streams, Strings, OpensWithoutPassword;
  } cases[] = {
      {4, 4, "StdCF", "StdCF", "AESV2", true, true, false},
      {4, 4, "Identity", "StdCF", "V2", false, true, false},
      {4, 4, "StdCF", "Identity", "AESV2", true, false, false},
      {4, 4, "Identity", "Identity", "AESV2", false, false, true},  // only embedded files encrypted
      {4, 4, "", "", "", false, false, true},                        // both default to Identity
      {5, 6, "Identity", "Identity", "AESV3", false, false, true},
      {5, 6, "Identity", "Identity", "", false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.StmF) + "/" + c.StrF + " " + c.Method);
    TEncryptDictionaryValues d;
    d.Filter = "Standard";
    d.V = c.V;
    d.R = c.R;
    d.StmF = c.StmF;
    d.StrF = c.StrF;
    // StdCF is declared only when a method name is given, so the empty-method cases have no crypt
    // filter entry at all.
    d.HasStdCF = *c.Method != 0;
    d.StdCFMethod = c.Method;
    // Forty-eight filler bytes give both entries a full length while matching no password.
    d.U = d.O = std::string(48, 'x');  // no password matches
    TPDFSecurityHandler h(ExtractEncryption(d), "");
    EXPECT_TRUE(h.Supported());
    EXPECT_EQ(h.Open(""), c.OpensWithoutPassword);
    EXPECT_EQ(h.Open("anything"), c.OpensWithoutPassword);
    EXPECT_EQ(h.NeedsKey(), !c.OpensWithoutPassword);
    EXPECT_FALSE(h.DecryptsStreams());  // no password matched, so nothing is decrypted
    EXPECT_EQ(h.Encryption().EncryptStreams, c.Streams);
    EXPECT_EQ(h.Encryption().EncryptStrings, c.Strings);
  }
}

}  // namespace
}  // namespace rastelle
