#pragma once
// One run of the content interpreter over one content text: its tokenizer, operand
// stack, saved states and marked-content stack. It draws on the device of its context;
// nested content (forms, appearances, glyph procedures) gets a run of its own through
// the context, on the same device.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/render/PDFGraphicsState.h"

namespace rastelle {

class TPDFRunContext;
class TPDFDevice;
class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TPDFTextFont;

// Splits content text into tokens: white space is 0, 9, 10, 12, 13 and 32; strings,
// dictionaries and hexadecimal strings are one token each; "%" starts no comment.
class TPDFContentTokenizer {
 public:
  explicit TPDFContentTokenizer(std::string_view Text) : FText(Text) {}
  // False at the end of the text.
  bool Next(std::string_view& Token);
  // Byte offset (0-based) where the last token started.
  std::size_t TokenStart() const noexcept { return FTokenStart; }
  std::size_t Position() const noexcept { return FPos; }
  void SetPosition(std::size_t Pos) noexcept { FPos = Pos; }
  std::size_t Size() const noexcept { return FText.size(); }

 private:
  std::string_view FText;
  std::size_t FPos = 0, FTokenStart = 0;
};

class TPDFContentRun {
 public:
  // Initial: the state to start from (nullptr: a fresh one); its matrix is replaced by
  // the context's. CollectPaths: a run for a text clip, which gathers paths only.
  TPDFContentRun(TPDFRunContext& Context, std::string_view Content, TPDFDictionary* Resources,
                 const TPDFGraphicsState* Initial = nullptr, bool CollectPaths = false);
  // Runs to the end of the text; exceptions propagate (the renderer records them).
  void Execute();
  std::size_t TokenPosition() const noexcept { return FTokens.TokenStart() + 1; }

 private:
  // Op of the operator table, run with its operand count checked (Operands: how many it
  // takes, or that it counts them itself).
  void RunOperator(std::string_view Name, int Op, int Operands);
  void Dispatch(int Op);
  void Push(std::string_view Token);
  // An array operand: the text from "[" through its "]" as one operand.
  void PushArray();
  double PopNumber();
  std::string PopString();
  void ClearOperands() { FOperands.clear(); }

  // State
  void SaveState();
  void RestoreState();
  void ConcatMatrix(const TPDFXForm& M);
  void SetLineWidth(double W);
  void SetDash(std::string_view ArrayText, double Phase);
  void ApplyExtGState(const std::string& Name);
  // An ExtGState's SMask value: a mask dictionary, or a name (None) that removes the mask.
  void ApplySoftMask(TPDFObject* Value);
  TPDFSoftMask MakeSoftMask(TPDFDictionary& Mask, TPDFStream& Group);
  // The values of a soft mask's transfer function at 0, 1/255 … 1; empty for the identity.
  std::vector<std::uint8_t> TransferTable(TPDFObject* Function);

  // Paths and painting
  TPDFPoint Device(double X, double Y) const;
  void EnsurePath();
  // One step of the open path in device space, given to the device and kept.
  struct TPathStep {
    enum { Move, Line, Curve, Close } Kind;
    TPDFPoint A{}, B{}, E{};
  };
  void AddPathStep(const TPathStep& Step);
  // The context's styles filled in from the graphics state.
  TPDFStrokeStyle& StrokeStyle();
  TPDFFillStyle& FillStyle(bool EvenOdd);
  void Paint(bool Stroke, bool Fill, bool EvenOdd, bool Close);
  double DeviceScale() const;

  // Colour
  // The space a cs / CS operand names, resolved in the resources.
  TPDFColorSpaceHandle SpaceOf(const std::string& Name);
  // The space an uncoloured pattern's colour is given in (nullopt when none).
  std::optional<TPDFColorSpaceHandle> PatternBase(TPDFObject* Base, const std::string& Name);
  // Sets the space; a pattern space starts without a pattern.
  void SetColorSpace(bool Fill, const TPDFColorSpaceHandle& Space);
  void SetColor(bool Fill);
  void SetColorIn(bool Fill, const TPDFColorSpaceHandle& Space);
  void ShadingFill(const std::string& Name);

  // XObjects and optional content
  void DoXObject(const std::string& Name);
  // Runs a form under its matrix and box. A transparency group form is painted as one
  // group; a soft mask's group (MaskGroup) is drawn from a fresh state into the mask.
  void RunForm(TPDFStream& Form, bool MaskGroup = false);
  bool OCVisible(TPDFObject* OC);
  void BeginMarkedContent(bool WithProperties);

  // Text
  // The font of a font resource value; nullptr when it is no font dictionary.
  std::shared_ptr<TPDFTextFont> FontOf(TPDFObject* Value);
  std::shared_ptr<TPDFTextFont> ResourceFont(const std::string& Name);
  void NextLine();
  void ShowText(const std::vector<std::string>& Items);
  // Runs a Type 3 glyph's procedure as nested content under GlyphMat (glyph space to
  // device), starting from the current state. CollectPaths: the procedure's paths are
  // added to the current path instead of being painted (text clip modes).
  void RunGlyphProcedure(TPDFTextFont& Font, std::uint32_t Code, const TPDFXForm& GlyphMat, bool CollectPaths);
  // Paints (when Paint) and clips the gathered glyph outlines by the rendering mode.
  void PaintText(bool Paint = true);

  TPDFDictionary* SubResource(std::string_view Category, const std::string& Name, TPDFObject** Raw = nullptr);

  TPDFRunContext& R;
  TPDFDevice& D;
  TPDFContentTokenizer FTokens;
  std::string_view FContent;
  TPDFDictionary* FResources;
  TPDFGraphicsState S;
  std::vector<std::string> FOperands;
  std::vector<TPDFGraphicsState> FStack;
  std::size_t FDroppedSaves = 0;  // saves beyond the depth limit, matched by Q
  std::vector<bool> FMarked;
  bool FVisible = true;
  bool FPathOpen = false;
  std::vector<TPathStep> FPathSteps;  // the open path, to lay it again after text
  bool FUncoloured = false;
  // A glyph procedure run for the text clip: paths are gathered, nothing is painted.
  bool FCollectOnly = false;
  // The device wants colours as PostScript commands (and exact tints).
  bool FColorCommands = false;
  // The last soft masks this run made, by mask dictionary, matrix and clip: content that
  // sets the same mask before every object gets it drawn once.
  struct TMadeMask {
    const TPDFDictionary* Source;
    TPDFXForm Matrix;
    TPDFClipRegion Clip;
    TPDFSoftMask Mask;
  };
  std::vector<TMadeMask> FMadeMasks;
};

}  // namespace rastelle
