/*
 * Implements the standard password security handler. ExtractEncryption turns the raw Encrypt
 * dictionary values into a TPDFEncryption: it chooses RC4, AES-128 or AES-256 from V, R and the
 * crypt filters, and fills no cipher fields for a combination it does not handle.
 * TPDFSecurityHandler::Open tries the empty password, then the given one as user password, then as
 * owner password, and keeps the first key that matched in IndObjEncKey. For RC4 and AES-128 the
 * key comes from an MD5 chain over the padded password, O, P and the first file ID, checked
 * against U. For AES-256 the key is unwrapped from UE or OE. Decrypt then derives a key for each
 * object and applies the cipher.
 */
#include "pdf/core/PDFEncryption.h"

#include <array>

#include "platform/Crypto.h"

namespace rastelle {

namespace {

constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// The length-taking constructor keeps the zero bytes inside the table, which a C-string
// constructor would stop at.
std::string PaddingString() { return std::string(reinterpret_cast<const char*>(kPadding), 32); }

// The password cut or padded to 32 bytes with the standard padding.
std::string PadPassword(const std::string& Password) {
  // A 5-byte password gets the first 27 padding bytes, and a 40-byte password is cut to 32 and
  // gets none.
  std::string p = Password.substr(0, 32);
  p += PaddingString().substr(0, 32 - p.size());
  return p;
}

// Writes V least significant byte first: LowFirst(0x01020304, 4) gives the bytes 04 03 02 01, and
// with Bytes 3 the top byte is dropped.
std::string LowFirst(std::uint32_t V, int Bytes) {
  std::string s;
  for (int i = 0; i < Bytes; ++i) s += static_cast<char>((V >> (8 * i)) & 0xFF);
  return s;
}

// Every key byte is XORed with the same value; the RC4 passes on U and O use values 1 to 19, and 0
// in the owner loop.
std::string XorKey(const std::string& Key, int With) {
  std::string k = Key;
  for (char& c : k) c = static_cast<char>(static_cast<unsigned char>(c) ^ With);
  return k;
}

// Bytes [From, From + Count) of S, or zero bytes when S is shorter than 48: salts are
// only taken from complete O and U entries.
std::string SaltOf(const std::string& S, std::size_t From, std::size_t Count) {
  if (S.size() < 48) return std::string(Count, '\0');
  return S.substr(From, Count);
}

// The revision 6 hash over Input (password + salt + user data).
std::string HashR6(const std::string& Password, const std::string& Input, const std::string& UserKey) {
  // Each round repeats password + k + UserKey 64 times and encrypts that with AES-CBC. The first
  // 16 bytes of k are the key and the next 16 the IV. The sum of the first 16 cipher bytes mod 3
  // picks SHA-256, SHA-384 or SHA-512 for the next k.
  std::string k = SHA256(Input);
  for (int round = 1;; ++round) {
    std::string k1;
    const std::string unit = Password + k + UserKey;
    k1.reserve(unit.size() * 64);
    for (int i = 0; i < 64; ++i) k1 += unit;
    const std::string e = AESEncryptCBC(k.substr(0, 16), k.substr(16, 16), k1);
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
    switch (sum % 3) {
      case 0: k = SHA256(e); break;
      case 1: k = SHA384(e); break;
      default: k = SHA512(e); break;
    }
    const int last = static_cast<unsigned char>(e.back());
    // There are at least 64 rounds. From round 64 on, the loop stops once the last cipher byte is
    // at most round - 32, so at round 64 it stops when that byte is 32 or less.
    if (round >= 64 && last <= round - 32) break;
  }
  // SHA-384 and SHA-512 give 48 or 64 bytes, so only the first 32 are returned.
  return k.substr(0, 32);
}

// Windows-1252 for the code points 0x80 to 0x9F; the rest of Latin-1 maps to itself.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and 0xA0 to 0xFF pass through unchanged. A code point found in the table at index i
// becomes the byte 0x80 + i. Every other code point, including 0x80 to 0x9F themselves, becomes
// '?'.
char ToCp1252(char32_t C) {
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) return static_cast<char>(C);
  for (std::size_t i = 0; i < kCp1252High.size(); ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == C) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

// For AES-256 the UTF-8 bytes are used as they are, up to 127. For the older ciphers each UTF-8
// character is decoded and mapped to one Windows-1252 byte; for example C3 A9 decodes to 0xE9 and
// gives the byte 0xE9.
std::string PasswordBytes(std::string_view Utf8, TPDFEncryptionAlgorithm Algorithm) {
  if (Algorithm == eaAES256) {
    std::size_t n = std::min<std::size_t>(Utf8.size(), 127);
    // Never cut a character in half.
    while (n > 0 && n < Utf8.size() && (static_cast<unsigned char>(Utf8[n]) & 0xC0) == 0x80) --n;
    return std::string(Utf8.substr(0, n));
  }
  std::string out;
  for (std::size_t i = 0; i < Utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(Utf8[i]);
    // A lone continuation byte (0x80 to 0xBF) gets extra 0 and fails the check below, so it is
    // copied through. A sequence cut short by the end of input is copied byte by byte too.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    bool valid = c < 0x80 || extra > 0;
    for (int k = 1; k <= extra && valid; ++k) {
      if (i + k >= Utf8.size() || (static_cast<unsigned char>(Utf8[i + k]) & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (static_cast<unsigned char>(Utf8[i + k]) & 0x3F);
    }
    if (!valid) {  // not UTF-8: take the byte as it is
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    out += ToCp1252(cp);
    i += 1 + extra;
  }
  return out;
}

TPDFEncryption ExtractEncryption(const TEncryptDictionaryValues& D) {
  TPDFEncryption e;
  // Both flags are set even when the filter is not Standard; that case returns with no cipher
  // fields filled.
  e.DictionaryPresent = true;
  e.Extracted = true;
  if (D.Filter != "Standard") return e;
  // A missing V or R counts as 0, which no branch below accepts.
  const std::int64_t v = D.V.value_or(0), r = D.R.value_or(0);
  auto takeCommon = [&] {
    e.V = static_cast<std::int32_t>(v);
    e.R = static_cast<std::int32_t>(r);
    e.O = D.O;
    e.U = D.U;
    // P is a signed number in most files; its low 32 bits are the permission flags.
    const double p = D.P.value_or(0);
    // Values outside plus or minus 2^32 become 0. Going through int64 keeps the low 32 bits, so -4
    // becomes 0xFFFFFFFC.
    e.P = static_cast<std::uint32_t>(static_cast<std::int64_t>(p >= -4294967296.0 && p <= 4294967296.0 ? p : 0));
  };
  auto cfLengthBits = [&](std::int64_t DefaultBits) -> std::int32_t {
    // The StdCF Length is taken in bytes (1 to 32) and turned into bits, so 16 gives 128. Anything
    // else gives the default.
    if (!D.StdCFLength || *D.StdCFLength <= 0 || *D.StdCFLength > 32) return static_cast<std::int32_t>(DefaultBits);
    return static_cast<std::int32_t>(*D.StdCFLength * 8);
  };
  // Streams and strings each name their crypt filter: Identity (also when the entry is
  // missing) leaves them in the clear, StdCF uses the one filter the standard handler
  // defines. Anything else is a filter we do not have.
  const auto clear = [](const std::string& F) { return F.empty() || F == "Identity"; };
  // known needs each filter to be absent, Identity or StdCF. StdCF must also be defined unless
  // both filters are clear. When both are clear, nothingEncrypted lets the file open without a
  // key.
  const bool known = (clear(D.StmF) || D.StmF == "StdCF") && (clear(D.StrF) || D.StrF == "StdCF") &&
                     (D.HasStdCF || (clear(D.StmF) && clear(D.StrF)));
  const bool stdCF = known && D.HasStdCF;
  const bool nothingEncrypted = known && clear(D.StmF) && clear(D.StrF);
  auto takeFilters = [&] {
    e.EncryptStreams = !clear(D.StmF);
    e.EncryptStrings = !clear(D.StrF);
  };
  if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
    takeCommon();
    e.Algorithm = eaRC4;
    e.Length = 40;
    // Length is read only for V 2 or R 3 and only within 1 to 256; otherwise it stays at 40 bits.
    if ((v > 1 || r == 3) && D.Length && *D.Length > 0 && *D.Length <= 256) e.Length = static_cast<std::int32_t>(*D.Length);
  } else if (v == 4 && r == 4) {
    if (D.EncryptMetadata) e.EncryptMetadata = *D.EncryptMetadata;
    // In this branch and the V 5 branch, a crypt filter method other than the ones tested leaves
    // V, R, O, U, P and the algorithm at their defaults.
    if (stdCF && D.StdCFMethod == "AESV2") {
      takeCommon();
      takeFilters();
      e.Algorithm = eaAES128;
      e.Length = cfLengthBits(128);
    } else if (stdCF && D.StdCFMethod == "V2") {
      takeCommon();
      takeFilters();
      e.Algorithm = eaRC4;
      e.Length = cfLengthBits(40);
    } else if (nothingEncrypted) {
      takeCommon();
      takeFilters();
    }
  } else if (v == 5 && (r == 5 || r == 6)) {
    if (D.EncryptMetadata) e.EncryptMetadata = *D.EncryptMetadata;
    if ((stdCF && D.StdCFMethod == "AESV3") || nothingEncrypted) {
      takeCommon();
      takeFilters();
      e.OE = D.OE;
      e.UE = D.UE;
      e.Perms = D.Perms;
      e.Algorithm = eaAES256;
      e.Length = cfLengthBits(128);
    }
  }
  return e;
}

TPDFSecurityHandler::TPDFSecurityHandler(TPDFEncryption Encryption, std::string FirstID)
    : FEncryption(std::move(Encryption)), FFirstID(std::move(FirstID)) {}

// Length 40 gives esStd (5 key bytes), 56 gives esVariable (56 / 8 = 7 bytes), and 128 gives
// es128Bit (16 bytes).
void TPDFSecurityHandler::SetStrengthFromLength() {
  const int len = FEncryption.Length;
  if (FEncryption.Algorithm == eaAES128) FEncryptionStrength = esAES128Bit;
  else if (FEncryption.Algorithm == eaAES256) FEncryptionStrength = FEncryption.R == 6 ? esAES256BitAcroX : esAES256Bit;
  else if (len == 40) FEncryptionStrength = esStd;
  else if (len > 40 && len < 128) FEncryptionStrength = esVariable;
  else FEncryptionStrength = es128Bit;
}

std::size_t TPDFSecurityHandler::KeyBytes() const {
  switch (FEncryptionStrength) {
    case esStd: return 5;
    case esVariable: return static_cast<std::size_t>(FEncryption.Length / 8);
    case esAES256Bit:
    case esAES256BitAcroX: return 32;
    default: return 16;
  }
}

bool TPDFSecurityHandler::CheckUserKey(const std::string& Password, std::string& Key) {
  SetStrengthFromLength();
  const std::size_t n = KeyBytes();
  const TPDFEncryption& e = FEncryption;
  // The key input is the padded password, then O, then P in four low-first bytes, then the first
  // file ID. Four 0xFF bytes are added when metadata is left unencrypted.
  std::string input = PadPassword(Password) + e.O + LowFirst(e.P, 4) + FFirstID;
  if (!e.EncryptMetadata) input += std::string(4, '\xFF');
  std::string hash = MD5String(input);
  // For R 3 and up, or any length other than 40 bits, 50 more MD5 rounds run, each over the first
  // n bytes of the last hash.
  if (e.R >= 3 || FEncryptionStrength != esStd)
    for (int i = 0; i < 50; ++i) hash = MD5String(hash.substr(0, n));
  Key = hash.substr(0, n);

  std::string expected;
  // R 2 with a 40-bit key expects U to be RC4 of the padding, and all 32 bytes are compared.
  // Otherwise RC4 of MD5(padding + ID) gets 19 more passes with XORed keys, and only the first 16
  // bytes count.
  if (FEncryptionStrength == esStd && e.R < 3) {
    expected = RC4(Key, PaddingString());
  } else {
    expected = RC4(Key, MD5String(PaddingString() + FFirstID));
    for (int i = 1; i <= 19; ++i) expected = RC4(XorKey(Key, i), expected);
    expected += std::string(16, '\0');
  }
  const std::size_t compare = (e.Length == 40 && e.R < 3) ? 32 : 16;
  return e.U.size() >= compare && expected.compare(0, compare, e.U, 0, compare) == 0;
}

bool TPDFSecurityHandler::CheckUserAES256(const std::string& Password, std::string& Key) const {
  const TPDFEncryption& e = FEncryption;
  auto hash = [&](const std::string& Input) {
    return e.R == 6 ? HashR6(Password, Input, "") : SHA256(Input);
  };
  // U holds a 32-byte hash, then an 8-byte validation salt (bytes 32 to 39), then an 8-byte key
  // salt (bytes 40 to 47). The password plus the validation salt must hash to the first 32 bytes.
  if (e.U.size() < 32 || hash(Password + SaltOf(e.U, 32, 8)) != e.U.substr(0, 32)) return false;
  const std::string intermediate = hash(Password + SaltOf(e.U, 40, 8));
  // The hash of the password plus the key salt decrypts UE with a zero IV. Only a 32-byte result
  // counts as a key.
  Key = AESDecryptCBC(intermediate, std::string(16, '\0'), e.UE.substr(0, 32));
  return Key.size() == 32;
}

bool TPDFSecurityHandler::CheckOwnerAES256(const std::string& Password, std::string& Key) const {
  const TPDFEncryption& e = FEncryption;
  // The owner check works like the user check but on O and OE, and the 48 bytes of U are appended
  // to each hash input and passed to the revision 6 hash.
  const std::string userData = SaltOf(e.U, 0, 48);
  auto hash = [&](const std::string& Input) {
    return e.R == 6 ? HashR6(Password, Input, userData) : SHA256(Input);
  };
  if (e.O.size() < 32 || hash(Password + SaltOf(e.O, 32, 8) + userData) != e.O.substr(0, 32)) return false;
  const std::string intermediate = hash(Password + SaltOf(e.O, 40, 8) + userData);
  Key = AESDecryptCBC(intermediate, std::string(16, '\0'), e.OE.substr(0, 32));
  return Key.size() == 32;
}

void TPDFSecurityHandler::ApplyPerms(const std::string& Key) {
  const std::string perms = AESDecryptCBC(Key, std::string(16, '\0'), FEncryption.Perms.substr(0, 16));
  // The decrypted Perms block replaces P only when bytes 9 to 11 read "adb". Its first four bytes
  // are then read low byte first; otherwise P keeps the dictionary value.
  if (perms.size() == 16 && perms.compare(9, 3, "adb") == 0) {
    std::uint32_t p = 0;
    for (int i = 3; i >= 0; --i) p = (p << 8) | static_cast<unsigned char>(perms[i]);
    FEncryption.P = p;
  }
}

bool TPDFSecurityHandler::CheckUserPassword(std::string_view Password) { return CheckPassword(Password, false); }
bool TPDFSecurityHandler::CheckOwnerPassword(std::string_view Password) { return CheckPassword(Password, true); }

bool TPDFSecurityHandler::CheckPassword(std::string_view Password, bool Owner) {
  // Without an Encrypt dictionary only the empty password is accepted.
  if (!FEncryption.DictionaryPresent) return Password.empty();
  if (!Supported()) return false;
  const std::string bytes = PasswordBytes(Password, FEncryption.Algorithm);
  std::string key;
  if (FEncryption.Algorithm == eaAES256) {
    SetStrengthFromLength();
    // For AES-256 an empty owner password is always refused, so only the user check can accept an
    // empty password.
    const bool opened = Owner ? !bytes.empty() && CheckOwnerAES256(bytes, key) : CheckUserAES256(bytes, key);
    if (!opened) return false;
    ApplyPerms(key);
  } else if (!(Owner ? CheckOwnerKey(bytes, key) : CheckUserKey(bytes, key))) {
    return false;
  }
  // EncryptionKey changes only on success. A failed check leaves the key of the last success in
  // place.
  EncryptionKey = key;
  return true;
}

bool TPDFSecurityHandler::CheckOwnerKey(const std::string& PasswordBytes, std::string& Key) {
  // The owner password unlocks O, which holds the user password.
  SetStrengthFromLength();
  const std::size_t n = KeyBytes();
  std::string hash = MD5String(PadPassword(PasswordBytes));
  if (FEncryption.R >= 3 || FEncryptionStrength != esStd)
    for (int i = 0; i < 50; ++i) hash = MD5String(hash.substr(0, n));
  // The key is derived from the owner password alone, with 50 more rounds for R 3 and up. It
  // decrypts O into the padded user password.
  const std::string ownerKey = hash.substr(0, n);
  std::string user = FEncryption.O;
  if (FEncryption.R == 2) {
    user = RC4(ownerKey, user);
  } else {
    // The passes run with XOR values 19 down to 0, undoing the encryption order. The 32-byte
    // result passes through PadPassword unchanged inside CheckUserKey.
    for (int i = 19; i >= 0; --i) user = RC4(XorKey(ownerKey, i), user);
  }
  return CheckUserKey(user, Key);
}

bool TPDFSecurityHandler::Open(std::string_view Password) {
  FIsUserPassword = FIsOwnerPassword = FOwnerPasswordBlank = false;
  // This blank check runs first and can set EncryptionKey, so key below is copied only right after
  // a check on the given password succeeds.
  FUserPasswordBlank = CheckUserPassword("");
  std::string key;
  if (CheckUserPassword(Password)) {
    FIsUserPassword = true;
    key = EncryptionKey;
  }
  if ((FEncryption.Algorithm != eaAES256 || !Password.empty()) && CheckOwnerPassword(Password)) {
    FIsOwnerPassword = true;
    // When the password passes both checks, the user key is kept.
    if (key.empty()) key = EncryptionKey;
  }
  FOwnerPasswordBlank = FIsUserPassword && FIsOwnerPassword;
  // A file whose crypt filters leave streams and strings in the clear reads without a
  // key, so no password is asked for.
  if (!FIsUserPassword && !FIsOwnerPassword) return !NeedsKey();
  IndObjEncKey = key;
  return true;
}

std::string TPDFSecurityHandler::ObjectKey(std::int32_t ObjNum, std::int32_t GenNum) const {
  // AES-256 uses the file key for every object.
  if (FEncryption.Algorithm == eaAES256) return IndObjEncKey;
  std::string input = IndObjEncKey + LowFirst(static_cast<std::uint32_t>(ObjNum), 3) +
                      LowFirst(static_cast<std::uint32_t>(GenNum), 2);
  if (FEncryption.Algorithm == eaAES128) input += "sAlT";
  // Three low bytes of the object number and two of the generation are appended, plus "sAlT" for
  // AES-128, and the MD5 is cut to key length + 5 but at most 16. A 5-byte key gives a 10-byte
  // object key and a 16-byte key gives 16.
  return MD5String(input).substr(0, std::min<std::size_t>(IndObjEncKey.size() + 5, 16));
}

std::string TPDFSecurityHandler::Decrypt(std::int32_t ObjNum, std::int32_t GenNum, std::string_view Data) const {
  const std::string key = ObjectKey(ObjNum, GenNum);
  if (FEncryption.Algorithm == eaRC4) return RC4(key, Data);
  // The first 16 bytes are the IV and the rest is the ciphertext. Fewer than 32 bytes, a failed
  // decryption or bad padding all give an empty string.
  if (Data.size() < 32) return {};
  std::string plain = AESDecryptCBC(key, Data.substr(0, 16), Data.substr(16));
  if (plain.empty()) return {};
  const unsigned pad = static_cast<unsigned char>(plain.back());
  // The last byte n must be 1 to 16, and the last n bytes must all equal n. A plaintext ending 03
  // 03 03 loses those three bytes.
  if (pad < 1 || pad > 16 || pad > plain.size()) return {};
  for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
    if (static_cast<unsigned char>(plain[i]) != pad) return {};
  plain.resize(plain.size() - pad);
  return plain;
}

}  // namespace rastelle
