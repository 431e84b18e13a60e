/*
 * Keeps parsed CMaps in a list addressed by integer id, with a name index so each encoding is
 * parsed only once. Predefined CMaps are loaded from font resources on demand, and embedded ones
 * are parsed from their stream text. Both are registered first and then linked to their usecmap
 * parent by name. Value lookups walk the child-to-parent chain through FUseCMap, and code
 * splitting turns a byte string into one- or two-byte codes depending on the CMap's single-byte
 * flag.
 */
#include "pdf/fonts/PDFCMapList.h"

#include "pdf/fonts/LorvanePDFLibraryCMapParser.h"
#include "pdf/fonts/PDFFontResources.h"
#include "platform/Limits.h"

namespace rastelle {

int TPDFCMapList::Find(std::string_view Name) const {
  const auto It = FIdByName.find(std::string(Name));
  return It == FIdByName.end() ? -1 : It->second;
}

int TPDFCMapList::Register(std::string_view Name, std::unique_ptr<TLorvanePDFLibraryCMap> CMap) {
  // An id is the CMap's index in the list. If a name is registered twice, emplace keeps the first
  // id for it.
  const int Id = static_cast<int>(CMapList.size());
  CMapList.push_back(std::move(CMap));
  FIdByName.emplace(std::string(Name), Id);
  return Id;
}

// Registered before its parent is looked up, so a CMap naming itself (or a loop of
// predefined names) finds the entry instead of loading again. A CMap inherits the
// one-byte codes of its parent: 90ms-RKSJ-V holds only two-byte entries itself, yet its
// strings carry the one-byte codes of 90ms-RKSJ-H.
void TPDFCMapList::ResolveParent(int CMapId) {
  const std::string Parent = CMapList[static_cast<std::size_t>(CMapId)]->FUseCMapName;
  if (Parent.empty()) return;
  // Loading the parent can in turn resolve that parent's own parent.
  const int ParentId = GetCMAP(Parent);
  auto& C = *CMapList[static_cast<std::size_t>(CMapId)];
  // FUseCMap becomes -1 when the parent name is neither registered nor predefined.
  C.FUseCMap = ParentId;
  if (ParentId >= 0 && CMapList[static_cast<std::size_t>(ParentId)]->FSingleByteCMap) C.FSingleByteCMap = true;
}

int TPDFCMapList::GetCMAP(std::string_view Encoding) {
  if (const int Id = Find(Encoding); Id >= 0) return Id;
  const int Resource = FindPredefinedCMap(Encoding);
  if (Resource < 0) return -1;
  const auto Text = LoadFontResource(Resource);
  if (!Text) return -1;
  const int Id = Register(Encoding, TLorvanePDFLibraryCMapParser().ParseCMap(*Text));
  ResolveParent(Id);
  return Id;
}

int TPDFCMapList::ResourcesAddCMapFromString(std::string_view Encoding, std::string_view CMapAsString) {
  if (const int Id = Find(Encoding); Id >= 0) return Id;
  const int Id = Register(Encoding, TLorvanePDFLibraryCMapParser().ParseCMap(CMapAsString));
  ResolveParent(Id);
  return Id;
}

int TPDFCMapList::ResourcesAddCMapFromStream(std::string_view Encoding, std::string_view Stream) {
  return ResourcesAddCMapFromString(Encoding, Stream);
}

const TLorvanePDFLibraryCMap* TPDFCMapList::CMap(int CMapId) const noexcept {
  if (CMapId < 0 || CMapId >= CMapCount()) return nullptr;
  return CMapList[static_cast<std::size_t>(CMapId)].get();
}

int TPDFCMapList::ResourceCMapGetValue(int CMapId, std::uint32_t Code, int CodeSize) const {
  const TLorvanePDFLibraryCMap* C = CMap(CMapId);
  // The walk stops after kMaxCMapUseDepth + 1 maps, so a usecmap loop still ends. The result is
  // the first unit from the nearest map that covers the code, or -1 when none does.
  for (int Depth = 0; C && Depth <= limits::kMaxCMapUseDepth; ++Depth) {
    TCMapUnits Units{};
    if (C->GetValue(Code, Units, CodeSize) > 0) return Units[0];
    C = CMap(C->FUseCMap);
  }
  return -1;
}

int TPDFCMapList::ResourceCMapCodeSplit(int GIDToCIDMap, std::string_view Text,
                                        std::vector<TCMapCode>& CodeList) const {
  const TLorvanePDFLibraryCMap* C = CMap(GIDToCIDMap);
  if (!C || Text.empty()) return 0;
  if (!C->FSingleByteCMap) return SplitTwoByteCodes(Text, CodeList);
  const std::size_t Before = CodeList.size();
  for (std::size_t I = 0; I < Text.size();) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    // A byte stands alone when it is the last one or when it maps as a one-byte code; otherwise it
    // pairs with the next byte. For example, 0x41 0x82 0xA0 gives 0x41 as one byte if it maps,
    // then 0x82A0 as two bytes if 0x82 does not.
    if (I + 1 == Text.size() || ResourceCMapGetValue(GIDToCIDMap, Byte, 1) >= 0) {
      CodeList.push_back({Byte, 1});
      ++I;
    } else {
      CodeList.push_back({static_cast<std::uint16_t>((Byte << 8) | static_cast<unsigned char>(Text[I + 1])), 2});
      I += 2;
    }
  }
  return static_cast<int>(CodeList.size() - Before);
}

int SplitTwoByteCodes(std::string_view Text, std::vector<TCMapCode>& CodeList) {
  // Bytes pair up big-endian, so 0x30 0x42 becomes 0x3042. An odd trailing byte is dropped, and
  // the return value is the number of codes appended.
  const std::size_t Count = Text.size() / 2;
  for (std::size_t I = 0; I < Count; ++I)
    CodeList.push_back({static_cast<std::uint16_t>((static_cast<unsigned char>(Text[2 * I]) << 8) |
                                                   static_cast<unsigned char>(Text[2 * I + 1])),
                        2});
  return static_cast<int>(Count);
}

}  // namespace rastelle
