#pragma once
// The one libjpeg error manager of the engine. libjpeg's default error_exit ends the
// process; this one keeps the library's message and jumps back to the caller's setjmp.
// The frame holding that setjmp must own no object with a destructor (the jump skips it),
// so everything that needs cleaning up lives in the caller's caller.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <csetjmp>

namespace rastelle {

struct TJPEGErrorJump {
  jpeg_error_mgr Manager;  // first: the library hands back a pointer to it
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  // A truncated file is only a warning to libjpeg (the rest of the picture comes out
  // grey); when set it fails like any other error.
  bool TruncationFails = false;
};

// Makes Err the error manager to put into the codec's err: errors jump to Err.Jump with
// Err.Message set; warnings and trace output are dropped.
jpeg_error_mgr* UseJPEGErrorJump(TJPEGErrorJump& Err);

}  // namespace rastelle
