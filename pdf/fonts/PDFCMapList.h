#pragma once
// The CMap registry of one font collection: every CMap the collection's fonts have named
// (predefined, embedded), each registered once under its name and never replaced. A CMap's
// index in the list is its CMap id. The font collection owns one and forwards its CMap
// operations to it. Not thread-safe: like its collection, it serves one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/LorvanePDFLibraryCMap.h"

namespace rastelle {

class TPDFCMapList {
 public:
  // The CMap id registered under Encoding, loading a predefined CMap (and its usecmap
  // parent) on first use; -1 when the name is neither registered nor predefined.
  int GetCMAP(std::string_view Encoding);

  // Parse CMap text and register it under Encoding; a name already registered returns its
  // id without parsing. A usecmap parent is resolved through GetCMAP. Stream is the
  // decoded stream data.
  int ResourcesAddCMapFromString(std::string_view Encoding, std::string_view CMapAsString);
  int ResourcesAddCMapFromStream(std::string_view Encoding, std::string_view Stream);

  // The CID (or first Unicode unit) of Code, asking the usecmap parents when the CMap
  // itself does not map it; -1 when unmapped or CMapId is not registered. CodeSize is the
  // code's length in bytes, 0 when not known (see TLorvanePDFLibraryCMap::GetValue).
  int ResourceCMapGetValue(int CMapId, std::uint32_t Code, int CodeSize = 0) const;

  // Cuts the bytes of a string shown with a composite font into codes (appended to
  // CodeList) and returns how many were appended. With an unregistered GIDToCIDMap or an
  // empty Text it yields none. A single-byte CMap takes a one-byte code where the CMap (or
  // a parent) maps that one-byte code, else the two-byte code; any other CMap gives
  // big-endian two-byte codes, dropping an odd trailing byte.
  int ResourceCMapCodeSplit(int GIDToCIDMap, std::string_view Text, std::vector<TCMapCode>& CodeList) const;

  int CMapCount() const noexcept { return static_cast<int>(CMapList.size()); }
  // Borrowed; nullptr for an id that is not registered.
  const TLorvanePDFLibraryCMap* CMap(int CMapId) const noexcept;

 private:
  int Register(std::string_view Name, std::unique_ptr<TLorvanePDFLibraryCMap> CMap);
  int Find(std::string_view Name) const;
  void ResolveParent(int CMapId);

  std::vector<std::unique_ptr<TLorvanePDFLibraryCMap>> CMapList;
  std::unordered_map<std::string, int> FIdByName;
};

// Big-endian two-byte codes of Text (an odd trailing byte is dropped), appended to
// CodeList; returns how many. The split for a composite font without a CIDSystemInfo.
int SplitTwoByteCodes(std::string_view Text, std::vector<TCMapCode>& CodeList);

}  // namespace rastelle
