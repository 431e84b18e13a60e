/*
 * Builds an image-only PDF in which every object goes through Register, which numbers it by its
 * position, so the write order and the cross-reference table match. The constructor creates the
 * catalog, one resource dictionary shared by all pages, and the info dictionary. AddPage adds a
 * page with its content stream and makes it current. AddImage needs a page first; it encodes the
 * image (with a soft mask when it has alpha) as an XObject, moves its data to the temp-folder
 * cache and appends drawing operators to the current page. SaveToStream, allowed once, adds the
 * page tree and writes the header, objects, cross-reference table and trailer.
 */
#include "imagepdf/IKPDFBuilder.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "imagepdf/IKCCITTEncoder.h"
#include "imagepdf/IKJPEGEncoder.h"
#include "imagepdf/IKLZWEncoder.h"
#include "imagepdf/IKRunLengthEncoder.h"
#include "pdf/core/PDFChars.h"
#include "platform/Files.h"

namespace rastelle {

namespace {

// Trunc(N × S) of the exact product, not of the product rounded to a double: 1000 × the
// double nearest 0.595 lies just below 595 although the rounded product is 595.0.
double TruncExact(int N, double S) {
  const double p = N * S;
  const double t = std::trunc(p);
  if (t != p) return t;
  // fma yields the rounding error of the product exactly, so when p is a whole number its sign
  // shows which side of p the true product lies on.
  const double rest = std::fma(static_cast<double>(N), S, -p);
  if (p > 0 && rest < 0) return t - 1;
  if (p < 0 && rest > 0) return t + 1;
  return t;
}

std::string TwoDigits(int Value) {
  std::string s = IKFormatInt(Value);
  return s.size() < 2 ? "0" + s : s;
}

std::string RandomId() {
  std::random_device rd;
  std::string id;
  for (int i = 0; i < 4; ++i) {  // 128 bits, like a GUID
    std::uint32_t word = rd();
    for (int j = 0; j < 4; ++j, word >>= 8) {
      id += PDFLowerHexDigit(word >> 4);
      id += PDFLowerHexDigit(word);
    }
  }
  return id;
}

// K -1 selects pure two-dimensional Group 4 and K 1 the mixed Group 3 coding; BlackIs1 true gives
// back the encoder's input bits, so DeviceGray sees the image's 1 = white bits as they are.
std::unique_ptr<TIKPDFObject> CCITTParams(int K, int Width, int Height) {
  auto parms = std::make_unique<TIKPDFDictionaryObject>();
  parms->Set("K", IKInt(K));
  parms->Set("BlackIs1", IKBool(true));
  parms->Set("Columns", IKInt(Width));
  parms->Set("Rows", IKInt(Height));
  parms->Set("EndOfLine", IKBool(false));
  parms->Set("Uncompressed", IKBool(true));
  parms->Set("EncodedByteAlign", IKBool(false));
  parms->Set("EndOfBlock", IKBool(false));
  return parms;
}

// All rows in one span, RowBytes each, one after another, which is how the encoders take them.
std::span<const std::uint8_t> AllRows(const TIKImage& Image) { return Image.Pixels; }

}  // namespace

// The scale is the smaller of the two area ratios, so the image fits both ways. Example: 800 × 600
// into 400 × 400 gives 0.5 against 0.667, hence 400 × 300; each side is at least 1.
TIKPageSize IKPlacedSize(int Width, int Height, double AreaWidth, double AreaHeight) {
  const double byHeight = AreaHeight / Height;
  const double byWidth = AreaWidth / Width;
  const double s = byHeight <= byWidth ? byHeight : byWidth;
  return {std::max(1.0, TruncExact(Width, s)), std::max(1.0, TruncExact(Height, s))};
}

TIKPDFBuilder::TIKPDFBuilder(std::string TempFolder)
    : FTempFolder(TempFolder.empty() ? TempPath() : std::move(TempFolder)) {
  // Registration order fixes the numbers: catalog 1, resources 2, info 3.
  auto catalog = std::make_unique<TIKPDFDictionaryObject>();
  catalog->Set("Type", IKName("Catalog"));
  FCatalog = &Register(std::move(catalog));

  auto resources = std::make_unique<TIKPDFDictionaryObject>();
  auto procSet = std::make_unique<TIKPDFArrayObject>();
  procSet->Add(IKName("PDF"));
  procSet->Add(IKName("ImageB"));
  resources->Set("ProcSet", std::move(procSet));
  resources->Set("XObject", std::make_unique<TIKPDFDictionaryObject>());
  resources->Set("Font", std::make_unique<TIKPDFDictionaryObject>());
  resources->Set("ExtGState", std::make_unique<TIKPDFDictionaryObject>());
  FResources = &Register(std::move(resources));

  FInfo = &Register(std::make_unique<TIKPDFDictionaryObject>());
}

TIKPDFBuilder::~TIKPDFBuilder() = default;

template <class T>
T& TIKPDFBuilder::Register(std::unique_ptr<T> Object) {
  T& ref = *Object;
  FObjects.push_back(std::move(Object));
  // Numbers start at 1 and equal the object's position in FObjects, the order in which
  // SaveToStream writes and lists them.
  ref.SetNumber(static_cast<int>(FObjects.size()));
  return ref;
}

void TIKPDFBuilder::AddPage(double Width, double Height) {
  auto content = std::make_unique<TIKPDFStreamObject>();
  content->Dictionary().Set("Length", IKInt(0));
  TIKPDFStreamObject& contentRef = Register(std::move(content));

  auto page = std::make_unique<TIKPDFDictionaryObject>();
  page->Set("Type", IKName("Page"));
  page->Set("Resources", IKRef(*FResources));
  auto box = std::make_unique<TIKPDFArrayObject>();
  box->Add(IKInt(0));
  box->Add(IKInt(0));
  // The MediaBox holds whole points; the unrounded size is kept in FPageSizes for placing images.
  box->Add(IKInt(std::llround(Width)));
  box->Add(IKInt(std::llround(Height)));
  page->Set("MediaBox", std::move(box));
  page->Set("Contents", IKRef(contentRef));
  FPages.push_back(&Register(std::move(page)));
  FContents.push_back(&contentRef);
  FPageSizes.push_back({Width, Height});
  // Images always go on the most recently added page.
  FCurrentPage = static_cast<int>(FPages.size()) - 1;
}

void TIKPDFBuilder::AddPageWithImage(const TIKImage& Image, TIOParams& Params) {
  const double margin = Params.PDF_Margin;
  double paperW = Params.PDF_PaperWidth;
  double paperH = Params.PDF_PaperHeight;
  // Without a paper size, the page is the image in points plus a margin on each side.
  if (paperW < 1 || paperH < 1) {
    paperW = Image.Width + 2 * margin;
    paperH = Image.Height + 2 * margin;
  }
  const TIKPageSize placed = IKPlacedSize(Image.Width, Image.Height, paperW - 2 * margin, paperH - 2 * margin);
  AddPage(paperW, paperH);
  // The image sits at the top-left margin, scaled to fit, not centred.
  AddImage(Image, Params, margin, margin, placed.Width, placed.Height);
}

std::string TIKPDFBuilder::UseOpacity(double Opacity) {
  // Opacity maps to 0 … 255 by truncation: 0.5 gives 127 and the name GSF127. One ExtGState is
  // made per step, holding the Opacity of its first caller.
  const int n = std::clamp(static_cast<int>(std::trunc(std::clamp(Opacity, -1.0, 2.0) * 255)), 0, 255);
  std::string name = "GSF" + IKFormatInt(n);
  if (!FFillOpacities[static_cast<std::size_t>(n)]) {
    FFillOpacities[static_cast<std::size_t>(n)] = true;
    auto state = std::make_unique<TIKPDFDictionaryObject>();
    state->Set("ca", IKReal(Opacity));
    static_cast<TIKPDFDictionaryObject*>(FResources->Get("ExtGState"))->Set(name, std::move(state));
  }
  return name;
}

TIKPDFStreamObject& TIKPDFBuilder::AddSoftMask(const TIKImage& Image) {
  auto mask = std::make_unique<TIKPDFStreamObject>();
  TIKPDFDictionaryObject& d = mask->Dictionary();
  d.Set("Length", IKInt(0));
  d.Set("Type", IKName("XObject"));
  d.Set("Subtype", IKName("Image"));
  d.Set("ColorSpace", IKName("DeviceGray"));
  d.Set("BitsPerComponent", IKInt(8));
  d.Set("Width", IKInt(Image.Width));
  d.Set("Height", IKInt(Image.Height));
  // The alpha plane, one byte per pixel, is the mask's unfiltered data.
  mask->Data().assign(Image.Alpha.begin(), Image.Alpha.end());
  TIKPDFStreamObject& ref = Register(std::move(mask));
  // Masks take a place in FImages too, which shifts the image names AddImage derives from its
  // size.
  FImages.push_back(&ref);
  return ref;
}

TIKPDFStreamObject& TIKPDFBuilder::AddImageStream(const TIKImage& Image, TIOParams& Params) {
  // The mask is registered first, so it gets the lower object number.
  TIKPDFStreamObject* softMask = Image.HasAlpha() ? &AddSoftMask(Image) : nullptr;
  auto stream = std::make_unique<TIKPDFStreamObject>();
  TIKPDFDictionaryObject& d = stream->Dictionary();
  d.Set("Type", IKName("XObject"));
  d.Set("Subtype", IKName("Image"));
  d.Set("Length", IKInt(0));
  std::string& data = stream->Data();
  if (Image.Format == ikRGB24) {
    const char* colorSpace = "DeviceRGB";
    switch (Params.PDF_Compression) {
      case ioPDF_LZW:
        data = LZWEncode(AllRows(Image));
        d.Set("Filter", IKName("LZWDecode"));
        break;
      case ioPDF_JPEG:
        data = JPEGEncode(Image, Params);
        d.Set("Filter", IKName("DCTDecode"));
        if (Params.JPEG_ColorSpace == ioJPEG_GRAYSCALE) colorSpace = "DeviceGray";
        break;
      default:  // run length and fax codes do not apply to colour: stored as is
        data.assign(Image.Pixels.begin(), Image.Pixels.end());
    }
    d.Set("ColorSpace", IKName(colorSpace));
    d.Set("BitsPerComponent", IKInt(8));
  } else {
    // JPEG cannot hold 1-bit data; the substitution is made in the caller's Params and stays for
    // later calls.
    if (Params.PDF_Compression == ioPDF_JPEG) Params.PDF_Compression = ioPDF_G3FAX2D;
    switch (Params.PDF_Compression) {
      case ioPDF_RLE: {
        data = RunLengthEncode(AllRows(Image));
        auto filters = std::make_unique<TIKPDFArrayObject>();
        filters->Add(IKName("RunLengthDecode"));
        d.Set("Filter", std::move(filters));
        break;
      }
      case ioPDF_G4FAX:
      case ioPDF_G3FAX2D: {
        const bool g4 = Params.PDF_Compression == ioPDF_G4FAX;
        data = g4 ? CCITTG4Encode(AllRows(Image), Image.Width, Image.Height)
                  : CCITTG3TwoDEncode(AllRows(Image), Image.Width, Image.Height);
        d.Set("Filter", IKName("CCITTFaxDecode"));
        d.Set("DecodeParms", CCITTParams(g4 ? -1 : 1, Image.Width, Image.Height));
        break;
      }
      case ioPDF_LZW:
        data = LZWEncode(AllRows(Image));
        d.Set("Filter", IKName("LZWDecode"));
        break;
      default:
        data.assign(Image.Pixels.begin(), Image.Pixels.end());
    }
    d.Set("ColorSpace", IKName("DeviceGray"));
    d.Set("BitsPerComponent", IKInt(1));
  }
  d.Set("Width", IKInt(Image.Width));
  d.Set("Height", IKInt(Image.Height));
  if (softMask) d.Set("SMask", IKRef(*softMask));
  TIKPDFStreamObject& ref = Register(std::move(stream));
  FImages.push_back(&ref);
  // Only one image's encoded data is held in memory at a time.
  if (softMask) softMask->FlushToCache(FTempFolder);
  ref.FlushToCache(FTempFolder);
  return ref;
}

void TIKPDFBuilder::AddImage(const TIKImage& Image, TIOParams& Params, double X, double Y, double W, double H,
                             double Opacity, double Rotation) {
  if (FCurrentPage < 0) throw std::logic_error("AddImage needs a page");
  // A Width or Height of zero or less gives 0 pixels and is refused, as is a pixel buffer shorter
  // than Height rows or an alpha plane of the wrong size.
  const std::size_t pixels = static_cast<std::size_t>(std::max(Image.Width, 0)) * std::max(Image.Height, 0);
  if (pixels == 0 || Image.Pixels.size() < Image.RowBytes() * Image.Height ||
      (Image.HasAlpha() && Image.Alpha.size() != pixels))
    throw std::invalid_argument("AddImage needs a complete image");
  // Soft masks go with colour images only.
  const TIKPDFStreamObject& stream = Image.Format == ikBlackWhite1 && Image.HasAlpha()
                                         ? AddImageStream(IKExpandToRGB(Image), Params)
                                         : AddImageStream(Image, Params);
  // The name is the image's index in FImages: a first image with alpha has its mask at 0 and
  // becomes lm1.
  const std::string imageName = "lm" + IKFormatInt(static_cast<std::int64_t>(FImages.size()) - 1);
  static_cast<TIKPDFDictionaryObject*>(FResources->Get("XObject"))->Set(imageName, IKRef(stream));

  const double pageHeight = FPageSizes[static_cast<std::size_t>(FCurrentPage)].Height;
  std::string& content = FContents[static_cast<std::size_t>(FCurrentPage)]->Data();
  // q and Q keep each image's matrices and graphics state from reaching the next.
  content += "\nq";
  // Moves the origin to the centre of the target box, turning Y measured down from the top into
  // PDF's upward axis: a page 842 high with Y 36 and H 297 gives 657.5.
  content += "\n1. 0. 0. 1. " + IKFormatFixed(X + W / 2) + " " + IKFormatFixed((pageHeight - Y) - H / 2) + " cm";
  if (Rotation != 0) {
    // Rotation in degrees turns about the image centre, counter-clockwise in PDF space.
    const double r = Rotation * M_PI / 180;
    content += "\n" + IKFormatFixed(std::cos(r)) + " " + IKFormatFixed(std::sin(r)) + " " +
               IKFormatFixed(-std::sin(r)) + " " + IKFormatFixed(std::cos(r)) + " 0 0 cm";
  }
  content += "\n" + IKFormatFixed(W) + " 0. 0. " + IKFormatFixed(H) + " 0. 0. cm";
  // The unit square the image fills is shifted by half so that it is centred on the origin set
  // above.
  content += "\n1. 0. 0. 1. " + IKFormatFixed(-0.5) + " " + IKFormatFixed(-0.5) + " cm";
  content += "\n/" + UseOpacity(Opacity) + " gs";
  content += "\n/" + imageName + " Do";
  content += "\nQ";
}

void TIKPDFBuilder::SaveToStream(TIKPDFOutput& Out, const TIOParams& Params, const std::tm& Now) {
  if (FSaved) throw std::logic_error("the PDF was already written");
  // The flag is set first, so even a failed write cannot be repeated.
  FSaved = true;

  const std::pair<const char*, const std::string*> infoEntries[] = {
      {"Title", &Params.PDF_Title},       {"Author", &Params.PDF_Author},   {"Subject", &Params.PDF_Subject},
      {"Keywords", &Params.PDF_Keywords}, {"Creator", &Params.PDF_Creator}, {"Producer", &Params.PDF_Producer}};
  for (const auto& [key, value] : infoEntries)
    if (!value->empty()) FInfo->Set(key, IKString(*value));
  // PDF date form: D:, the year, then month, day, hour, minute and second as two digits each, with
  // no time zone.
  FInfo->Set("CreationDate", IKString("D:" + IKFormatInt(Now.tm_year + 1900) + TwoDigits(Now.tm_mon + 1) +
                                      TwoDigits(Now.tm_mday) + TwoDigits(Now.tm_hour) + TwoDigits(Now.tm_min) +
                                      TwoDigits(Now.tm_sec)));

  auto pages = std::make_unique<TIKPDFDictionaryObject>();
  pages->Set("Type", IKName("Pages"));
  auto kids = std::make_unique<TIKPDFArrayObject>();
  for (const TIKPDFDictionaryObject* page : FPages) kids->Add(IKRef(*page));
  pages->Set("Kids", std::move(kids));
  pages->Set("Count", IKInt(static_cast<std::int64_t>(FPages.size())));
  // The page tree is registered last, taking the highest number, and each page gets it as Parent.
  const TIKPDFDictionaryObject& pagesRef = Register(std::move(pages));
  for (TIKPDFDictionaryObject* page : FPages) page->Set("Parent", IKRef(pagesRef));
  FCatalog->Set("Pages", IKRef(pagesRef));

  Out.Write("%PDF-1.4\n");
  // A comment of high bytes, the usual sign that the file holds binary data.
  Out.Write("%\xC8\xD2\xF0\xFE\n");
  for (const auto& object : FObjects) {
    // Each object's byte offset is recorded just before it is written, for the cross-reference
    // table.
    object->SetOffset(Out.Position());
    Out.Write(IKFormatInt(object->Number()) + " 0 obj\n");
    object->WriteTo(Out);
    Out.Write("\nendobj\n");
  }

  const std::uint64_t xref = Out.Position();
  // Size counts entry 0, the head of the free list, plus one per object.
  const std::string size = IKFormatInt(static_cast<std::int64_t>(FObjects.size()) + 1);
  Out.Write("xref\n0 " + size + "\n0000000000 65535 f \n");
  for (const auto& object : FObjects) {
    std::string offset = IKFormatInt(static_cast<std::int64_t>(object->Offset()));
    // Entries are 20 bytes: a ten-digit offset (15 becomes 0000000015), then generation 00000 and
    // n.
    if (offset.size() < 10) offset.insert(0, 10 - offset.size(), '0');
    Out.Write(offset + " 00000 n \n");
  }
  // The same random value serves as both ID entries.
  const std::string id = "<" + RandomId() + ">";
  Out.Write("trailer\n<< /Size " + size + "\n/Root " + IKFormatInt(FCatalog->Number()) + " 0 R\n/Info " +
            IKFormatInt(FInfo->Number()) + " 0 R\n/ID [" + id + " " + id + "]\n>>\nstartxref\n" +
            IKFormatInt(static_cast<std::int64_t>(xref)) + "\n%%EOF\n");
}

}  // namespace rastelle
