/*
 * Routes libjpeg failures to a longjmp: the error exit formats the library's text into Message and
 * jumps to Jump. A warning jumps only when TruncationFails is set and it is the premature
 * end-of-data one. All other output is dropped.
 */
#include "pdf/codecs/JPEGErrorJump.h"

// clang-format off
#include <jerror.h>
// clang-format on

namespace rastelle {

namespace {

extern "C" void JumpOnError(j_common_ptr Info) {
  // The cast holds because Manager is the first member of TJPEGErrorJump.
  auto* err = reinterpret_cast<TJPEGErrorJump*>(Info->err);
  (*Info->err->format_message)(Info, err->Message);
  std::longjmp(err->Jump, 1);
}

extern "C" void OnMessage(j_common_ptr Info, int Level) {
  auto* err = reinterpret_cast<TJPEGErrorJump*>(Info->err);
  if (Level < 0 && err->TruncationFails && Info->err->msg_code == JWRN_JPEG_EOF) JumpOnError(Info);
}

extern "C" void Silence(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* UseJPEGErrorJump(TJPEGErrorJump& Err) {
  jpeg_std_error(&Err.Manager);
  Err.Manager.error_exit = JumpOnError;
  Err.Manager.emit_message = OnMessage;
  Err.Manager.output_message = Silence;
  Err.Message[0] = 0;
  return &Err.Manager;
}

}  // namespace rastelle
