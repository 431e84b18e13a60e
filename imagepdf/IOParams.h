#pragma once
// The per-image parameter record of the imaging kit, as far as the image-page writer reads it.
#include <string>

namespace rastelle {

enum TIOPDFCompression {
  ioPDF_UNCOMPRESSED = 0,
  ioPDF_RLE = 1,
  ioPDF_G4FAX = 2,
  ioPDF_G3FAX2D = 3,
  ioPDF_JPEG = 4,
  ioPDF_LZW = 5,
};

enum TIOJPEGColorSpace { ioJPEG_YCbCr, ioJPEG_GRAYSCALE };

// Sampling of the luminance component; both chroma components are always 1 × 1.
enum TIOJPEGSampling { ioJPEG_Luma2x2, ioJPEG_Luma2x1, ioJPEG_Luma1x1 };

struct TIOParams {
  double PDF_PaperWidth = 595;   // points; below 1 (either side) means: the image's own size
  double PDF_PaperHeight = 842;
  double PDF_Margin = 0;         // points, on every side
  TIOPDFCompression PDF_Compression = ioPDF_G4FAX;
  int JPEG_Quality = 80;
  TIOJPEGColorSpace JPEG_ColorSpace = ioJPEG_YCbCr;
  TIOJPEGSampling JPEG_Sampling = ioJPEG_Luma2x2;
  int DpiX = 72;                 // the image's resolution, written into JPEG data
  int DpiY = 72;
  std::string PDF_Title, PDF_Author, PDF_Subject, PDF_Keywords, PDF_Creator, PDF_Producer;
};

}  // namespace rastelle
