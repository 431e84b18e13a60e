/*
 * Compresses a page bitmap to JPEG with libjpeg on the first save and caches the result. Assign,
 * or a changed quality or density, drops the cache, and SaveToStream compresses again only when it
 * is empty. CompressRows runs the library in a frame of trivially destructible objects, since
 * errors leave by longjmp. Its destination manager appends 64 KiB chunks to a string, and a failed
 * append becomes the library's out-of-memory error, which Compress rethrows as std::bad_alloc.
 */
#include "pdf/codecs/PDFJPEGImage.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "pdf/codecs/JPEGErrorJump.h"
#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {

namespace {

constexpr int kMaxJPEGSide = 65500;  // JPEG_MAX_DIMENSION of the library

// Collects the compressed bytes straight into the caller's string, a chunk at a time.
struct TJPEGDestination {
  // Public must stay first: the library's dest pointer is cast back to the whole struct.
  jpeg_destination_mgr Public;
  std::string* Out;
  bool OutOfMemory;
  JOCTET Chunk[64 * 1024];
};

// Appending may throw, and no exception may cross the library: report it as the
// library's own out-of-memory error instead.
void AppendChunk(j_compress_ptr Info, std::size_t Length) {
  auto* Dest = reinterpret_cast<TJPEGDestination*>(Info->dest);
  try {
    Dest->Out->append(reinterpret_cast<const char*>(Dest->Chunk), Length);
  } catch (const std::bad_alloc&) {
    Dest->OutOfMemory = true;
  }
  // error_exit is reached after the catch block has closed, so the longjmp leaves no handler
  // active.
  if (Dest->OutOfMemory) {
    Info->err->msg_code = JERR_OUT_OF_MEMORY;
    Info->err->error_exit(reinterpret_cast<j_common_ptr>(Info));
  }
}

extern "C" void JPEGInitDestination(j_compress_ptr Info) {
  auto* Dest = reinterpret_cast<TJPEGDestination*>(Info->dest);
  Dest->Public.next_output_byte = Dest->Chunk;
  Dest->Public.free_in_buffer = sizeof Dest->Chunk;
}

extern "C" boolean JPEGEmptyDestination(j_compress_ptr Info) {
  // The library calls this only when the chunk is full, so all of it is appended before the
  // pointers are reset.
  AppendChunk(Info, sizeof TJPEGDestination::Chunk);
  JPEGInitDestination(Info);
  return TRUE;
}

extern "C" void JPEGTermDestination(j_compress_ptr Info) {
  // Only the part written since the last reset is flushed.
  AppendChunk(Info, sizeof TJPEGDestination::Chunk - Info->dest->free_in_buffer);
}

// Only trivially destructible objects live in this frame: the library leaves by longjmp.
// False with Message set when the library fails; Dest.OutOfMemory tells memory apart.
bool CompressRows(JSAMPROW* Rows, int Width, int Height, int Quality, std::uint16_t Density,
                  TJPEGDestination& Dest, char* Message) {
  jpeg_compress_struct Info;
  TJPEGErrorJump Err;
  Info.err = UseJPEGErrorJump(Err);
  // Nonzero on return from the jump. Err is set up before jpeg_create_compress, so even its
  // failures land here.
  if (setjmp(Err.Jump)) {
    jpeg_destroy_compress(&Info);
    std::snprintf(Message, JMSG_LENGTH_MAX, "%s", Err.Message);
    return false;
  }
  jpeg_create_compress(&Info);
  Dest.Public.init_destination = JPEGInitDestination;
  Dest.Public.empty_output_buffer = JPEGEmptyDestination;
  Dest.Public.term_destination = JPEGTermDestination;
  Info.dest = &Dest.Public;
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  Info.input_components = 3;
  Info.in_color_space = JCS_EXT_BGR;  // the page bitmap's own byte order
  jpeg_set_defaults(&Info);
  // Unit 1 means dots per inch; with Density 0, the values from jpeg_set_defaults stay.
  if (Density > 0) {
    Info.density_unit = 1;
    Info.X_density = Density;
    Info.Y_density = Density;
  }
  jpeg_set_quality(&Info, Quality, TRUE);
  jpeg_start_compress(&Info, TRUE);
  // jpeg_write_scanlines may take fewer rows than offered, so the loop resumes at next_scanline.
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

  std::string Compressed;
  // Heap allocation keeps the 64 KiB chunk out of this frame.
  auto Dest = std::make_unique<TJPEGDestination>();
  Dest->Out = &Compressed;
  Dest->OutOfMemory = false;
  char Message[JMSG_LENGTH_MAX] = {};
  if (!CompressRows(Rows.data(), FBitmap.Width(), FBitmap.Height(), FQuality, FDensity, *Dest, Message)) {
    if (Dest->OutOfMemory) throw std::bad_alloc();
    throw EPDFError(ekIO, std::string("JPEG compression failed: ") + Message);
  }
  // The cache is filled only on success, so after a failure it stays empty and the next save tries
  // again.
  FCompressed = std::move(Compressed);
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
