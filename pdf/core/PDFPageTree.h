#pragma once
// TPDFPageTree: pages of a document by 1-based number. Flat trees are indexed directly,
// deeper ones walked skipping whole subtrees by their Count; found pages are remembered.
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
  TPDFDictionary* FindInKids(TPDFDictionary* Node, std::int32_t PageNum, std::int32_t& Before, int Depth);
  TPDFDictionary* BlankPage(TPDFDictionary* Parent);
  void MeasurePage();

  TPDFDocument* FDocument;
  TPDFDictionary* FPagesDict;
  std::int32_t FPage = 0;
  TPDFDictionary* FParentNode = nullptr;
  TPDFDictionary* FPageDict = nullptr;
  std::vector<TPDFDictionary*> FKnownPages;
  std::vector<bool> FLookedUp;  // FKnownPages[i] holds a lookup result, even a nullptr
  double FPageWidth = 0, FPageHeight = 0;
  bool GotPageSize = false;
};

}  // namespace rastelle
