/*
 * Builds a render's starting visibility from the catalog's OCProperties. Each indirect reference
 * in /OCGs becomes one entry, shown or hidden according to the /ON or /OFF list of the default
 * configuration /D.
 */
#include "pdf/render/PDFOptionalContent.h"

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFObject.h"

namespace rastelle {

namespace {

// References match on both object and generation number. A missing list lists nothing.
bool Listed(TPDFArray* List, const TPDFIndRef& Ref) {
  if (!List) return false;
  for (auto* item : List->ItemList())
    if (auto* r = PDFAs<TPDFIndRef>(item); r && r->ObjNum() == Ref.ObjNum() && r->GenNum() == Ref.GenNum()) return true;
  return false;
}

}  // namespace

std::vector<TFPLOCGState> DefaultOCGStates(TPDFDocument& Document) {
  std::vector<TFPLOCGState> states;
  TPDFDictionary* root = Document.RootDict();
  auto* props = root ? root->ValueAs<TPDFDictionary>("OCProperties") : nullptr;
  auto* ocgs = props ? props->ValueAs<TPDFArray>("OCGs") : nullptr;
  if (!ocgs) return states;
  auto* config = props->ValueAs<TPDFDictionary>("D");
  auto* base = config ? config->ValueAs<TPDFName>("BaseState") : nullptr;
  // Any other BaseState, or none, shows every group except those in /OFF.
  const bool allOff = base && base->Value() == "OFF";
  TPDFArray* on = config ? config->ValueAs<TPDFArray>("ON") : nullptr;
  TPDFArray* off = config ? config->ValueAs<TPDFArray>("OFF") : nullptr;
  for (auto* item : ocgs->ItemList()) {
    auto* ref = PDFAs<TPDFIndRef>(item);
    // Entries of /OCGs that are not references get no state.
    if (!ref) continue;
    const bool show = allOff ? Listed(on, *ref) : !Listed(off, *ref);
    states.push_back({ref->ObjNum(), ref->GenNum(), show});
  }
  return states;
}

}  // namespace rastelle
