/*
 * Turns a finished page bitmap into file bytes for one render option. When MakeBandWriter gives a
 * writer for the option, the whole bitmap goes through it as a single band. JPEG and GIF are
 * instead encoded whole by their own classes. An EPDFError from those classes becomes a false
 * return with Out empty.
 */
#include "pdf/codecs/RasterWriters.h"

#include "pdf/codecs/BandWriter.h"
#include "pdf/codecs/PDFGIFWriter.h"
#include "pdf/codecs/PDFJPEGImage.h"
#include "pdf/codecs/WriterResolution.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

bool WriteEncoded(TRenderOption Option, const TPDFBitmap& Bitmap, double DPI, int JPEGQuality, std::string& Out) {
  switch (Option) {
    case roJPEG: {
      TPDFJPEGImage JPEG;
      JPEG.Assign(Bitmap);
      JPEG.SetQuality(JPEGQuality);
      JPEG.SetDensity(JPEGDensity(DPI));
      JPEG.SaveToStream(Out);
      return true;
    }
    case roGIF: {
      TPDFGIFWriter GIF;
      GIF.Assign(Bitmap);
      GIF.SaveToStream(Out);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool WriteRasterImage(TRenderOption Option, const TPDFBitmap& Bitmap, double DPI, int JPEGQuality, int MonoThreshold,
                      std::string& Out) {
  Out.clear();
  if (auto Writer = MakeBandWriter(Option, MonoThreshold)) {
    Writer->Start(Bitmap.Width(), Bitmap.Height(), DPI);
    // Start runs even for an empty bitmap, so Finish can decide whether a 0 × 0 file is valid;
    // only the Write is skipped.
    if (!Bitmap.Empty()) Writer->Write(Bitmap);
    return Writer->Finish(Out);
  }
  try {
    if (WriteEncoded(Option, Bitmap, DPI, JPEGQuality, Out)) return true;
  } catch (const EPDFError&) {
  }
  // Cleared again because an encoder may have appended part of a file before it threw.
  Out.clear();
  return false;
}

}  // namespace rastelle
