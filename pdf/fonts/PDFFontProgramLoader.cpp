#include "pdf/fonts/PDFFontProgramLoader.h"

#include <string>
#include <string_view>

#include "pdf/fonts/PDFProgramRasterizers.h"
#include "pdf/fonts/PDFSimpleTrueTypeRasterizer.h"
#include "platform/Files.h"
#include "platform/SystemFonts.h"

namespace rastelle {

namespace {

enum TSniffed { snUnknown, snSfnt, snOpenTypeCFF, snType1 };

TSniffed Sniff(std::string_view Data) {
  if (Data.starts_with("OTTO")) return snOpenTypeCFF;
  if (Data.starts_with("ttcf") || Data.starts_with(std::string_view("\0\1\0\0", 4)) || Data.starts_with("true") ||
      Data.starts_with("typ1"))
    return snSfnt;
  if (Data.starts_with("\x80\x01") || Data.starts_with("%!PS-AdobeFont") || Data.starts_with("%!FontType1"))
    return snType1;
  return snUnknown;
}

std::unique_ptr<TPDFFontRasterizer> LoadTrueType(std::string Data, const TPDFFontProgram& P) {
  auto R = std::make_unique<TPDFTrueTypeProgramRasterizer>();
  if (!R->Load(std::move(Data), P.FaceIndex, P.Flags, P.IsZapfDingbats)) return nullptr;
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

std::unique_ptr<TPDFFontRasterizer> LoadOpenType(std::string_view Data, const TPDFFontProgram& P) {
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
  std::string FileData;
  if (Program.Data.empty() && !Program.FileName.empty()) FileData = ReadWholeFile(Program.FileName).value_or("");
  const std::string& Data = Program.Data.empty() ? FileData : Program.Data;
  if (Data.empty()) return nullptr;
  switch (Sniff(Data)) {
    case snOpenTypeCFF: return LoadOpenType(Data, Program);
    case snType1: return LoadType1(Data, Program);
    case snSfnt: {
      // A "CFF " table wins over the sfnt's own outlines, as an OpenType font intends.
      if (Program.Kind == fpOpenType || Program.Kind == fpCFF) {
        if (auto R = LoadOpenType(Data, Program)) return R;
      }
      auto R = LoadTrueType(Data, Program);
      if (R && R->HasCFFTable()) return LoadOpenType(Data, Program);
      return R;
    }
    case snUnknown: break;
  }
  switch (Program.Kind) {
    case fpType1: return LoadType1(Data, Program);
    case fpCFF:
    case fpOpenType: return LoadCFF(Data);
    case fpTrueType: return LoadTrueType(Data, Program);
    default: return nullptr;
  }
}

}  // namespace rastelle
