#pragma once
// The imaging kit's image input/output object as the images-to-PDF workflow drives it:
// load an image file into the current image, then add it as a page of the PDF being built.
//
//   TImageKitIO io;
//   io.CreatePDFFile("out.pdf");
//   for (each file) { io.SetDefaultParams(); io.LoadFromFile(f); io.Params.PDF_Compression = …;
//                     io.SaveToPDF(); }
//   io.ClosePDFFile();
//
// Nothing appears under the target name until ClosePDFFile has written the whole file;
// an object destroyed before that (after a failed page, say) leaves an earlier file of that
// name untouched and no partial file behind.
#include <memory>
#include <string>

#include "platform/AtomicFile.h"
#include "imagepdf/IKImage.h"
#include "imagepdf/IKPDFBuilder.h"
#include "imagepdf/IOParams.h"

namespace rastelle {

class TImageKitIO {
 public:
  TImageKitIO();
  ~TImageKitIO();

  TIOParams Params;
  // Resolution given to images whose file stores none (dots per inch).
  int DefaultDPIX = 72;
  int DefaultDPIY = 72;
  // Folder for the image data between SaveToPDF and ClosePDFFile; empty = system temp.
  std::string TempFolder;

  TIKImage& Image() noexcept { return FImage; }
  // Resets Params to their defaults, with the default resolution.
  void SetDefaultParams();
  // Loads the first image of a BMP, GIF, JPEG, PNG or TIFF file into the current image and
  // its resolution into Params; throws EPDFError on failure.
  void LoadFromFile(const std::string& FileName);

  void CreatePDFFile(const std::string& FileName);
  // Adds the current image as a new page; throws EPDFError (or std::logic_error without an
  // open PDF).
  void SaveToPDF();
  // Writes the PDF and puts it in place; without an open PDF it does nothing. The builder is
  // freed whatever happens.
  void ClosePDFFile();

 private:
  TIKImage FImage;
  std::unique_ptr<TIKPDFBuilder> FBuilder;
  std::unique_ptr<TAtomicFile> FFile;
};

}  // namespace rastelle
