#include "pdf/fonts/PDFFontProgramLoader.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "pdf/fonts/PDFProgramRasterizers.h"
#include "pdf/fonts/PDFSimpleTrueTypeRasterizer.h"
#include "platform/Files.h"
#include "platform/SystemFonts.h"

namespace rastelle {

namespace {

enum TSniffed { snUnknown, snSfnt, snOpenTypeCFF, snType1, snBareCFF };

// A bare CFF program: version 1, a header of at least four bytes, offsets of 1 to 4 bytes.
bool LooksLikeCFF(std::string_view Data) {
  return Data.size() >= 4 && Data[0] == 1 && static_cast<unsigned char>(Data[2]) >= 4 && Data[3] >= 1 && Data[3] <= 4;
}

// What the bytes are, whatever the font dictionary declared: files put CFF programs under
// FontFile and TrueType ones under FontFile3, and every peer reads them by their content.
TSniffed Sniff(std::string_view Data) {
  if (Data.starts_with("OTTO")) return snOpenTypeCFF;
  if (Data.starts_with("ttcf") || Data.starts_with(std::string_view("\0\1\0\0", 4)) || Data.starts_with("true") ||
      Data.starts_with("typ1"))
    return snSfnt;
  if (Data.starts_with("\x80\x01") || Data.starts_with("%!PS-AdobeFont") || Data.starts_with("%!FontType1"))
    return snType1;
  if (LooksLikeCFF(Data)) return snBareCFF;
  return snUnknown;
}

using TBytes = std::shared_ptr<const std::string>;

// Installed font files, read once while any font record still draws from them: several
// records (and render jobs) substituting the same family share one copy of the bytes.
TBytes ReadInstalledFontFile(const std::string& FileName) {
  static std::mutex Lock;
  static std::map<std::string, std::weak_ptr<const std::string>, std::less<>> Files;
  const std::lock_guard<std::mutex> Guard(Lock);
  std::weak_ptr<const std::string>& Slot = Files[FileName];
  if (TBytes Bytes = Slot.lock()) return Bytes;
  auto Data = ReadWholeFile(FileName);
  if (!Data) return nullptr;
  TBytes Bytes = std::make_shared<const std::string>(std::move(*Data));
  Slot = Bytes;
  return Bytes;
}

std::unique_ptr<TPDFFontRasterizer> LoadTrueType(const TBytes& Data, const TPDFFontProgram& P) {
  auto R = std::make_unique<TPDFTrueTypeProgramRasterizer>();
  if (!R->Load(Data, P.FaceIndex, P.Flags, P.IsZapfDingbats)) return nullptr;
  return R;
}

std::unique_ptr<TPDFFontRasterizer> LoadType1(std::string_view Data, const TPDFFontProgram& P) {
  auto R = std::make_unique<TPDFType1ProgramRasterizer>();
  if (!R->LoadType1(Data, P.Length1, P.Length2, P.Length3)) return nullptr;
  return R;
}

std::unique_ptr<TPDFFontRasterizer> LoadCFF(std::string_view Data) {
  auto R = std::make_unique<TPDFType1ProgramRasterizer>();
  if (!R->LoadCFF(Data)) return nullptr;
  return R;
}

std::unique_ptr<TPDFFontRasterizer> LoadOpenType(const TBytes& Data, const TPDFFontProgram& P) {
  auto R = std::make_unique<TPDFType1ProgramRasterizer>();
  if (!R->LoadOpenType(Data, P.FaceIndex, P.Flags)) return nullptr;
  return R;
}

// The family that covers a CJK charset whatever font the name matching chose.
std::string_view ScriptFamily(int Charset) {
  switch (Charset) {
    case fcsShiftJIS: return "MS Gothic";
    case fcsGB2312: return "SimSun";
    case fcsChineseBig5: return "MingLiu";
    case fcsHangeul: return "Dotum";
    default: return {};
  }
}

std::unique_ptr<TPDFFontRasterizer> LoadCJK(const TPDFFontProgram& P) {
  auto R = std::make_unique<TPDFSimpleTrueTypeRasterizer>();
  if (P.FileName.empty() || !R->Load(P.FileName, P.FaceIndex)) return nullptr;
  if (const std::string_view Family = ScriptFamily(P.Charset); !Family.empty())
    if (const auto Face = FindSystemFont(Family, P.Bold, P.Italic, P.Charset); Face && (Face->FileName != P.FileName || Face->FaceIndex != P.FaceIndex))
      R->SetFallback(Face->FileName, Face->FaceIndex);
  return R;
}

}  // namespace

std::unique_ptr<TPDFFontRasterizer> LoadFontProgram(const TPDFFontProgram& Program) {
  if (Program.Kind == fpNone) return nullptr;
  if (Program.Kind == fpSystemCJK) return LoadCJK(Program);
  TBytes Bytes;
  std::string_view Data = Program.Data;
  if (Data.empty() && !Program.FileName.empty() && (Bytes = ReadInstalledFontFile(Program.FileName))) Data = *Bytes;
  if (Data.empty()) return nullptr;
  // The sfnt readers keep the bytes; embedded data is copied for them only.
  auto Shared = [&] {
    if (!Bytes) Bytes = std::make_shared<const std::string>(Data);
    return Bytes;
  };
  switch (Sniff(Data)) {
    case snOpenTypeCFF: return LoadOpenType(Shared(), Program);
    case snType1: return LoadType1(Data, Program);
    case snBareCFF:
      if (auto R = LoadCFF(Data)) return R;
      break;
    case snSfnt: {
      // A "CFF " table wins over the sfnt's own outlines, as an OpenType font intends.
      if (Program.Kind == fpOpenType || Program.Kind == fpCFF) {
        if (auto R = LoadOpenType(Shared(), Program)) return R;
      }
      auto R = LoadTrueType(Shared(), Program);
      if (R && R->HasCFFTable()) return LoadOpenType(Shared(), Program);
      return R;
    }
    case snUnknown: break;
  }
  switch (Program.Kind) {
    case fpType1: return LoadType1(Data, Program);
    case fpCFF:
    case fpOpenType: return LoadCFF(Data);
    case fpTrueType: return LoadTrueType(Shared(), Program);
    default: return nullptr;
  }
}

}  // namespace rastelle
