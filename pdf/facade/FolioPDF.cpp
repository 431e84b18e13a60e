/*
 * Keeps the loaded documents and answers every call in integers, acting on whichever document is
 * selected. Each load parses a source string into a new TPDFDocument, stores it in FDocs, gives it
 * an integer handle through FIntCasts and selects it. Page, query and render calls then act on
 * FSelDoc. The constructor loads a generated one-page PDF through the same path, so a document is
 * held from the start. Rendering goes through the private Render, which clamps the page and builds
 * a request from the stored scale, crop type, JPEG quality and the document's font cache; the file
 * and stream wrappers clear the last-render state first and restore the selected page afterwards.
 */
#include "pdf/facade/FolioPDF.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFCollectionTextFont.h"
#include "pdf/render/PDFOptionalContent.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/RenderDriver.h"
#include "platform/Crypto.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

constexpr const char* kBanner = "Rastelle PDF Engine 1.0";

// Formats Now as a PDF date in local time followed by the UTC offset as +HH'mm'; a zone 19800
// seconds east gives 330 minutes and the suffix +05'30'. The sign is taken before the absolute
// value, so zones west of UTC print with '-'.
std::string PDFDateNow(std::time_t Now) {
  std::tm local{};
  localtime_r(&Now, &local);
  // tm_gmtoff is in seconds, so dividing by 60 gives minutes; the modulo keeps the value within
  // one day's minutes.
  int offset = static_cast<int>(local.tm_gmtoff / 60) % (24 * 60);
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[64];
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                offset / 60, offset % 60);
  return text;
}

// Two hex digits per digest byte, high nibble first, so a 16-byte MD5 digest yields 32 characters.
std::string HexOf(const TMD5Digest& D) {
  std::string s;
  for (auto b : D) {
    s += PDFHexDigit(b >> 4);
    s += PDFHexDigit(b);
  }
  return s;
}

// Appends "N 0 obj ... endobj" and remembers where it starts for the xref table.
void AddObject(std::string& Pdf, std::vector<std::size_t>& Offsets, const std::string& Body) {
  // The offset is taken before appending, so it points at the "N 0 obj" line; the object number is
  // the count after push_back, so objects are numbered from 1 in the order their xref rows are
  // written.
  Offsets.push_back(Pdf.size());
  Pdf += std::to_string(Offsets.size()) + " 0 obj\n" + Body + "\nendobj\n";
}

}  // namespace

TFolioPDF::TFolioPDF() {
  // The blank document goes through the same loader as every file, so it answers
  // exactly like a loaded one-page document.
  LoadFromString(BlankDocumentSource(), "");
  // Clears whatever code the blank load left, so a newly built object reports no error.
  FLastErrorCode = 0;
}

TFolioPDF::~TFolioPDF() = default;

// Builds a four-object PDF 1.4 file by hand: catalog, page tree, one page of 612 by 792 points,
// and an info dictionary with the current date. The ID is the MD5 of the local time to the second
// and fills both ID entries, so two blanks made in the same second get the same ID.
std::string TFolioPDF::BlankDocumentSource() const {
  const std::time_t now = std::time(nullptr);
  const std::string date = PDFDateNow(now);
  char stamp[64];
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const std::string id = HexOf(MD5(stamp));

  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  AddObject(pdf, offsets, "<< /Type /Catalog /Pages 2 0 R >>");
  AddObject(pdf, offsets, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  AddObject(pdf, offsets,
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [0 0 612 792] "
            "/Resources << /ProcSet [/PDF /Text /ImageB /ImageC /ImageI] >> >>");
  AddObject(pdf, offsets,
            std::string("<< /Producer (") + kBanner + ") /Creator (" + kBanner + ") /CreationDate (" +
                date + ") /ModDate (" + date + ") >>");
  // startxref at the end must name the byte position of the "xref" keyword, taken here before it
  // is appended.
  const std::size_t xref = pdf.size();
  // Object 0 heads the table as the free entry with generation 65535, so the subsection starts at
  // 0 and counts one more entry than there are objects.
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[24];
    // Each row is exactly 20 bytes: a ten-digit offset, space, five-digit generation, space, 'n',
    // space and newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 4 0 R /ID [<" +
         id + "> <" + id + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Returns what LoadFromString returns; only a successful load records FileName on the new selected
// document.
int TFolioPDF::LoadFromFile(const std::string& FileName, const std::string& Password) {
  FLastErrorCode = 0;
  if (!FileExists(FileName)) {
    FLastErrorCode = kErrFileNotLoadable;
    return 0;
  }
  auto source = ReadWholeFile(FileName);
  if (!source) return 0;  // an unreadable file leaves the code at 0
  const int result = LoadFromString(std::move(*source), Password);
  // A result of 1 comes from selecting the document just loaded, so FSelDoc is that document here.
  if (result == 1) FSelDoc->SourceFileName = FileName;
  return result;
}

int TFolioPDF::LoadFromStream(std::istream& InStream, const std::string& Password) {
  // Reads the stream to its end into one string; the loader then judges whatever bytes arrived.
  std::string source((std::istreambuf_iterator<char>(InStream)), std::istreambuf_iterator<char>());
  return LoadFromString(std::move(source), Password);
}

// Any exception from the parser counts as lrError. On failure the new document is dropped and the
// previous selection stays; on success it is kept and selected, and selecting it returns 1.
int TFolioPDF::LoadFromString(std::string Source, const std::string& Password) {
  FLastErrorCode = 0;
  FLastLoadEncryptionUnsupported = false;
  auto doc = std::make_unique<TPDFDocument>();
  doc->SetDecodeMode(FDefaultDecodeMode);
  TFPLLoadResult result = lrError;
  try {
    result = doc->LoadFromString(std::move(Source), Password);
  } catch (...) {
    result = lrError;
  }
  // Only a wrong password records whether the encryption method itself is unsupported; every other
  // failure becomes kErrFileNotLoadable.
  if (result == lrWrongPassword) {
    FLastErrorCode = kErrPassword;
    FLastLoadEncryptionUnsupported = doc->EncryptionUnsupported();
    return 0;
  }
  if (result != lrOkay) {
    FLastErrorCode = kErrFileNotLoadable;
    return 0;
  }
  FDocs.push_back(std::move(doc));
  return SelectDocument(HandleOf(FDocs.back().get()));
}

// A linear search gives a document the same handle on every call; an unseen pointer is appended
// and takes the next index, so the third document seen gets 0x58000000 + 2. Nothing here removes
// entries, so indexes stay fixed.
int TFolioPDF::HandleOf(const TPDFDocument* Doc) {
  if (!Doc) return 0;
  for (std::size_t i = 0; i < FIntCasts.size(); ++i)
    if (FIntCasts[i] == Doc) return static_cast<int>(kHandleBase + i);
  FIntCasts.push_back(Doc);
  return static_cast<int>(kHandleBase + FIntCasts.size() - 1);
}

// Checks the base bits and masks out the index, then confirms the pointer at that index is still
// owned by FDocs, so a handle whose document is no longer held resolves to null.
TPDFDocument* TFolioPDF::ResolveDocument(int Handle) const {
  const auto h = static_cast<std::uint32_t>(Handle);
  if ((h & kHandleBase) != kHandleBase) return nullptr;
  const std::uint32_t index = h & kHandleIndexMask;
  if (index >= FIntCasts.size()) return nullptr;
  for (const auto& doc : FDocs)
    if (doc.get() == FIntCasts[index]) return doc.get();
  return nullptr;  // not a document, or no longer held
}

void TFolioPDF::Select(TPDFDocument* Doc) { FSelDoc = Doc; }

int TFolioPDF::SelectDocument(int DocumentID) {
  TPDFDocument* doc = ResolveDocument(DocumentID);
  if (!doc) return 0;
  Select(doc);
  return 1;
}

int TFolioPDF::SelectedDocument() { return HandleOf(FSelDoc); }

int TFolioPDF::PageCount() { return FSelDoc ? FSelDoc->PageCount() : 0; }

double TFolioPDF::PageWidth() { return FSelDoc ? FSelDoc->PageTree().PageWidth() : 0; }

double TFolioPDF::PageHeight() { return FSelDoc ? FSelDoc->PageTree().PageHeight() : 0; }

// The page tree decides which numbers it accepts; success is judged by reading the current page
// back, so a number it refuses returns 0.
int TFolioPDF::SelectPage(int PageNumber) {
  if (!FSelDoc) return 0;
  FSelDoc->PageTree().SetPage(PageNumber);
  return FSelDoc->PageTree().Page() == PageNumber ? 1 : 0;
}

// An exception while fetching the page or its boxes reports false, as a missing page does.
bool TFolioPDF::PageRenderSize(int Page, double& Width, double& Height) {
  if (!FSelDoc || Page < 1 || Page > PageCount()) return false;
  try {
    TPDFDictionary* page = FSelDoc->PageTree().GetPage(Page);
    const TPDFBox box = TPDFRenderer::VisibleBox(page, FRenderCropType);
    // The renderer draws a box of no width or height one point wide.
    Width = std::max(box.Right - box.Left, 1.0);
    Height = std::max(box.Top - box.Bottom, 1.0);
    const int rotation = TPDFRenderer::NormalizedRotation(page);
    // A quarter turn swaps the sides: a 612 by 792 page rotated 90 reports 792 by 612.
    if (rotation == 90 || rotation == 270) std::swap(Width, Height);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Inverts pixels = points * dpi * scale / 72 for the longer side; 1584 pixels on a 792-point side
// at scale 1 gives 144 dpi. A scale that is not positive (NaN included), a pixel count below 1 or
// a missing page gives 0.
double TFolioPDF::ResolutionForLongerSide(int Page, int Pixels) {
  double width = 0, height = 0;
  if (Pixels < 1 || !(FRenderScale > 0) || !PageRenderSize(Page, width, height)) return 0;
  const double longer = std::max(width, height);
  double dpi = Pixels * 72.0 / longer / FRenderScale;
  // The quotient can land a hair above the exact value, which the renderer rounds up to
  // one pixel more.
  while (dpi > 0 && TPDFRenderer::PixelsFor(longer, dpi * FRenderScale) > Pixels) dpi = std::nextafter(dpi, 0.0);
  return dpi;
}

int TFolioPDF::SelectedPage() { return FSelDoc ? FSelDoc->PageTree().Page() : 0; }

int TFolioPDF::LastErrorCode() {
  const int code = FLastErrorCode;
  FLastErrorCode = 0;
  return code;
}

int TFolioPDF::GetDocumentRepaired() { return FSelDoc && FSelDoc->Repaired() ? 1 : 0; }

TPDFWarnings TFolioPDF::GetDocumentWarnings() const { return FSelDoc ? FSelDoc->Warnings() : TPDFWarnings(); }

std::string TFolioPDF::GetDocumentVersion() { return FSelDoc ? FSelDoc->Version() : std::string(); }

int TFolioPDF::GetDocumentEncrypted() { return FSelDoc && FSelDoc->WasEncrypted() ? 1 : 0; }

bool TFolioPDF::GetObjectText(int ObjNum, bool Decoded, std::string& Out) {
  if (!FSelDoc) return false;
  try {
    return FSelDoc->GetObjectText(ObjNum, Decoded, Out);
  } catch (...) {
    return false;
  }
}

// Stored unchecked; Render multiplies DPI by it, and ResolutionForLongerSide returns 0 while it is
// not positive.
int TFolioPDF::SetRenderScale(double NewScale) {
  FRenderScale = NewScale;
  return 1;
}

// Accepts crop types 1 to 5; anything else keeps the current type and returns 0.
int TFolioPDF::SetRenderCropType(int NewCropType) {
  if (NewCropType < 1 || NewCropType > 5) return 0;
  FRenderCropType = NewCropType;
  return 1;
}

int TFolioPDF::SetJPEGQuality(int Quality) {
  // Clamped rather than rejected: 0 becomes 1 and 150 becomes 100.
  FJPEGQuality = Quality < 1 ? 1 : (Quality > 100 ? 100 : Quality);
  return 1;
}

// Dereferences FSelDoc, which both callers check first.
int TFolioPDF::Render(double DPI, int Page, TRenderOption Options, std::string& Out) {
  const int count = PageCount();
  // Numbers below 1 render the first page and numbers past the end render the last page.
  if (Page <= 0) Page = 1;
  if (Page > count) Page = count;
  TRenderRequest request;
  request.PageNum = Page;
  request.Options = Options;
  request.JPEGQuality = FJPEGQuality;
  try {
    request.Render = {.Destination = rdBitmap,  // the driver's choice by Options
                      .DPI = DPI * FRenderScale,
                      .CropType = FRenderCropType,
                      .Drawing = FGDIPlusSettings,
                      .OCGStates = DefaultOCGStates(*FSelDoc)};
    // One font cache per document pointer, created on the first render and reused by later renders
    // of the same document.
    auto& fonts = FFonts[FSelDoc];
    if (!fonts) fonts = std::make_shared<TPDFDocumentFonts>();
    request.Fonts = fonts;
    return rastelle::RenderPageToStream(*FSelDoc, request, FLastRenderError, Out, &FLastRenderWarnings) ? 1 : 0;
  } catch (const EMemoryTakenByOthers& e) {
    FLastRenderError = e.what();
    FLastRenderLackedSharedMemory = true;
    return 0;
  } catch (const std::bad_alloc&) {
    FLastRenderError = "Not enough memory to render the page";
    return 0;
  } catch (const std::exception& e) {
    // Whatever ended the page (its budget passed, a broken drawing) is the reason now,
    // not an earlier warning.
    FLastRenderError = e.what();
    return 0;
  }
}

// Returns 1 on success, 0 when there is no document or the render failed, and 2 when the file
// could not be opened or written, with the write error's text in LastRenderError.
int TFolioPDF::RenderPageToFile(double DPI, int Page, TRenderOption Options, const std::string& FileName) {
  FLastRenderError.clear();
  FLastRenderWarnings.Clear();
  FLastRenderLackedSharedMemory = false;
  if (!FSelDoc) return 0;
  const int selected = FSelDoc->PageTree().Page();
  try {
    // Opened first so an unwritable folder fails before the render; the name gets the
    // picture only once it is complete, and a failed render leaves no file at all.
    TAtomicFile file(FileName);
    std::string bytes;
    const int result = Render(DPI, Page, Options, bytes);
    // The page that was selected before the call is put back whether or not the render succeeded.
    FSelDoc->PageTree().SetPage(selected);
    if (result != 1) return result;
    file.Write(bytes);
    file.Commit();
    return result;
  } catch (const EFileWriteError& e) {
    FSelDoc->PageTree().SetPage(selected);
    FLastRenderError = e.what();
    return 2;
  }
}

// Writes whatever bytes Render produced, even none after a failure, then restores the selected
// page; a stream left in a failed state turns the result into 0.
int TFolioPDF::RenderPageToStream(double DPI, int Page, TRenderOption Options, std::ostream& Target) {
  FLastRenderError.clear();
  FLastRenderWarnings.Clear();
  FLastRenderLackedSharedMemory = false;
  if (!FSelDoc) return 0;
  const int selected = FSelDoc->PageTree().Page();
  std::string bytes;
  const int result = Render(DPI, Page, Options, bytes);
  Target.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FSelDoc->PageTree().SetPage(selected);
  return Target ? result : 0;
}

}  // namespace rastelle
