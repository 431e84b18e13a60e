// Arbitrary bytes as the content of a small page whose resources name forms (one
// drawing itself), colour spaces of every kind, graphics states, optional content,
// a shading and a font; rendered on a 50 × 50 bitmap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFRenderer.h"
#include "tests/support/MiniPDF.h"

namespace {

std::string BuildPDF() {
  // This is form F's own content. It paints F again at half scale and then a red square. Its
  // resources are object 5, which names F, so drawing it reaches F from inside F.
  const std::string loop = "q 0.5 0 0 0.5 5 5 cm /F Do Q 1 0 0 rg 0 0 10 10 re f";
  // Objects are numbered from 1 in list order, and the references rely on that. Object 6 is the
  // optional content group the catalog turns off, 7 the form, 8 the font, and 9 a membership
  // dictionary over group 6.
  std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources 5 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /XObject << /F 7 0 R >> /ExtGState << /G << /LW 3 /CA 0.5 /ca 0.5 /D [[2 1] 0] /BM /Multiply "
      "/Font [8 0 R 12] >> >> /ColorSpace << /S [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
      "/C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>] /N [/DeviceN [/A /B] /DeviceRGB << /FunctionType 4 /Domain [0 1 0 1] "
      "/Range [0 1 0 1 0 1] /Length 15 >>] /I [/Indexed /DeviceRGB 1 <FF000000FF00>] /L [/Lab << /WhitePoint "
      "[0.95 1 1.09] >>] /P [/Pattern /DeviceRGB] >> /Properties << /O 6 0 R /M 9 0 R >> /Shading << /Sh << "
      "/ShadingType 2 >> >> /Pattern << /T << /PatternType 1 >> >> /Font << /F1 8 0 R >> >>",
      "<< /Type /OCG /Name (x) >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 1 1] /Resources 5 0 R /Length " +
          std::to_string(loop.size()) + " >>\nstream\n" + loop + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /OCMD /OCGs [6 0 R] /P /AnyOff >>",
  };
  return rastelle::testing::MiniPDF(bodies, "", "1.5");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 64 * 1024) return 0;
  // The text is built once; each run loads its own document from it before changing the contents.
  static const std::string pdf = BuildPDF();
  rastelle::TPDFDocument doc;
  doc.LoadFromString(pdf, "");
  auto* page = doc.PageTree().GetPage(1);
  if (!page) return 0;
  auto* contents = page->ValueAs<rastelle::TPDFStream>("Contents");
  if (!contents) return 0;
  // Only the page's content stream changes, and the input becomes its data as it is.
  contents->SetStream(std::string(reinterpret_cast<const char*>(Data), Size));
  rastelle::TPDFRenderer renderer(doc);
  // At 36 dpi the 100-point page is 50 pixels square.
  renderer.FSettings.DPI = 36;
  renderer.FPageDict = page;
  // Names object 6, the optional content group, with a false state, which matches the catalog's
  // /OFF entry.
  renderer.FSettings.OCGStates = {{6, 0, false}};
  renderer.Render();
  return 0;
}
