#pragma once
// TPDFPageTree: pages of a document by 1-based number. The tree is walked once, in
// order, when first asked: the Count entries are not trusted (a file can claim billions
// of pages), and a node reached a second time (a cycle, or a subtree listed twice) is not
// expanded again, so the walk costs no more than the Kids arrays the file holds.
// One page is always selected when there is a tree.
#include <cstdint>
#include <string_view>
#include <vector>

namespace rastelle {

class TPDFDocument;
class TPDFDictionary;
class TPDFObject;
class TPDFArray;

// Key looked up in Node and then up its Parent chain (references followed), as page
// attributes are inherited.
TPDFObject* InheritedPageValue(TPDFDictionary* Node, std::string_view Key);

class TPDFPageTree {
 public:
  // Root is the Pages dictionary, or nullptr for an empty tree. Selects page 1.
  TPDFPageTree(TPDFDocument& Document, TPDFDictionary* Root);

  std::int32_t PageCount();
  // The page dictionary of page PageNum, or nullptr.
  TPDFDictionary* GetPage(std::int32_t PageNum);

  std::int32_t Page() const { return FPage; }
  // Selects a page; a number out of range keeps the current page.
  void SetPage(std::int32_t PageNum);
  TPDFDictionary* ThisPage() const { return FPageDict; }

  // MediaBox size of the selected page in points, inherited, rotation not applied.
  double PageWidth();
  double PageHeight();
  double UserUnit() const;
  // The selected page's resources (the page's own, else the node it was found in), made
  // and stored when missing; nullptr without a selected page.
  TPDFDictionary* Resources();

  TPDFObject* InheritedValue(TPDFDictionary* Node, std::string_view Key) const;

  double DefaultPageWidth = 612;
  double DefaultPageHeight = 792;

 private:
  void WalkTree();
  TPDFArray* KidsOf(TPDFDictionary* Node);
  TPDFDictionary* BlankPage(TPDFDictionary* Parent);
  void MeasurePage();

  TPDFDocument* FDocument;
  TPDFDictionary* FPagesDict;
  std::int32_t FPage = 0;
  TPDFDictionary* FParentNode = nullptr;
  TPDFDictionary* FPageDict = nullptr;
  struct TPageEntry {
    TPDFDictionary* Page;
    TPDFDictionary* Parent;  // the node whose Kids list the page
  };
  std::vector<TPageEntry> FPages;
  bool FWalked = false;
  double FPageWidth = 0, FPageHeight = 0;
  bool GotPageSize = false;
};

}  // namespace rastelle
