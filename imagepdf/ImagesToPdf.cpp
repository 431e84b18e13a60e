/*
 * Holds the paper and compression tables that the window and the command line choose from, and
 * runs a job. It checks the paper index and that the target is not an input, then creates the
 * target's folder. For each file it loads the image, sets compression and page size, and adds the
 * page. It then closes the PDF. Every EPDFError is rethrown with one sentence naming the file or
 * the target, keeping its kind.
 */
#include "imagepdf/ImagesToPdf.h"

#include <filesystem>
#include <stdexcept>

#include "imagepdf/ImageKitIO.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

// Sizes are in points; the zero width of entry 0 selects the automatic size in WriteImagesToPdf.
constexpr TIKPaperFormat kPaperFormats[] = {
    {"auto", "Automatisch (empfohlen)", 0, 0},
    {"a0", "DIN A0", 2380, 3368},
    {"a1", "DIN A1", 1684, 2380},
    {"a2", "DIN A2", 1190, 1684},
    {"a3", "DIN A3", 842, 1190},
    {"a4", "DIN A4", 595, 842},
    {"a5", "DIN A5", 421, 595},
    {"a6", "DIN A6", 297, 421},
    {"b5", "DIN B5", 501, 709},
    {"letter", "US Letter (8.5 x 11\")", 612, 792},
    {"legal", "US Legal (8.5 x 14\")", 612, 1008},
    {"ledger", "US Ledger (17 x 11\")", 1224, 792},
    {"tabloid", "US Tabloid (11 x 17\")", 792, 1224},
};

constexpr TIKCompressionChoice kCompressions[] = {
    {"lzw", "PDF_LZW", ioPDF_LZW},
    {"jpeg", "PDF_JPEG", ioPDF_JPEG},
    {"rle", "PDF_RLE", ioPDF_RLE},
    {"g4", "PDF_G4FAX", ioPDF_G4FAX},
    {"none", "Keine Komprimierung", ioPDF_UNCOMPRESSED},
};

// Adds a full stop unless the text is empty or already ends in one, so wrapped messages end as one
// sentence.
std::string WithSentenceEnd(std::string Text) {
  if (!Text.empty() && Text.back() != '.') Text += '.';
  return Text;
}

}  // namespace

std::span<const TIKPaperFormat> IKPaperFormats() { return kPaperFormats; }
std::span<const TIKCompressionChoice> IKCompressionChoices() { return kCompressions; }

int IKAutomaticPageSide(int Pixels) {
  // Pixels × 72 / 110 = Pixels × 36 / 55; 55 is odd, so no value lies halfway.
  const long long n = static_cast<long long>(Pixels) * 36;
  // Rounds by adding half the divisor before dividing: 1000 pixels gives n = 36000 and (72000 +
  // 55) / 110 = 655, from 654.55.
  return static_cast<int>((2 * n + 55) / 110);
}

bool IKTargetIsAnInput(const TImagesToPdfJob& Job) {
  namespace fs = std::filesystem;
  const fs::path target = fs::u8path(Job.Target);
  for (const std::string& file : Job.Files) {
    std::error_code ec;
    // A path that cannot be checked, such as a target that does not exist yet, sets ec and counts
    // as a different file.
    if (fs::equivalent(fs::u8path(file), target, ec) && !ec) return true;
  }
  return false;
}

void WriteImagesToPdf(const TImagesToPdfJob& Job, const TImagesToPdfProgress& Progress) {
  if (Job.PaperIndex < 0 || Job.PaperIndex >= static_cast<int>(std::size(kPaperFormats)))
    throw std::invalid_argument("unknown paper format index");
  const TIKPaperFormat& paper = kPaperFormats[Job.PaperIndex];
  if (IKTargetIsAnInput(Job))
    throw EPDFError(ekIO, "Cannot write \"" + Job.Target + "\": it is one of the images to put into it.");

  namespace fs = std::filesystem;
  // A bare file name has an empty parent, so nothing is created and the current folder is used.
  const fs::path folder = fs::path(Job.Target).parent_path();
  std::error_code ec;
  // A failing check counts as a missing folder; create_directories then reports the actual error.
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec)
      throw EPDFError(ekIO, "Cannot write \"" + Job.Target + "\": its folder cannot be created (" + ec.message() + ").");
  }

  TImageKitIO io;
  io.TempFolder = Job.TempFolder;
  try {
    io.CreatePDFFile(Job.Target);
  } catch (const EPDFError& E) {
    throw EPDFError(E.Kind(), "Cannot write \"" + Job.Target + "\": " + WithSentenceEnd(E.what()));
  }
  const int total = static_cast<int>(Job.Files.size());
  for (int i = 0; i < total; ++i) {
    const std::string& file = Job.Files[static_cast<std::size_t>(i)];
    try {
      // Resets the resolution and Params for each file, so one image's settings never carry over
      // to the next.
      io.DefaultDPIX = io.DefaultDPIY = 72;
      io.SetDefaultParams();
      io.LoadFromFile(file);
      if (io.Image().MorePages && Job.OnNotice)
        Job.OnNotice("Only the first page of \"" + file + "\" is added; the file holds more pages or frames.");
      io.Params.PDF_Compression = Job.Compression;
      // Fixed formats use their table size for every page; the automatic size follows each image's
      // pixel size.
      if (paper.Width > 0) {
        io.Params.PDF_PaperWidth = paper.Width;
        io.Params.PDF_PaperHeight = paper.Height;
      } else {
        io.Params.PDF_PaperWidth = IKAutomaticPageSide(io.Image().Width);
        io.Params.PDF_PaperHeight = IKAutomaticPageSide(io.Image().Height);
      }
      io.SaveToPDF();
    } catch (const EPDFError& E) {
      throw EPDFError(E.Kind(), "Cannot add the image \"" + file + "\": " + WithSentenceEnd(E.what()));
    }
    io.Image() = TIKImage{};  // the page's data is on disk now; free the pixels early
    // Reported only after the page has been added, with the count of pages done so far.
    if (Progress) Progress(i + 1, total);
  }
  try {
    io.ClosePDFFile();
  } catch (const EPDFError& E) {
    throw EPDFError(E.Kind(), "Cannot write \"" + Job.Target + "\": " + WithSentenceEnd(E.what()));
  }
}

}  // namespace rastelle
