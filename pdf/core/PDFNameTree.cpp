/*
 * Collects the leaf Names arrays of a name tree once, at construction, walking Kids depth first
 * and following references; every query and edit afterwards works on that cached list and reads
 * each array as alternating key/value items. FArrays and FDicts grow together, so entry i of each
 * is a leaf array and the node holding it. The list is not rebuilt when the tree is changed by
 * other means, and AddKey only adds to it when it is empty.
 */
#include "pdf/core/PDFNameTree.h"

#include <algorithm>

#include "platform/Limits.h"

namespace rastelle {

TPDFNameTree::TPDFNameTree(TPDFStructure& Structure, TPDFDictionary* Root) : FStructure(Structure), FRoot(Root) {
  if (!FRoot) return;
  // Giving an empty root a Names array before collecting makes the root the single leaf, so a
  // later AddKey appends there.
  if (FRoot->Count() == 0) FRoot->Add("Names", FStructure.NewArray());
  std::vector<TPDFDictionary*> Seen;
  Collect(FRoot, 0, Seen);
}

void TPDFNameTree::Collect(TPDFDictionary* Node, int Depth, std::vector<TPDFDictionary*>& Seen) {
  // The depth cap and the Seen list bound the walk: a Kids cycle stops, and a node shared by two
  // parents is collected once.
  if (Depth > limits::kMaxObjectNesting || std::find(Seen.begin(), Seen.end(), Node) != Seen.end()) return;
  Seen.push_back(Node);
  if (auto* Kids = Node->ValueAs<TPDFArray>("Kids")) {
    for (TPDFObject* Kid : Kids->ItemList())
      if (auto* D = PDFResolveAs<TPDFDictionary>(Kid)) Collect(D, Depth + 1, Seen);
    // A node with Kids is treated as intermediate; any Names array it also holds is ignored.
    return;
  }
  if (auto* Names = Node->ValueAs<TPDFArray>("Names")) {
    FArrays.push_back(Names);
    FDicts.push_back(Node);
  }
}

TPDFIndRef* TPDFNameTree::FindKey(std::string_view Name) const {
  TPDFIndRef* Found = nullptr;
  for (const TPDFArray* A : FArrays) {
    // I + 1 < Count skips an unpaired trailing key: a three-item array yields one pair.
    for (std::size_t I = 0; I + 1 < A->Count(); I += 2) {
      const auto* Key = PDFAs<TPDFString>(A->Items(static_cast<std::int64_t>(I)));
      auto* Ref = PDFAs<TPDFIndRef>(A->Items(static_cast<std::int64_t>(I + 1)));
      // There is no early exit, so a later match overwrites an earlier one and the last pair in
      // collection order wins.
      if (Key && Ref && Key->AsString() == Name) Found = Ref;
    }
  }
  return Found;
}

std::size_t TPDFNameTree::KeyCount() const {
  std::size_t N = 0;
  for (const TPDFArray* A : FArrays) N += A->Count() / 2;
  return N;
}

std::string TPDFNameTree::KeyName(std::size_t Index) const {
  for (const TPDFArray* A : FArrays) {
    const std::size_t Pairs = A->Count() / 2;
    // Index counts through the leaves in order: with leaves of 3 and 2 pairs, Index 4 becomes 1 in
    // the second leaf.
    if (Index < Pairs) {
      const auto* Key = PDFAs<TPDFString>(A->Items(static_cast<std::int64_t>(Index * 2)));
      return Key ? Key->AsString() : std::string();
    }
    Index -= Pairs;
  }
  return {};
}

void TPDFNameTree::AddKey(std::string_view Name, TPDFObject* Value) {
  if (!Value || !FRoot) return;
  if (FArrays.empty()) {
    auto* Names = FStructure.NewArray();
    FRoot->Add("Names", Names);
    FArrays.push_back(Names);
    FDicts.push_back(FRoot);
  }
  FArrays.back()->Add(FStructure.NewString(std::string(Name)));
  FArrays.back()->Add(Value);
}

void TPDFNameTree::DeleteKey(std::string_view Name) {
  for (TPDFArray* A : FArrays) {
    for (std::size_t I = 0; I + 1 < A->Count();) {
      const auto* Key = PDFAs<TPDFString>(A->Items(static_cast<std::int64_t>(I)));
      if (Key && Key->AsString() == Name) {
        A->Delete(static_cast<std::int64_t>(I + 1));
        A->Delete(static_cast<std::int64_t>(I));
      } else {
        I += 2;
      }
    }
  }
}

}  // namespace rastelle
