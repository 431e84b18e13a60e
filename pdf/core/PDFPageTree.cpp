/*
 * Builds an ordered list of page dictionaries from a document's page tree the first time a page or
 * count is asked for, and keeps one page selected so callers can query its size and resources.
 * WalkTree runs an iterative depth-first pass over an explicit stack of Kids positions. As it
 * reads, it also edits the document: broken references become generated blank pages, and a lone
 * Kids reference becomes an array. GetPage records the node that listed the page in FParentNode,
 * which Resources falls back to. MeasurePage caches the selected page's size until SetPage clears
 * GotPageSize.
 */
#include "pdf/core/PDFPageTree.h"

#include <cmath>
#include <unordered_set>

#include "pdf/core/PDFDocument.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// A Type of Pages, or no Type plus a Kids key, makes an intermediate node; a dictionary typed Page
// that has Kids is still a leaf.
bool IsPagesNode(const TPDFDictionary* D) {
  const std::string type = D->DictType();
  return type == "Pages" || (type.empty() && D->FindIndexByKeyName("Kids") >= 0);
}

// Items that are not numbers read as 0.
double ItemNumber(TPDFArray* A, std::int64_t I) {
  auto* n = PDFAs<TPDFNumeric>(A->Items(I));
  return n ? n->AsDouble() : 0;
}

}  // namespace

TPDFPageTree::TPDFPageTree(TPDFDocument& Document, TPDFDictionary* Root) : FDocument(&Document), FPagesDict(Root) {
  // SetPage calls PageCount, so the whole tree is walked here. With no pages, FPage stays 0 and no
  // page is selected.
  if (FPagesDict) SetPage(1);
}

std::int32_t TPDFPageTree::PageCount() {
  WalkTree();
  return static_cast<std::int32_t>(FPages.size());
}

TPDFDictionary* TPDFPageTree::GetPage(std::int32_t PageNum) {
  WalkTree();
  if (PageNum < 1 || static_cast<std::size_t>(PageNum) > FPages.size()) return nullptr;
  const TPageEntry& entry = FPages[static_cast<std::size_t>(PageNum - 1)];
  // Any GetPage call, not only SetPage, changes the node that Resources falls back to.
  FParentNode = entry.Parent;
  return entry.Page;
}

void TPDFPageTree::WalkTree() {
  if (FWalked) return;
  FWalked = true;
  if (!FPagesDict) return;
  struct TLevel {
    TPDFDictionary* Node;
    TPDFArray* Kids;
    std::size_t Next;
  };
  std::vector<TLevel> path;
  // The root is marked as expanded up front, so a Kids entry pointing back at it is not walked
  // again.
  std::unordered_set<TPDFDictionary*> expanded{FPagesDict};
  auto enter = [&](TPDFDictionary* Node) {
    if (TPDFArray* kids = KidsOf(Node)) path.push_back({Node, kids, 0});
  };
  enter(FPagesDict);
  while (!path.empty()) {
    // level refers into path, and enter's push_back can move it, so every branch that calls enter
    // ends at once with continue.
    TLevel& level = path.back();
    if (level.Next >= level.Kids->Count()) {
      path.pop_back();
      continue;
    }
    // Next is advanced first, so this level resumes after this kid once the subtree pushed below
    // it is popped.
    const auto i = static_cast<std::int64_t>(level.Next++);
    auto* ref = PDFAs<TPDFIndRef>(level.Kids->Items(i));
    // Only indirect references are followed; direct dictionaries in Kids are skipped.
    if (!ref) continue;
    TPDFDictionary* node = level.Node;
    auto* d = PDFAs<TPDFDictionary>(ref->Obj());
    if (!d) {
      // A broken reference becomes a blank Letter page, so the rest of the tree counts.
      d = BlankPage(node);
      // If MakeIndirect fails, the blank page is still listed, but Kids keeps the broken
      // reference.
      if (TPDFIndRef* blank = FDocument->Structure().MakeIndirect(d)) level.Kids->Replace(i, blank);
    }
    if (IsPagesNode(d)) {
      // A Pages node past the depth limit or seen before adds no pages. If B is listed twice, its
      // pages are counted once.
      if (path.size() < static_cast<std::size_t>(limits::kMaxPageTreeDepth) && expanded.insert(d).second) enter(d);
      continue;
    }
    // Any other dictionary a Kids entry names is a page, whatever its Type says: damaged
    // files lose the Type, and a page without content still counts as a blank page.
    FPages.push_back({d, node});
  }
}

TPDFArray* TPDFPageTree::KidsOf(TPDFDictionary* Node) {
  if (auto* kids = Node->ValueAs<TPDFArray>("Kids")) return kids;
  // Kids written as one reference rather than an array of one.
  auto* lone = PDFAs<TPDFIndRef>(Node->FindValueByKeyName("Kids"));
  if (!lone || !PDFAs<TPDFDictionary>(lone->Obj())) return nullptr;
  TPDFArray* kids = FDocument->Structure().NewArray({lone});
  // The array is stored in the node so WalkTree can replace broken entries in it.
  Node->Add("Kids", kids);
  return kids;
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
  // Constructed with a one-page tree, SetPage(5) keeps page 1.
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
  // The depth cap also ends a Parent chain that loops.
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
    // A MediaBox of [10 20 622 812] gives 612 by 792; fabs keeps reversed corners positive.
    FPageWidth = std::fabs(ItemNumber(box, 2) - ItemNumber(box, 0));
    FPageHeight = std::fabs(ItemNumber(box, 3) - ItemNumber(box, 1));
  } else {
    double w = DefaultPageWidth, h = DefaultPageHeight;
    if (auto* rootBox = FPagesDict ? FPagesDict->ValueAs<TPDFArray>("MediaBox") : nullptr) {
      w = std::fabs(ItemNumber(rootBox, 2) - ItemNumber(rootBox, 0));
      h = std::fabs(ItemNumber(rootBox, 3) - ItemNumber(rootBox, 1));
    }
    const double written[4] = {0, 0, w, h};
    // The fallback size is written into the page, so later readers of MediaBox see the same size.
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
  // The fallback applies only when the key is absent, and only to the listing node, not to further
  // ancestors.
  if (FPageDict->FindIndexByKeyName("Resources") < 0 && FParentNode)
    if (auto* r = FParentNode->ValueAs<TPDFDictionary>("Resources")) return r;
  TPDFDictionary* fresh = FDocument->Structure().NewDictionary();
  FPageDict->Add("Resources", fresh);
  return fresh;
}

}  // namespace rastelle
