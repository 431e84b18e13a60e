#include "pdf/codecs/PDFJPEGImage.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {

namespace {

constexpr int kMaxJPEGSide = 65500;  // JPEG_MAX_DIMENSION of the library

struct TJPEGErrorManager {
  jpeg_error_mgr Public;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

extern "C" void JPEGErrorExit(j_common_ptr Info) {
  auto* Err = reinterpret_cast<TJPEGErrorManager*>(Info->err);
  Info->err->format_message(Info, Err->Message);
  std::longjmp(Err->Jump, 1);
}

extern "C" void JPEGSilence(j_common_ptr) {}

// Only trivially destructible objects live in this frame: the library leaves by longjmp.
bool CompressRows(JSAMPROW* Rows, int Width, int Height, int Quality, std::uint16_t Density,
                  unsigned char** Buffer, unsigned long* Size, char* Message) {
  jpeg_compress_struct Info;
  TJPEGErrorManager Err;
  Info.err = jpeg_std_error(&Err.Public);
  Err.Public.error_exit = JPEGErrorExit;
  Err.Public.output_message = JPEGSilence;
  Err.Message[0] = 0;
  if (setjmp(Err.Jump)) {
    jpeg_destroy_compress(&Info);
    std::snprintf(Message, JMSG_LENGTH_MAX, "%s", Err.Message);
    return false;
  }
  jpeg_create_compress(&Info);
  jpeg_mem_dest(&Info, Buffer, Size);
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  Info.input_components = 3;
  Info.in_color_space = JCS_EXT_BGR;  // the page bitmap's own byte order
  jpeg_set_defaults(&Info);
  if (Density > 0) {
    Info.density_unit = 1;
    Info.X_density = Density;
    Info.Y_density = Density;
  }
  jpeg_set_quality(&Info, Quality, TRUE);
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height)
    jpeg_write_scanlines(&Info, Rows + Info.next_scanline, Info.image_height - Info.next_scanline);
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  return true;
}

}  // namespace

void TPDFJPEGImage::Assign(const TPDFBitmap& Bitmap) {
  FBitmap = Bitmap;
  FCompressed.clear();
}

void TPDFJPEGImage::SetQuality(int Quality) noexcept {
  if (Quality != FQuality) FCompressed.clear();
  FQuality = Quality;
}

void TPDFJPEGImage::SetDensity(std::uint16_t Density) noexcept {
  if (Density != FDensity) FCompressed.clear();
  FDensity = Density;
}

void TPDFJPEGImage::Compress() {
  if (FBitmap.Empty()) throw EPDFError(ekFormat, "JPEG cannot hold an empty image");
  if (FBitmap.Width() > kMaxJPEGSide || FBitmap.Height() > kMaxJPEGSide)
    throw EPDFError(ekLimit, "bitmap too large for a JPEG file");
  std::vector<JSAMPROW> Rows(static_cast<std::size_t>(FBitmap.Height()));
  for (int y = 0; y < FBitmap.Height(); ++y) Rows[y] = FBitmap.Row(y);

  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  char Message[JMSG_LENGTH_MAX] = {};
  const bool Ok = CompressRows(Rows.data(), FBitmap.Width(), FBitmap.Height(), FQuality, FDensity, &Buffer, &Size,
                               Message);
  // The memory destination's buffer is malloc'ed by the library and ours to free.
  std::unique_ptr<unsigned char, decltype(&std::free)> Owned(Buffer, &std::free);
  if (!Ok) throw EPDFError(ekIO, std::string("JPEG compression failed: ") + Message);
  FCompressed.assign(reinterpret_cast<const char*>(Buffer), Size);
}

void TPDFJPEGImage::SaveToStream(std::string& Out) {
  if (FCompressed.empty()) Compress();
  Out += FCompressed;
}

bool TPDFJPEGImage::SaveToFile(const std::string& Path) {
  std::string Data;
  SaveToStream(Data);
  return WriteFileAtomically(Path, Data);
}

}  // namespace rastelle
