#pragma once
// The standard security handler: password checks, file and object keys, and the
// decryption of strings and streams. It works on the values of the Encrypt dictionary
// (TPDFEncryption) and knows nothing of how they were read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rastelle {

enum TPDFEncryptionAlgorithm { eaRC4, eaAES128, eaAES256 };

enum TPDFEncryptionStrength {
  esStd,             // 40-bit RC4
  es128Bit,          // 128-bit RC4
  esAES128Bit,
  esAES256Bit,       // AES-256, revision 5
  es48Bit,
  esVariable,        // RC4 of another length
  esAES256BitAcroX,  // AES-256, revision 6
};

enum TPDFEncryptedState { peDecrypted, peEncrypted, peUnknownEncryption };

struct TPDFEncryption {
  bool DictionaryPresent = false;
  bool Extracted = false;
  std::int32_t Length = 0;  // key length in bits
  std::int32_t R = 0;       // 0 when the dictionary is not supported
  std::int32_t V = 0;       // 0 when the dictionary is not supported
  std::string O, U, OE, UE, Perms;
  std::uint32_t P = 0;
  TPDFEncryptionAlgorithm Algorithm = eaRC4;
  std::int32_t DictionaryObjNum = 0;
  bool EncryptMetadata = true;
  // Crypt filters may leave streams or strings in the clear (Identity); a file that
  // encrypts neither needs no key to be read.
  bool EncryptStreams = true;
  bool EncryptStrings = true;
};

// The entries of an Encrypt dictionary as read (direct values only; a missing number
// is nothing). The object-model side fills this; ExtractEncryption decides what of it
// the handler supports.
struct TEncryptDictionaryValues {
  std::string Filter;                  // name, without the slash
  std::optional<std::int64_t> V, R, Length;
  std::optional<double> P;             // kept as its low 32 bits
  std::optional<bool> EncryptMetadata;
  std::string StmF, StrF;              // names
  bool HasStdCF = false;               // CF holds a StdCF dictionary
  std::string StdCFMethod;             // its CFM name
  std::optional<std::int64_t> StdCFLength;  // its Length, in bytes
  std::string O, U, OE, UE, Perms;
};

// The supported reading of the dictionary: V and R stay 0 when it is not supported.
TPDFEncryption ExtractEncryption(const TEncryptDictionaryValues& D);

// Password text (UTF-8) as the bytes the key derivation takes: UTF-8 cut to 127 bytes
// for AES-256, Windows-1252 for the older algorithms (unmappable characters become '?').
std::string PasswordBytes(std::string_view Utf8, TPDFEncryptionAlgorithm Algorithm);

class TPDFSecurityHandler {
 public:
  TPDFSecurityHandler() = default;
  // FirstID is the first element of the trailer's ID, empty when there is none.
  TPDFSecurityHandler(TPDFEncryption Encryption, std::string FirstID);

  const TPDFEncryption& Encryption() const { return FEncryption; }
  bool Supported() const { return FEncryption.V != 0; }

  // True when Password (UTF-8) is the user (owner) password; a match sets the file key
  // and strength, and for AES-256 may replace P from Perms.
  bool CheckUserPassword(std::string_view Password);
  bool CheckOwnerPassword(std::string_view Password);

  // Checks the empty and then the given password as the opening sequence does; true
  // when the document may be read. The accepted key becomes the object key base.
  bool Open(std::string_view Password);

  bool CanDecrypt() const { return Supported() && (FIsUserPassword || FIsOwnerPassword); }
  bool NeedsKey() const { return FEncryption.EncryptStreams || FEncryption.EncryptStrings; }
  bool DecryptsStreams() const { return CanDecrypt() && FEncryption.EncryptStreams; }
  bool DecryptsStrings() const { return CanDecrypt() && FEncryption.EncryptStrings; }
  bool IsUserPassword() const { return FIsUserPassword; }
  bool IsOwnerPassword() const { return FIsOwnerPassword; }
  bool UserPasswordBlank() const { return FUserPasswordBlank; }
  bool OwnerPasswordBlank() const { return FOwnerPasswordBlank; }
  TPDFEncryptionStrength Strength() const { return FEncryptionStrength; }
  std::uint32_t Permissions() const { return FEncryption.P; }

  // The key for one object: the file key itself for AES-256.
  std::string ObjectKey(std::int32_t ObjNum, std::int32_t GenNum) const;
  // Decrypts the bytes of one string or stream of the given object. AES data with
  // invalid padding decrypts to nothing.
  std::string Decrypt(std::int32_t ObjNum, std::int32_t GenNum, std::string_view Data) const;

 private:
  // Opens with the user (or owner) password: true with EncryptionKey set.
  bool CheckPassword(std::string_view Password, bool Owner);
  bool CheckUserKey(const std::string& PasswordBytes, std::string& Key);
  // The user password that the owner password unlocks from O, checked as such.
  bool CheckOwnerKey(const std::string& PasswordBytes, std::string& Key);
  bool CheckUserAES256(const std::string& PasswordBytes, std::string& Key) const;
  bool CheckOwnerAES256(const std::string& PasswordBytes, std::string& Key) const;
  void ApplyPerms(const std::string& Key);
  void SetStrengthFromLength();
  std::size_t KeyBytes() const;

  TPDFEncryption FEncryption;
  std::string FFirstID;
  std::string EncryptionKey;  // key of the last successful check
  std::string IndObjEncKey;   // key used for objects
  TPDFEncryptionStrength FEncryptionStrength = esStd;
  bool FIsUserPassword = false;
  bool FIsOwnerPassword = false;
  bool FUserPasswordBlank = false;
  bool FOwnerPasswordBlank = false;
};

}  // namespace rastelle
