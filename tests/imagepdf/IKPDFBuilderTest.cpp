/*
 * Builds PDFs with TIKPDFBuilder and checks the bytes it writes. Object numbers are fixed:
 * catalog, shared resource dictionary, then information, and the page tree comes last after each
 * page's content, page and image objects. The tests cover the content-stream commands that place
 * each image, the image dictionaries and filters for each compression code, and a cross-reference
 * table that CheckXref verifies against real object offsets. Pages are added with
 * AddPageWithImage, or AddPage then AddImage, and SaveToStream writes the file with a fixed
 * creation time so output compares exactly. A builder given a folder keeps image data in one
 * nameless file that goes when the builder does.
 */
#include "imagepdf/IKPDFBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imagepdf/NamelessFiles.h"

namespace rastelle {
namespace {

namespace fs = std::filesystem;

// Sample values are products of 7 wrapping modulo 256; the alpha flag only decides whether the
// image has an alpha channel.
TIKImage SolidRGB(int W, int H, bool Alpha = false) {
  TIKImage image;
  IKAllocateImage(image, W, H, ikRGB24, Alpha);
  for (std::size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<std::uint8_t>(i * 7);
  return image;
}

// Bytes alternate between 0xF0 and 0x0F every three bytes, giving black and white stripes.
TIKImage Stripes1Bit(int W, int H) {
  TIKImage image;
  IKAllocateImage(image, W, H, ikBlackWhite1);
  for (std::size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = (i / 3) % 2 ? 0xF0 : 0x0F;
  return image;
}

// A fixed time makes the CreationDate entry reproducible; tm_year counts from 1900 and tm_mon from
// 0.
std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 5;
  t.tm_min = 6;
  t.tm_sec = 7;
  return t;
}

// Saves into memory and returns the whole file as a string.
std::string Save(TIKPDFBuilder& B, const TIOParams& P = {}) {
  TIKPDFStringOutput out;
  B.SaveToStream(out, P, FixedTime());
  return out.Data();
}

// Checks the cross-reference table against the objects it points at and returns the
// number of objects.
int CheckXref(const std::string& Pdf) {
  // The last startxref is followed by the byte offset of the xref keyword.
  const auto startxref = Pdf.rfind("startxref\n");
  EXPECT_NE(startxref, std::string::npos);
  const std::size_t xref = std::stoul(Pdf.substr(startxref + 10));
  EXPECT_EQ(Pdf.compare(xref, 5, "xref\n"), 0);
  std::size_t at = Pdf.find('\n', xref + 5) + 1;
  // Skipping "xref\n0 " (7 bytes) reaches the entry count, which is the object count plus the free
  // entry 0.
  const int size = std::stoi(Pdf.substr(xref + 7));
  // Entries are 20 bytes each, and entry 0 is the head of the free list.
  EXPECT_EQ(Pdf.substr(at, 20), "0000000000 65535 f \n");
  for (int n = 1; n < size; ++n) {
    const std::string entry = Pdf.substr(at + 20 * n, 20);
    EXPECT_EQ(entry.substr(10), " 00000 n \n");
    const std::size_t offset = std::stoul(entry.substr(0, 10));
    // The offset must land on "n 0 obj\n", whose length is the digits of n plus 7.
    EXPECT_EQ(Pdf.substr(offset, std::to_string(n).size() + 7), std::to_string(n) + " 0 obj\n") << "object " << n;
  }
  // Entry 0 is not an object, so it is not counted.
  return size - 1;
}

TEST(IKPDFBuilder, EmptyDocumentLayout) {
  TIKPDFBuilder builder;
  const std::string pdf = Save(builder);
  const std::string expectedBody =
      "%PDF-1.4\n%\xC8\xD2\xF0\xFE\n"
      "1 0 obj\n<< /Type /Catalog\n/Pages 4 0 R\n>>\nendobj\n"
      "2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << >>\n/Font << >>\n/ExtGState << >>\n>>\nendobj\n"
      "3 0 obj\n<< /CreationDate (D:20260304050607)\n>>\nendobj\n"
      "4 0 obj\n<< /Type /Pages\n/Kids []\n/Count 0\n>>\nendobj\n";
  ASSERT_EQ(pdf.substr(0, expectedBody.size()), expectedBody);
  EXPECT_EQ(CheckXref(pdf), 4);
  const std::string trailer = pdf.substr(pdf.find("trailer"));
  const std::string head = "trailer\n<< /Size 5\n/Root 1 0 R\n/Info 3 0 R\n/ID [<";
  ASSERT_EQ(trailer.substr(0, head.size()), head);
  // The ID is 32 lowercase hex digits, and both halves of the pair must be the same.
  const std::string id = trailer.substr(head.size(), 32);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(trailer.substr(head.size() + 32),
            "> <" + id + ">]\n>>\nstartxref\n" + std::to_string(pdf.find("xref\n0 5")) + "\n%%EOF\n");
  TIKPDFBuilder other;
  // A second builder must produce a different ID.
  EXPECT_EQ(Save(other).find(id), std::string::npos) << "the ID should be new each time";
}

TEST(IKPDFBuilder, InformationEntriesOnlyWhenSet) {
  TIKPDFBuilder builder;
  TIOParams p;
  p.PDF_Title = "A (draft)";
  p.PDF_Producer = "Rastelle";
  Save(builder, p);
  // Only the entries that were set appear, parentheses in the title are escaped with backslashes,
  // and object 3 holds the information dictionary.
  EXPECT_EQ(builder.Object(3).Text(), "<< /Title (A \\(draft\\))\n/Producer (Rastelle)\n/CreationDate (D:20260304050607)\n>>");
}

TEST(IKPDFBuilder, PlacedSizeTruncatesTheExactProduct) {
  const struct {
    int W, H;
    double AreaW, AreaH;
    double PlacedW, PlacedH;
  } cases[] = {
      {800, 600, 595, 842, 595, 446},
      {1000, 500, 595, 842, 594, 297},   // 595/1000 as a double lies just below 0.595
      {1100, 1700, 720, 1113, 719, 1112},
      {100, 100, 595, 842, 595, 595},    // enlarged as well as reduced
      {842, 595, 842, 595, 842, 595},    // equal ratios: the height ratio, exactly 1
      {10000, 1, 595, 842, 594, 1},      // never below 1 point
  };
  // The smaller ratio wins and the products are truncated: 800 × 600 in 595 × 842 scales by
  // 595/800 = 0.74375, giving 595 × 446.25, which becomes 446.
  for (const auto& c : cases) {
    const TIKPageSize placed = IKPlacedSize(c.W, c.H, c.AreaW, c.AreaH);
    EXPECT_EQ(placed.Width, c.PlacedW) << c.W << "x" << c.H;
    EXPECT_EQ(placed.Height, c.PlacedH) << c.W << "x" << c.H;
  }
}

TEST(IKPDFBuilder, A4PageDrawsTheImageAtTheTop) {
  TIKPDFBuilder builder;
  TIOParams p;
  p.PDF_Compression = ioPDF_UNCOMPRESSED;
  builder.AddPageWithImage(SolidRGB(800, 600), p);
  // Uncompressed, so the stream can be compared as text. The origin moves to the image centre,
  // 297.50 = 595/2 and 619 = 842 − 446/2, which puts the image at the top; the scale and the −0.5
  // shift then centre the unit square on it. /GSF255 is the fully opaque state.
  EXPECT_EQ(builder.Content(0).Text().substr(builder.Content(0).Text().find("stream\n") + 7),
            "\nq\n1. 0. 0. 1. 297.50 619.00 cm\n595.00 0. 0. 446.00 0. 0. cm\n1. 0. 0. 1. -0.50 -0.50 cm"
            "\n/GSF255 gs\n/lm0 Do\nQ\nendstream");
  const std::string pdf = Save(builder);
  // The page points at the shared resources 2 and content 4, and its parent is 7, the page tree
  // written last.
  EXPECT_NE(pdf.find("5 0 obj\n<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n"
                     "/Parent 7 0 R\n>>"),
            std::string::npos);
  EXPECT_NE(pdf.find("/ExtGState << /GSF255 << /ca 1\n>>\n>>"), std::string::npos);
  // The uncompressed length is 800 × 600 × 3 = 1440000 bytes.
  EXPECT_NE(pdf.find("6 0 obj\n<< /Type /XObject\n/Subtype /Image\n/Length 1440000\n/ColorSpace /DeviceRGB\n"
                     "/BitsPerComponent 8\n/Width 800\n/Height 600\n>>\nstream\n"),
            std::string::npos);
  EXPECT_EQ(CheckXref(pdf), 7);
}

TEST(IKPDFBuilder, MarginAndRotationCommands) {
  TIKPDFBuilder builder;
  builder.AddPage(200, 100);
  TIOParams p;
  p.PDF_Compression = ioPDF_UNCOMPRESSED;
  // The first translate is the image centre measured from the top left: 30 = 10 + 40/2 and 70 =
  // 100 − 20 − 20/2; the 90-degree rotation matrix and the 40 × 20 scale follow.
  builder.AddImage(SolidRGB(4, 2), p, 10, 20, 40, 20, 0.5, 90);
  const std::string text = builder.Content(0).Text();
  EXPECT_NE(text.find("\n1. 0. 0. 1. 30.00 70.00 cm\n0.00 1.00 -1.00 0.00 0 0 cm\n40.00 0. 0. 20.00 0. 0. cm"),
            std::string::npos);
  // Opacity 0.5 names its state 127, from 0.5 × 255 = 127.5 truncated.
  EXPECT_NE(text.find("\n/GSF127 gs\n"), std::string::npos);
  EXPECT_NE(Save(builder).find("/GSF127 << /ca 0.50\n>>"), std::string::npos);
}

TEST(IKPDFBuilder, PagesShareOneResourceDictionaryAndNumberInOrder) {
  TIKPDFBuilder builder;
  TIOParams p;
  builder.AddPageWithImage(SolidRGB(3, 2), p);
  builder.AddPageWithImage(SolidRGB(2, 3, /*Alpha=*/true), p);
  builder.AddPageWithImage(Stripes1Bit(9, 2), p);
  const std::string pdf = Save(builder);
  // 1-3 fixed; page 1: 4 content, 5 page, 6 image; page 2: 7, 8, 9 mask, 10 image;
  // page 3: 11, 12, 13; 14 pages. The soft mask takes list position 1 but no name.
  EXPECT_EQ(CheckXref(pdf), 14);
  // Object 2 is the one resource dictionary shared by every page.
  EXPECT_EQ(builder.Object(2).Text().substr(0, 80),
            "<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm0 6 0 R\n/lm2 10 0 R\n/lm3 13 0 R\n>>\n/F");
  EXPECT_NE(builder.Content(1).Text().find("/lm2 Do"), std::string::npos);
  EXPECT_NE(pdf.find("/Kids [5 0 R 8 0 R 12 0 R ]\n/Count 3"), std::string::npos);
  // The soft mask of the 2 × 3 alpha image is an 8-bit grey image of 6 bytes, one per pixel.
  EXPECT_NE(pdf.find("9 0 obj\n<< /Length 6\n/Type /XObject\n/Subtype /Image\n/ColorSpace /DeviceGray\n"
                     "/BitsPerComponent 8\n/Width 2\n/Height 3\n>>\nstream\n\xFF\xFF\xFF\xFF\xFF\xFF\nendstream"),
            std::string::npos);
  EXPECT_NE(pdf.find("/Width 2\n/Height 3\n/SMask 9 0 R\n>>"), std::string::npos);
  // Every page in this test is 595 points wide.
  for (int page = 0; page < 3; ++page) EXPECT_EQ(builder.PageSize(page).Width, 595);
}

TEST(IKPDFBuilder, TwoPagesWithoutAlphaNameTheirImagesLm0AndLm1) {
  TIKPDFBuilder builder;
  TIOParams p;
  builder.AddPageWithImage(SolidRGB(3, 2), p);
  builder.AddPageWithImage(Stripes1Bit(9, 2), p);
  const std::string pdf = Save(builder);
  // Without a mask the second image takes position 1 and the name lm1, and page 2's content is
  // object 7.
  EXPECT_NE(pdf.find("2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm0 6 0 R\n/lm1 9 0 R\n>>\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 7 0 R\n"), std::string::npos);
  EXPECT_EQ(CheckXref(pdf), 10);
}

TEST(IKPDFBuilder, CompressionCodesAndFallBacks) {
  // %K is replaced per case; -1 selects Group 4 and 1 mixed two-dimensional Group 3.
  const std::string ccitt =
      "/Filter /CCITTFaxDecode\n/DecodeParms << /K %K\n/BlackIs1 true\n/Columns 9\n/Rows 2\n/EndOfLine false\n"
      "/Uncompressed true\n/EncodedByteAlign false\n/EndOfBlock false\n>>\n/ColorSpace /DeviceGray\n/BitsPerComponent 1";
  const auto withK = [&](const char* k) { return std::string(ccitt).replace(ccitt.find("%K"), 2, k); };
  const struct {
    bool Colour;
    TIOPDFCompression Code;
    std::string Expected;      // the dictionary text after /Length n
    TIOPDFCompression After;   // the code Params hold afterwards
  } cases[] = {
      {true, ioPDF_LZW, "/Filter /LZWDecode\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8", ioPDF_LZW},
      {true, ioPDF_JPEG, "/Filter /DCTDecode\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8", ioPDF_JPEG},
      {true, ioPDF_UNCOMPRESSED, "/ColorSpace /DeviceRGB\n/BitsPerComponent 8", ioPDF_UNCOMPRESSED},
      {true, ioPDF_RLE, "/ColorSpace /DeviceRGB\n/BitsPerComponent 8", ioPDF_RLE},
      {true, ioPDF_G4FAX, "/ColorSpace /DeviceRGB\n/BitsPerComponent 8", ioPDF_G4FAX},
      {true, ioPDF_G3FAX2D, "/ColorSpace /DeviceRGB\n/BitsPerComponent 8", ioPDF_G3FAX2D},
      {false, ioPDF_UNCOMPRESSED, "/ColorSpace /DeviceGray\n/BitsPerComponent 1", ioPDF_UNCOMPRESSED},
      {false, ioPDF_RLE, "/Filter [/RunLengthDecode ]\n/ColorSpace /DeviceGray\n/BitsPerComponent 1", ioPDF_RLE},
      {false, ioPDF_G4FAX, withK("-1"), ioPDF_G4FAX},
      {false, ioPDF_G3FAX2D, withK("1"), ioPDF_G3FAX2D},
      {false, ioPDF_JPEG, withK("1"), ioPDF_G3FAX2D},
      {false, ioPDF_LZW, "/Filter /LZWDecode\n/ColorSpace /DeviceGray\n/BitsPerComponent 1", ioPDF_LZW},
  };
  // Colour images asked for RLE or fax are written without a filter but keep the code; a 1-bit
  // image asked for JPEG falls back to Group 3 and the code in the parameters is changed to match.
  for (const auto& c : cases) {
    TIKPDFBuilder builder;
    TIOParams p;
    p.PDF_Compression = c.Code;
    builder.AddPageWithImage(c.Colour ? SolidRGB(9, 2) : Stripes1Bit(9, 2), p);
    // With one page, object 4 is the content, 5 the page and 6 the image.
    const std::string text = builder.Object(6).Text();
    const auto start = text.find('\n', text.find("/Length")) + 1;
    EXPECT_EQ(text.substr(start, c.Expected.size()), c.Expected) << c.Colour << " code " << c.Code;
    // The parameters are passed by reference and changed in place when a fallback occurs.
    EXPECT_EQ(p.PDF_Compression, c.After);
  }
}

TEST(IKPDFBuilder, JPEGGreyColourSpace) {
  TIKPDFBuilder builder;
  TIOParams p;
  p.PDF_Compression = ioPDF_JPEG;
  p.JPEG_ColorSpace = ioJPEG_GRAYSCALE;
  builder.AddPageWithImage(SolidRGB(9, 2), p);
  // A grey JPEG setting turns an RGB image into a DeviceGray JPEG stream.
  EXPECT_NE(builder.Object(6).Text().find("/Filter /DCTDecode\n/ColorSpace /DeviceGray\n"), std::string::npos);
}

TEST(IKPDFBuilder, ImageDataLivesInANamelessFileUntilTheBuilderGoes) {
  // A private folder that is emptied first, so any leftover entry would show.
  const fs::path folder = fs::path(::testing::TempDir()) / "ikbuilder-cache";
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    TIKPDFBuilder builder(folder.string());
    TIOParams p;
    builder.AddPageWithImage(SolidRGB(5, 5, true), p);
    builder.AddPageWithImage(Stripes1Bit(5, 5), p);
    // Mask, image and image share one file that no interruption can leave behind.
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(test::NamelessFilesIn(folder), 1);
    Save(builder);
  }
  // Destroying the builder removes the nameless file, and nothing named was ever created.
  EXPECT_EQ(test::NamelessFilesIn(folder), 0);
  EXPECT_TRUE(fs::is_empty(folder));
  {
    // Also when an image fails half-way through.
    TIKPDFBuilder builder(folder.string());
    TIOParams p;
    builder.AddPageWithImage(SolidRGB(5, 5), p);
    TIKImage broken = SolidRGB(5, 5);
    // Pixel data shorter than the image's size must be refused, and the builder's file must still
    // go away.
    broken.Pixels.resize(3);
    EXPECT_THROW(builder.AddPageWithImage(broken, p), std::invalid_argument);
  }
  EXPECT_EQ(test::NamelessFilesIn(folder), 0);
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace rastelle
