#pragma once
// TPDFNameTree: the leaves of a PDF name tree (Dests, EmbeddedFiles...), collected once
// from the root through Kids, depth first, in order.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFStructure.h"

namespace rastelle {

class TPDFNameTree {
 public:
  // An empty Root gets an empty Names array. Kids are followed through references (and
  // taken directly when they are dictionaries); a node reached twice is read once.
  TPDFNameTree(TPDFStructure& Structure, TPDFDictionary* Root);

  // The reference value of the last pair whose key is a string equal to Name, or nullptr.
  TPDFIndRef* FindKey(std::string_view Name) const;
  bool HasKey(std::string_view Name) const { return FindKey(Name) != nullptr; }
  // Key/value pairs over all leaves; KeyName is the key of pair Index (empty outside).
  std::size_t KeyCount() const;
  std::string KeyName(std::size_t Index) const;
  // Appends the pair to the last leaf (the root's Names array when there is no leaf).
  void AddKey(std::string_view Name, TPDFObject* Value);
  // Drops every pair whose key is Name; nothing is freed.
  void DeleteKey(std::string_view Name);

  const std::vector<TPDFArray*>& Arrays() const noexcept { return FArrays; }
  const std::vector<TPDFDictionary*>& Dicts() const noexcept { return FDicts; }

 private:
  void Collect(TPDFDictionary* Node, int Depth, std::vector<TPDFDictionary*>& Seen);
  TPDFStructure& FStructure;
  TPDFDictionary* FRoot;
  std::vector<TPDFArray*> FArrays;
  std::vector<TPDFDictionary*> FDicts;
};

}  // namespace rastelle
