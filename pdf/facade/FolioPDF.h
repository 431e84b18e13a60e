#pragma once
// TFolioPDF: the one door from the front ends into the PDF engine. It owns the
// documents it loads, keeps one of them selected and answers in integers: 1 for
// success, 0 for failure (2 where a second failure is told apart), with the reason of a
// failed load in LastErrorCode. It holds no parsing or rendering logic of its own.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/codecs/RenderOption.h"
#include "pdf/core/PDFWarnings.h"
#include "pdf/render/GDIPlusSettings.h"

namespace rastelle {

class TPDFDocument;
class TPDFDocumentFonts;

// Load failure codes kept in LastErrorCode.
inline constexpr int kErrFileNotLoadable = 401;  // missing file, or not a loadable PDF
inline constexpr int kErrPassword = 404;         // wrong password or unsupported encryption

class TFolioPDF {
 public:
  TFolioPDF();
  virtual ~TFolioPDF();
  TFolioPDF(const TFolioPDF&) = delete;
  TFolioPDF& operator=(const TFolioPDF&) = delete;

  // Paths are UTF-8. Passwords may be empty.
  int LoadFromFile(const std::string& FileName, const std::string& Password);
  int LoadFromStream(std::istream& InStream, const std::string& Password);
  int LoadFromString(std::string Source, const std::string& Password);

  int PageCount();
  double PageWidth();   // MediaBox of the selected page in points; rotation not applied
  double PageHeight();
  int SelectPage(int PageNumber);
  int SelectedPage();
  // Page's size in points as it is rendered: its visible box for the crop type, turned by
  // its rotation. False when the page does not exist.
  bool PageRenderSize(int Page, double& Width, double& Height);
  // The resolution at which the longer side of Page, as rendered, is Pixels long; 0 when
  // the page does not exist.
  double ResolutionForLongerSide(int Page, int Pixels);

  int RenderPageToFile(double DPI, int Page, TRenderOption Options, const std::string& FileName);
  int RenderPageToStream(double DPI, int Page, TRenderOption Options, std::ostream& Target);

  int LastErrorCode();  // reading resets it to 0
  // After a load that failed with kErrPassword: true when no password can open the
  // document because its encryption method is not supported.
  bool LastLoadEncryptionUnsupported() const { return FLastLoadEncryptionUnsupported; }
  std::string LastRenderError() const { return FLastRenderError; }
  // The last render failed only because pages rendered beside it on other threads had
  // taken the memory all renders share: rendered alone it may well succeed.
  bool LastRenderLackedSharedMemory() const { return FLastRenderLackedSharedMemory; }
  // What the last render repaired, skipped or substituted (cleared by each render).
  const TPDFWarnings& LastRenderWarnings() const { return FLastRenderWarnings; }
  // What loading the selected document, and reading its objects since, repaired or
  // skipped; empty without a document.
  TPDFWarnings GetDocumentWarnings() const;

  int SelectDocument(int DocumentID);
  int SelectedDocument();
  int DocumentCount() const { return static_cast<int>(FDocs.size()); }
  int GetDocumentRepaired();

  // What the command-line report needs beyond the window's calls.
  std::string GetDocumentVersion();
  int GetDocumentEncrypted();
  // The selected document's object NUM serialised, or its decoded stream data when
  // Decoded is set; false when there is no such object (or no stream to decode).
  bool GetObjectText(int ObjNum, bool Decoded, std::string& Out);

  int SetRenderScale(double NewScale);
  double GetRenderScale() const { return FRenderScale; }
  int SetRenderCropType(int NewCropType);
  int GetRenderCropType() const { return FRenderCropType; }
  int SetJPEGQuality(int Quality);
  int GetJPEGQuality() const { return FJPEGQuality; }

  TGDIPlusSettings& GDIPlusSettings() { return FGDIPlusSettings; }

  // Integer handles: 0x58000000 plus the index in the handle table; 0 for nothing.
  static constexpr std::uint32_t kHandleBase = 0x58000000u;
  static constexpr std::uint32_t kHandleIndexMask = 0x7FFFFFFu;

 private:
  int HandleOf(const TPDFDocument* Doc);
  TPDFDocument* ResolveDocument(int Handle) const;
  void Select(TPDFDocument* Doc);
  int Render(double DPI, int Page, TRenderOption Options, std::string& Out);
  std::string BlankDocumentSource() const;

  std::vector<std::unique_ptr<TPDFDocument>> FDocs;
  // The fonts of each loaded document, read once for all its pages; declared after FDocs
  // so that they go before the documents they point into.
  std::map<const TPDFDocument*, std::shared_ptr<TPDFDocumentFonts>> FFonts;
  TPDFDocument* FSelDoc = nullptr;
  int FLastErrorCode = 0;
  bool FLastLoadEncryptionUnsupported = false;
  std::string FLastRenderError;
  bool FLastRenderLackedSharedMemory = false;
  TPDFWarnings FLastRenderWarnings;
  std::vector<const TPDFDocument*> FIntCasts;
  TGDIPlusSettings FGDIPlusSettings;
  int FJPEGQuality = 75;
  double FRenderScale = 1.0;
  int FRenderCropType = 2;
  int FDefaultDecodeMode = 2;
};

// The component class the front ends create; it adds nothing.
class TLorvanePDFLibrary1112 : public TFolioPDF {};

}  // namespace rastelle
