/*
 * Runs the image-to-PDF writer over fixture images and checks the written PDF text, the paper and
 * compression tables, and how failures are handled. Each fixture test works in its own temporary
 * folder named after the test, with a "cache" subfolder for temporary data. Outside tools (qpdf,
 * mutool, pdfimages) are found through the shell and used only when present: qpdf checks that the
 * file is valid, mutool renders it, and pdfimages extracts the decoded image. Pixel checks compare
 * these outputs with the image that TImageKitIO loaded.
 */
#include "imagepdf/ImagesToPdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "imagepdf/IKImageReaders.h"
#include "imagepdf/IKJPEGEncoder.h"
#include "imagepdf/ImageKitIO.h"
#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& Name) { return std::string(RASTELLE_TEST_IMAGES_DIR "/") + Name; }

// Asks the shell with "command -v". A zero exit status means the tool is on PATH.
bool HaveTool(const char* Name) { return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0; }

class ImagesToPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the folder keeps tests apart, and removing the folder first clears what an
    // earlier run left behind.
    FDir = fs::path(::testing::TempDir()) /
           ("images-to-pdf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(FDir);
    fs::create_directories(FDir / "cache");
  }

  std::string Path(const std::string& Name) const { return (FDir / Name).string(); }

  // Fixture names are turned into full paths while Name stays inside the test folder. The job's
  // paper index and compression are set from the arguments. The PDF's bytes come back as a string,
  // or an empty string when the file cannot be read.
  std::string Write(std::vector<std::string> Files, int Paper, TIOPDFCompression Code, const std::string& Name) {
    TImagesToPdfJob job;
    for (auto& f : Files) job.Files.push_back(Fixture(f));
    job.Target = Path(Name);
    job.PaperIndex = Paper;
    job.Compression = Code;
    job.TempFolder = Path("cache");
    WriteImagesToPdf(job);
    ExpectValid(job.Target);
    return ReadWholeFile(job.Target).value_or("");
  }

  static void ExpectValid(const std::string& Pdf) {
    // Without qpdf the check is skipped silently, so the tests still pass on machines that lack
    // it.
    if (!HaveTool("qpdf")) return;
    EXPECT_EQ(std::system(("qpdf --check '" + Pdf + "' >/dev/null 2>&1").c_str()), 0) << Pdf;
  }

  // Renders page 1 at 72 dpi with mutool. pdftoppm is no use for a pixel-exact check:
  // Splash resamples some images even at one pixel per pixel (also uncompressed ones), so
  // poppler is asked for the decoded image data instead (PopplerImage). False when the
  // tool is missing.
  bool Render(const std::string& Pdf, int& W, int& H, std::vector<std::uint8_t>& Rgb) const {
    if (!HaveTool("mutool")) return false;
    const std::string out = Path("render.ppm");
    EXPECT_EQ(std::system(("mutool draw -q -r 72 -c rgb -o '" + out + "' '" + Pdf + "' 1 2>/dev/null").c_str()), 0);
    // Also rejects a render whose byte count is not exactly width × height × 3.
    return ReadPNM(out, "P6", W, H, Rgb) && Rgb.size() == static_cast<std::size_t>(W) * H * 3;
  }

  // The first image of the PDF as poppler's filters decode it: RGB bytes, or for 1-bit
  // images PBM rows (1 = black). False when pdfimages is missing.
  bool PopplerImage(const std::string& Pdf, bool Bilevel, std::vector<std::uint8_t>& Data) const {
    if (!HaveTool("pdfimages")) return false;
    const std::string prefix = Path("extract");
    EXPECT_EQ(std::system(("pdfimages -f 1 -l 1 '" + Pdf + "' '" + prefix + "'").c_str()), 0);
    int w = 0, h = 0;
    // pdfimages names the first image <prefix>-000 and uses .pbm for 1-bit data and .ppm for
    // everything else.
    return ReadPNM(prefix + (Bilevel ? "-000.pbm" : "-000.ppm"), Bilevel ? "P4" : "P6", w, h, Data);
  }

  static bool ReadPNM(const std::string& File, const char* Magic, int& W, int& H, std::vector<std::uint8_t>& Data) {
    const auto pnm = ReadWholeFile(File);
    EXPECT_TRUE(pnm) << File;
    // The magic is compared first, so a file of the other PNM kind is refused before any parsing.
    if (!pnm || pnm->compare(0, 2, Magic) != 0) return false;
    int consumed = 0, maxval = 0;
    const bool bitmap = std::string(Magic) == "P4";
    // P4 has no maxval field, so it scans two numbers and P6 scans three. %n records how many
    // bytes the header numbers took.
    if (bitmap ? std::sscanf(pnm->c_str() + 2, "%d %d%n", &W, &H, &consumed) != 2
               : std::sscanf(pnm->c_str() + 2, "%d %d %d%n", &W, &H, &maxval, &consumed) != 3)
      return false;
    // The +1 skips the single whitespace byte that separates the header from the raster.
    Data.assign(pnm->begin() + 2 + consumed + 1, pnm->end());
    return true;
  }

  fs::path FDir;
};

std::size_t Count(const std::string& Text, const std::string& What) {
  std::size_t n = 0;
  // The search restarts one byte after each match, so overlapping matches are counted too.
  for (auto at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
  return n;
}

TEST(ImagesToPdfTables, PaperFormatsAndAutomaticSize) {
  // Each expected value in the sides table equals pixels × 72 / 110, rounded to the nearest point.
  // For example, 1700 × 72 / 110 = 1112.7, which rounds to 1113, and 1 pixel (0.65) still gives 1.
  ASSERT_EQ(IKPaperFormats().size(), 13u);
  EXPECT_EQ(IKPaperFormats()[5].Width, 595);
  EXPECT_EQ(IKPaperFormats()[8].Height, 709);
  EXPECT_STREQ(IKPaperFormats()[11].Item, "US Ledger (17 x 11\")");
  EXPECT_EQ(IKCompressionChoices()[3].Code, ioPDF_G4FAX);
  const struct {
    int Pixels, Points;
  } sides[] = {{1100, 720}, {1700, 1113}, {120, 79}, {90, 59}, {1, 1}, {110, 72}};
  for (const auto& s : sides) EXPECT_EQ(IKAutomaticPageSide(s.Pixels), s.Points) << s.Pixels;
}

TEST_F(ImagesToPdf, ThreeImagesOnA4InListOrder) {
  // Paper index 5 is the 595 × 842 point page, so all three pages must get that MediaBox.
  const std::string pdf = Write({"size-1000x500.jpg", "size-800x600.png", "png-1bit.png"}, 5, ioPDF_LZW, "a4.pdf");
  EXPECT_EQ(Count(pdf, "/MediaBox [0 0 595 842 ]"), 3u);
  // The /Width offsets must rise in the order of the file list, which shows that pages keep the
  // order of the list.
  const auto w1000 = pdf.find("/Width 1000"), w800 = pdf.find("/Width 800"), w120 = pdf.find("/Width 120");
  EXPECT_LT(w1000, w800);
  EXPECT_LT(w800, w120);
  // The first image (1000 × 500) must be drawn at 594 × 297, and the second (800 × 600) at 595 ×
  // 446.
  EXPECT_NE(pdf.find("594.00 0. 0. 297.00 0. 0. cm"), std::string::npos);
  EXPECT_NE(pdf.find("595.00 0. 0. 446.00 0. 0. cm"), std::string::npos);
}

TEST_F(ImagesToPdf, AutomaticPageForA1100By1700Image) {
  // Paper index 0 sizes the page from the image, so 1100 × 1700 pixels gives 720 × 1113 points, as
  // in the table test.
  const std::string pdf = Write({"size-1100x1700.png"}, 0, ioPDF_LZW, "auto.pdf");
  EXPECT_NE(pdf.find("/MediaBox [0 0 720 1113 ]"), std::string::npos);
  EXPECT_NE(pdf.find("\n1. 0. 0. 1. 359.50 557.00 cm\n719.00 0. 0. 1112.00 0. 0. cm\n"), std::string::npos);
}

TEST_F(ImagesToPdf, GreyAndPaletteImagesAreWrittenAsRGB) {
  const std::string pdf =
      Write({"png-palette-16.png", "jpeg-gray-nodpi.jpg", "bmp-8bit-palette-nores.bmp"}, 5, ioPDF_LZW, "rgb.pdf");
  // A palette PNG, a grey JPEG and a palette BMP must all come out as 8-bit DeviceRGB.
  EXPECT_EQ(Count(pdf, "/ColorSpace /DeviceRGB\n/BitsPerComponent 8"), 3u);
}

TEST_F(ImagesToPdf, NoImagesGiveAPdfWithoutPages) {
  const std::string pdf = Write({}, 0, ioPDF_LZW, "empty.pdf");
  // An empty file list still produces a page tree, with no kids and a count of zero.
  EXPECT_NE(pdf.find("/Kids []\n/Count 0"), std::string::npos);
}

TEST_F(ImagesToPdf, EveryFixtureImageWithEveryCompression) {
  std::vector<std::string> all;
  // Files starting with "size-" are left out, and sorting makes the page order the same on every
  // run.
  for (const auto& e : fs::directory_iterator(RASTELLE_TEST_IMAGES_DIR))
    if (e.path().filename().string().rfind("size-", 0) != 0) all.push_back(e.path().filename().string());
  std::sort(all.begin(), all.end());
  for (const auto& c : IKCompressionChoices()) {
    SCOPED_TRACE(c.Key);
    const std::string pdf = Write(all, 0, c.Code, std::string(c.Key) + ".pdf");
    EXPECT_NE(pdf.find("/Count " + std::to_string(all.size())), std::string::npos);
    // Any other fixture that got an /SMask would break this count of one.
    EXPECT_EQ(Count(pdf, "/SMask "), 1u) << "only the RGBA PNG has alpha";
  }
  // After every compression has run, no temporary data may be left in the cache folder.
  EXPECT_TRUE(fs::is_empty(Path("cache")));
}

TEST_F(ImagesToPdf, AFailedImageLeavesTheEarlierFileUntouched) {
  const std::string target = Path("keep.pdf");
  std::ofstream(target) << "earlier content";
  fs::copy_file(Fixture("png-rgb-150dpi.png"), Path("cut.png"));
  // Cutting the file to half its size gives a readable PNG header with missing data.
  fs::resize_file(Path("cut.png"), fs::file_size(Path("cut.png")) / 2);
  // The bad file sits between two good ones, so a failure after a page has already been written
  // must still leave the target alone.
  for (const std::string& bad : {Path("missing.png"), Path("cut.png")}) {
    TImagesToPdfJob job;
    job.Files = {Fixture("png-1bit.png"), bad, Fixture("gif-static.gif")};
    job.Target = target;
    job.TempFolder = Path("cache");
    try {
      WriteImagesToPdf(job);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EPDFError& e) {
      // The error text must name the failing path.
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadWholeFile(target).value_or(""), "earlier content");
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(FDir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // Only the files the test itself made may remain, so the writer must leave no temporary or
  // partial output behind.
  EXPECT_EQ(left, (std::vector<std::string>{"cache", "cut.png", "keep.pdf"}));
  EXPECT_TRUE(fs::is_empty(Path("cache")));

  // A fresh target that fails leaves no file at all.
  TImagesToPdfJob job;
  // No TempFolder is set here, so this failure runs with the job's default temporary folder.
  job.Files = {Path("missing.png")};
  job.Target = Path("new.pdf");
  EXPECT_THROW(WriteImagesToPdf(job), EPDFError);
  EXPECT_FALSE(fs::exists(job.Target));
}

TEST_F(ImagesToPdf, MissingTargetFolderIsCreated) {
  TImagesToPdfJob job;
  job.Files = {Fixture("gif-static.gif")};
  // Neither "new" nor "sub" exists yet. The writer must create both.
  job.Target = Path("new/sub/out.pdf");
  WriteImagesToPdf(job);
  ExpectValid(job.Target);
}

// The page is as many points as the image has pixels, so pdftoppm at 72 dpi gives the
// pixels back one for one.
TEST_F(ImagesToPdf, LosslessCodesRenderTheSourcePixels) {
  const struct {
    const char* File;
    TIOPDFCompression Code;
  } cases[] = {
      {"png-rgb-150dpi.png", ioPDF_UNCOMPRESSED}, {"png-rgb-150dpi.png", ioPDF_LZW},
      {"bmp-8bit-palette-nores.bmp", ioPDF_LZW},  {"png-1bit.png", ioPDF_UNCOMPRESSED},
      {"png-1bit.png", ioPDF_LZW},                {"png-1bit.png", ioPDF_RLE},
      {"png-1bit.png", ioPDF_G4FAX},              {"tiff-g4-1bit-200dpi.tif", ioPDF_G4FAX},
      {"tiff-g4-1bit-200dpi.tif", ioPDF_RLE},     {"tiff-g4-1bit-200dpi.tif", ioPDF_G3FAX2D},
  };
  // Each case goes through TImageKitIO directly, so the page size in points can be set to the
  // image size in pixels.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " code " + std::to_string(c.Code));
    TImageKitIO io;
    io.TempFolder = Path("cache");
    const std::string pdf = Path("pixels.pdf");
    io.CreatePDFFile(pdf);
    io.LoadFromFile(Fixture(c.File));
    const TIKImage source = io.Image();
    io.Params.PDF_Compression = c.Code;
    io.Params.PDF_PaperWidth = source.Width;
    io.Params.PDF_PaperHeight = source.Height;
    io.SaveToPDF();
    io.ClosePDFFile();
    ExpectValid(pdf);
    // Only ikBlackWhite1 sources are compared as PBM bits, and every other format as RGB bytes.
    const bool bilevel = source.Format == ikBlackWhite1;
    std::vector<std::uint8_t> decoded;
    if (PopplerImage(pdf, bilevel, decoded)) {
      ASSERT_EQ(decoded.size(), source.Pixels.size());
      int wrongBytes = 0;
      for (std::size_t i = 0; i < decoded.size(); ++i)
        wrongBytes += (bilevel ? static_cast<std::uint8_t>(~decoded[i]) : decoded[i]) != source.Pixels[i];
      EXPECT_EQ(wrongBytes, 0) << "poppler decodes other data";
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    // The poppler comparison above has already run, so missing mutool only skips the rendering
    // half of the case.
    if (!Render(pdf, w, h, rgb)) continue;  // mutool is missing
    ASSERT_EQ(w, source.Width);
    ASSERT_EQ(h, source.Height);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* got = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        if (source.Format == ikBlackWhite1) {
          // Bits are packed most significant first, so pixel x sits at bit 7 − x % 8 of byte x /
          // 8. A set bit must render as white (255).
          const int bit = (source.Row(y)[x / 8] >> (7 - x % 8)) & 1;
          wrong += got[0] != (bit ? 255 : 0);
        } else {
          wrong += std::memcmp(got, source.Row(y) + 3 * x, 3) != 0;
        }
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(ImagesToPdf, JPEGPageRendersCloseToTheSource) {
  TImageKitIO io;
  io.TempFolder = Path("cache");
  const std::string pdf = Path("jpeg.pdf");
  io.CreatePDFFile(pdf);
  io.LoadFromFile(Fixture("png-rgb-150dpi.png"));
  const TIKImage source = io.Image();
  io.Params.PDF_Compression = ioPDF_JPEG;
  io.Params.PDF_PaperWidth = source.Width;
  io.Params.PDF_PaperHeight = source.Height;
  io.SaveToPDF();
  io.ClosePDFFile();
  ExpectValid(pdf);
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  if (!Render(pdf, w, h, rgb)) GTEST_SKIP() << "mutool is not installed";
  // The page shows what the JPEG data decodes to, and that is near the source.
  const TIKImage decoded = ReadJPEGImage(JPEGEncode(source, io.Params));
  ASSERT_EQ(rgb.size(), source.Pixels.size());
  double toDecoded = 0, toSource = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    toDecoded += std::abs(int(rgb[i]) - int(decoded.Pixels[i]));
    toSource += std::abs(int(rgb[i]) - int(source.Pixels[i]));
  }
  // A mean difference under 1 per byte from the decoded JPEG shows the page holds that data. Under
  // 20 from the source bounds the JPEG loss.
  EXPECT_LT(toDecoded / rgb.size(), 1.0);
  EXPECT_LT(toSource / rgb.size(), 20.0);
}

}  // namespace
}  // namespace rastelle
