#pragma once
// The images-to-PDF workflow without its window: page formats, compression choices, the
// automatic page size and the run that turns a list of image files into one PDF. The
// desktop window and rastelle-cli share it.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imagepdf/IOParams.h"

namespace rastelle {

struct TIKPaperFormat {
  const char* Key;    // command-line name
  const char* Item;   // the window's list entry
  int Width;          // points; 0 for the automatic size
  int Height;
};

// Index 0 is the automatic size, 1 … 12 the fixed formats, in the window's list order.
std::span<const TIKPaperFormat> IKPaperFormats();

struct TIKCompressionChoice {
  const char* Key;   // command-line name
  const char* Item;  // the window's list entry
  TIOPDFCompression Code;
};

// In the window's list order: LZW, JPEG, run length, Group 4, none.
std::span<const TIKCompressionChoice> IKCompressionChoices();

// Page size in points for an image of Pixels pixels taken at 110 pixels per inch:
// Round(Pixels × 72 / 110), halves to even.
int IKAutomaticPageSide(int Pixels);

struct TImagesToPdfJob {
  std::vector<std::string> Files;  // one page each, in this order
  std::string Target;
  int PaperIndex = 0;              // into IKPaperFormats()
  TIOPDFCompression Compression = ioPDF_LZW;
  std::string TempFolder;          // image data until the close; empty = system temp
  // Told, in one sentence naming the file, what the PDF leaves out: the further pages of
  // a multi-page TIFF and the further frames of an animated GIF (each gives one page).
  std::function<void(const std::string& Notice)> OnNotice;
};

// True when Target is one of the images (the same file under any name): writing it would
// destroy an input, so the run refuses it.
bool IKTargetIsAnInput(const TImagesToPdfJob& Job);

// Called after each page with (pages done, pages in all).
using TImagesToPdfProgress = std::function<void(int Done, int Total)>;

// Writes the PDF. A file that cannot be read or added, a target that is one of the
// images, and a failing write, throw EPDFError whose message is one sentence naming the
// file; the target is then unchanged.
// The target's folder is created when missing.
void WriteImagesToPdf(const TImagesToPdfJob& Job, const TImagesToPdfProgress& Progress = {});

}  // namespace rastelle
