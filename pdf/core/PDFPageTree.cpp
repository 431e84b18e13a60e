#include "pdf/core/PDFPageTree.h"

#include <cmath>

#include "pdf/core/PDFDocument.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

bool IsPagesNode(const TPDFDictionary* D) {
  const std::string type = D->DictType();
  return type == "Pages" || (type.empty() && D->FindIndexByKeyName("Kids") >= 0);
}

double ItemNumber(TPDFArray* A, std::int64_t I) {
  auto* n = PDFAs<TPDFNumeric>(A->Items(I));
  return n ? n->AsDouble() : 0;
}

}  // namespace

TPDFPageTree::TPDFPageTree(TPDFDocument& Document, TPDFDictionary* Root) : FDocument(&Document), FPagesDict(Root) {
  if (FPagesDict) SetPage(1);
}

std::int32_t TPDFPageTree::PageCount() {
  const std::int32_t count = FPagesDict ? std::max(0, FPagesDict->IntValue("Count")) : 0;
  // Count is untrusted: remember found pages only up to what the file could hold.
  const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(count), FDocument->Source().size() / 8 + 1);
  if (FKnownPages.size() != keep) {
    FKnownPages.resize(keep, nullptr);
    FLookedUp.resize(keep, false);
  }
  return count;
}

TPDFDictionary* TPDFPageTree::GetPage(std::int32_t PageNum) {
  const std::int32_t count = PageCount();
  if (!FPagesDict || PageNum < 1 || PageNum > count) return nullptr;
  const auto slot = static_cast<std::size_t>(PageNum - 1);
  if (slot < FLookedUp.size() && FLookedUp[slot]) return FKnownPages[slot];

  TPDFDictionary* page = nullptr;
  // Fast path: a flat tree whose Kids are exactly the pages.
  if (auto* kids = FPagesDict->ValueAs<TPDFArray>("Kids"); kids && kids->Count() == static_cast<std::size_t>(count)) {
    if (auto* ref = PDFAs<TPDFIndRef>(kids->Items(PageNum - 1))) {
      if (auto* d = PDFAs<TPDFDictionary>(ref->Obj())) {
        const std::string type = d->DictType();
        if (type == "Page" || d->FindIndexByKeyName("Contents") >= 0) {
          page = d;
          FParentNode = FPagesDict;
        }
      }
    }
  }
  if (!page) {
    std::int32_t before = 0;
    page = FindInKids(FPagesDict, PageNum, before, 0);
  }
  if (slot < FKnownPages.size()) {
    FKnownPages[slot] = page;
    FLookedUp[slot] = true;
  }
  return page;
}

TPDFDictionary* TPDFPageTree::FindInKids(TPDFDictionary* Node, std::int32_t PageNum, std::int32_t& Before, int Depth) {
  if (Depth >= limits::kMaxPageTreeDepth) return nullptr;
  auto* kids = Node->ValueAs<TPDFArray>("Kids");
  if (!kids) return nullptr;
  for (std::size_t i = 0; i < kids->Count(); ++i) {
    auto* ref = PDFAs<TPDFIndRef>(kids->Items(static_cast<std::int64_t>(i)));
    if (!ref) continue;
    auto* d = PDFAs<TPDFDictionary>(ref->Obj());
    if (!d) {
      // A broken reference becomes a blank Letter page, so the rest of the tree counts.
      d = BlankPage(Node);
      if (TPDFIndRef* blank = FDocument->Structure().MakeIndirect(d)) kids->Replace(static_cast<std::int64_t>(i), blank);
    }
    if (d == Node) continue;  // a node listing itself
    if (IsPagesNode(d)) {
      auto* count = PDFAs<TPDFNumeric>(d->FindValueByKeyName("Count", true));
      const double c = count ? std::max(0.0, count->AsDouble()) : 0;
      if (Before + c < PageNum) {
        Before += static_cast<std::int32_t>(c);
        continue;
      }
      FParentNode = d;
      return FindInKids(d, PageNum, Before, Depth + 1);
    }
    if (d->DictType() == "Page") {
      if (Before + 1 == PageNum) {
        FParentNode = Node;
        return d;
      }
      ++Before;
    }
  }
  return nullptr;
}

TPDFDictionary* TPDFPageTree::BlankPage(TPDFDictionary* Parent) {
  TPDFStructure& s = FDocument->Structure();
  TPDFDictionary* page = s.NewDictionary();
  page->Add("Type", s.NewCommonName("Page"));
  if (Parent && Parent->IsIndirect()) page->Add("Parent", s.NewIndirectRef(Parent->IndObjNum(), Parent->IndGenNum()));
  page->Add("Resources", s.NewDictionary());
  const double box[4] = {0, 0, 612, 792};
  page->Add("MediaBox", s.NewDoubleArray(box));
  page->Add("CropBox", s.NewDoubleArray(box));
  page->Add("Rotate", s.NewNumeric(0));
  return page;
}

void TPDFPageTree::SetPage(std::int32_t PageNum) {
  GotPageSize = false;
  if (PageNum < 1 || PageNum > PageCount()) PageNum = FPage;
  TPDFDictionary* page = GetPage(PageNum);
  if (!page) {
    FPageDict = nullptr;
    return;
  }
  FPage = PageNum;
  FPageDict = page;
}

TPDFObject* TPDFPageTree::InheritedValue(TPDFDictionary* Node, std::string_view Key) const {
  return InheritedPageValue(Node, Key);
}

TPDFObject* InheritedPageValue(TPDFDictionary* Node, std::string_view Key) {
  for (int depth = 0; Node && depth < limits::kMaxPageTreeDepth; ++depth) {
    if (TPDFObject* v = Node->FindValueByKeyName(Key, true)) return v;
    Node = Node->ValueAs<TPDFDictionary>("Parent");
  }
  return nullptr;
}

void TPDFPageTree::MeasurePage() {
  if (GotPageSize) return;
  FPageWidth = FPageHeight = 0;
  if (!FPageDict) return;
  TPDFArray* box = nullptr;
  TPDFDictionary* node = FPageDict;
  for (int depth = 0; node && !box && depth < limits::kMaxPageTreeDepth; ++depth) {
    box = node->ValueAs<TPDFArray>("MediaBox");
    if (!box) node = node->ValueAs<TPDFDictionary>("Parent");
  }
  if (box) {
    FPageWidth = std::fabs(ItemNumber(box, 2) - ItemNumber(box, 0));
    FPageHeight = std::fabs(ItemNumber(box, 3) - ItemNumber(box, 1));
  } else {
    double w = DefaultPageWidth, h = DefaultPageHeight;
    if (auto* rootBox = FPagesDict ? FPagesDict->ValueAs<TPDFArray>("MediaBox") : nullptr) {
      w = std::fabs(ItemNumber(rootBox, 2) - ItemNumber(rootBox, 0));
      h = std::fabs(ItemNumber(rootBox, 3) - ItemNumber(rootBox, 1));
    }
    const double written[4] = {0, 0, w, h};
    FPageDict->Add("MediaBox", FDocument->Structure().NewDoubleArray(written));
    FPageWidth = w;
    FPageHeight = h;
  }
  GotPageSize = true;
}

double TPDFPageTree::PageWidth() {
  MeasurePage();
  return FPageWidth;
}

double TPDFPageTree::PageHeight() {
  MeasurePage();
  return FPageHeight;
}

double TPDFPageTree::UserUnit() const {
  auto* n = FPageDict ? FPageDict->ValueAs<TPDFNumeric>("UserUnit") : nullptr;
  return n ? n->AsDouble() : 1;
}

TPDFDictionary* TPDFPageTree::Resources() {
  if (!FPageDict) return nullptr;
  if (auto* r = FPageDict->ValueAs<TPDFDictionary>("Resources")) return r;
  if (FPageDict->FindIndexByKeyName("Resources") < 0 && FParentNode)
    if (auto* r = FParentNode->ValueAs<TPDFDictionary>("Resources")) return r;
  TPDFDictionary* fresh = FDocument->Structure().NewDictionary();
  FPageDict->Add("Resources", fresh);
  return fresh;
}

}  // namespace rastelle
