#include "platform/Crypto.h"

#include <nettle/md5.h>

namespace rastelle {

TMD5Digest MD5(std::string_view Data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, Data.size(), reinterpret_cast<const std::uint8_t*>(Data.data()));
  TMD5Digest out{};
  md5_digest(&ctx, out.size(), out.data());
  return out;
}

}  // namespace rastelle
