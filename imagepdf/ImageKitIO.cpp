/*
 * Drives one PDF build. CreatePDFFile opens the target through TAtomicFile and makes a builder for
 * the temp folder. Each SaveToPDF adds the current image with the current Params, and ClosePDFFile
 * writes the builder's output into the file and then commits it.
 */
#include "imagepdf/ImageKitIO.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "imagepdf/IKImageReaders.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

TImageKitIO::TImageKitIO() { SetDefaultParams(); }
TImageKitIO::~TImageKitIO() = default;

void TImageKitIO::SetDefaultParams() {
  Params = TIOParams{};
  Params.DpiX = DefaultDPIX;
  Params.DpiY = DefaultDPIY;
}

void TImageKitIO::LoadFromFile(const std::string& FileName) {
  // Cleared first, so a load that throws leaves an empty image rather than the previous one.
  FImage = TIKImage{};
  FImage = IKLoadImageFile(FileName);
  // A stored resolution below 1 dpi counts as none; others round to whole dpi, so 299.6 gives 300.
  Params.DpiX = FImage.DpiX >= 1 ? static_cast<int>(std::lround(FImage.DpiX)) : DefaultDPIX;
  Params.DpiY = FImage.DpiY >= 1 ? static_cast<int>(std::lround(FImage.DpiY)) : DefaultDPIY;
}

void TImageKitIO::CreatePDFFile(const std::string& FileName) {
  FBuilder.reset();
  try {
    FFile = std::make_unique<TAtomicFile>(FileName);
  } catch (const EFileWriteError& E) {
    throw EPDFError(ekIO, E.what());
  }
  FBuilder = std::make_unique<TIKPDFBuilder>(TempFolder);
}

void TImageKitIO::SaveToPDF() {
  if (!FBuilder) throw std::logic_error("SaveToPDF needs CreatePDFFile first");
  FBuilder->AddPageWithImage(FImage, Params);
}

void TImageKitIO::ClosePDFFile() {
  if (!FBuilder) return;
  // Whatever happens below, the builder (and its temporary files) and the file go.
  std::unique_ptr<TIKPDFBuilder> builder = std::move(FBuilder);
  std::unique_ptr<TAtomicFile> file = std::move(FFile);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TIKPDFFileOutput out(file->File());
  // The document fields come from Params as they stand at close, after the last page's settings.
  builder->SaveToStream(out, Params, local);
  builder.reset();
  try {
    file->Commit();
  } catch (const EFileWriteError& E) {
    throw EPDFError(ekIO, E.what());
  }
}

}  // namespace rastelle
