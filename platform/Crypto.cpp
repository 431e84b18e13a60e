/*
 * Computes digests and runs RC4 and AES-CBC through nettle on whole in-memory strings. Hash drives
 * a nettle context through init, one update and digest, writing the fixed digest size into a fresh
 * string; MD5 copies that string into an array. Both AES directions share one template, which
 * picks AES-128 or AES-256 by key length.
 */
#include "platform/Crypto.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

namespace rastelle {

namespace {

const std::uint8_t* Bytes(std::string_view S) { return reinterpret_cast<const std::uint8_t*>(S.data()); }
std::uint8_t* Bytes(std::string& S) { return reinterpret_cast<std::uint8_t*>(S.data()); }

template <class Ctx, void (*Init)(Ctx*), void (*Update)(Ctx*, std::size_t, const std::uint8_t*),
          void (*Digest)(Ctx*, std::size_t, std::uint8_t*), std::size_t N>
std::string Hash(std::string_view Data) {
  Ctx ctx;
  Init(&ctx);
  Update(&ctx, Data.size(), Bytes(Data));
  std::string out(N, '\0');
  Digest(&ctx, N, Bytes(out));
  return out;
}

}  // namespace

TMD5Digest MD5(std::string_view Data) {
  const std::string d = MD5String(Data);
  TMD5Digest out{};
  std::copy(d.begin(), d.end(), out.begin());
  return out;
}

std::string MD5String(std::string_view Data) {
  return Hash<md5_ctx, nettle_md5_init, nettle_md5_update, nettle_md5_digest, MD5_DIGEST_SIZE>(Data);
}

std::string SHA256(std::string_view Data) {
  return Hash<sha256_ctx, nettle_sha256_init, nettle_sha256_update, nettle_sha256_digest, SHA256_DIGEST_SIZE>(Data);
}

std::string SHA384(std::string_view Data) {
  // Nettle's SHA-384 uses the SHA-512 context and update, with its own init and digest.
  return Hash<sha512_ctx, nettle_sha384_init, nettle_sha512_update, nettle_sha384_digest, SHA384_DIGEST_SIZE>(Data);
}

std::string SHA512(std::string_view Data) {
  return Hash<sha512_ctx, nettle_sha512_init, nettle_sha512_update, nettle_sha512_digest, SHA512_DIGEST_SIZE>(Data);
}

std::string RC4(std::string_view Key, std::string_view Data) {
  // A key that is empty or longer than nettle allows gives an unchanged copy of Data.
  if (Key.empty() || Key.size() > ARCFOUR_MAX_KEY_SIZE) return std::string(Data);
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, Key.size(), Bytes(Key));
  std::string out(Data.size(), '\0');
  arcfour_crypt(&ctx, Data.size(), Bytes(out), Bytes(Data));
  return out;
}

namespace {

template <bool Encrypt>
std::string AESCBC(std::string_view Key, std::string_view IV, std::string_view Data) {
  // Any other size, a 24-byte key included, yields an empty string.
  if ((Key.size() != 16 && Key.size() != 32) || IV.size() != 16) return {};
  // Only whole 16-byte blocks are processed: 37 bytes of Data give 32 bytes of output, and the
  // last 5 are dropped.
  const std::size_t n = Data.size() / 16 * 16;
  std::string out(n, '\0');
  std::uint8_t iv[16];
  // The IV is copied because the cbc functions update the chaining value in place.
  std::copy(Bytes(IV), Bytes(IV) + 16, iv);
  // Data shorter than one block gives an empty string once the key and IV pass the checks.
  if (n == 0) return out;
  if (Key.size() == 16) {
    aes128_ctx ctx;
    if constexpr (Encrypt) {
      aes128_set_encrypt_key(&ctx, Bytes(Key));
      // The cast fits aes128_encrypt to the generic cipher function type that cbc_encrypt takes.
      cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, iv, n, Bytes(out), Bytes(Data));
    } else {
      aes128_set_decrypt_key(&ctx, Bytes(Key));
      cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), 16, iv, n, Bytes(out), Bytes(Data));
    }
  } else {
    aes256_ctx ctx;
    if constexpr (Encrypt) {
      aes256_set_encrypt_key(&ctx, Bytes(Key));
      cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), 16, iv, n, Bytes(out), Bytes(Data));
    } else {
      aes256_set_decrypt_key(&ctx, Bytes(Key));
      cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), 16, iv, n, Bytes(out), Bytes(Data));
    }
  }
  return out;
}

}  // namespace

std::string AESDecryptCBC(std::string_view Key, std::string_view IV, std::string_view Data) {
  return AESCBC<false>(Key, IV, Data);
}

std::string AESEncryptCBC(std::string_view Key, std::string_view IV, std::string_view Data) {
  return AESCBC<true>(Key, IV, Data);
}

}  // namespace rastelle
