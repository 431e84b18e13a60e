#pragma once
// The graphics state the content interpreter keeps, saved and restored whole by q/Q.
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFColorSpaceHandle.h"
#include "pdf/render/PDFDevice.h"

namespace rastelle {

class TFPLPattern;
class TPDFTextFont;

struct TPDFGraphicsState {
  double XPos = 110, YPos = 700;  // current point in device pixels
  TPDFColorValue FillColor = 0;
  // The fill colour as the content gave it: what a device that writes colour commands
  // is told.
  TPDFGivenColor FillGiven{TPDFColorFamily::DeviceGray, {}, 1};
  TFPLPattern* FillPattern = nullptr;  // in force instead of the fill colour; owned by the renderer
  TPDFColorValue StrokeColor = 0;
  TPDFGivenColor StrokeGiven{TPDFColorFamily::DeviceGray, {}, 1};
  TPDFColorSpaceHandle FillColorSpace, StrokeColorSpace;  // DeviceGray at first
  // In a pattern space: the pattern scn / SCN (or sh) named last; empty: none yet.
  std::string FillPatternName, StrokePatternName;
  TFPLPattern* StrokePattern = nullptr;
  double LineWidth = 1.0;
  int LineCap = 0, LineJoin = 0;
  double MiterLimit = 10.0;
  TPDFXForm CTM;
  TPDFXForm TM, TLM;
  double TextScaling = 100, TextSize = 12;
  // The font Tf or gs /Font chose, resolved when it was named: forms and saved states
  // keep the font itself, whatever their own resources call by the same name.
  std::shared_ptr<TPDFTextFont> TextFont;  // nullptr: text shows nothing
  double TextLeading = 0, CharSpacing = 0, WordSpacing = 0, TextRise = 0;
  int TextRenderingMode = 0;
  double StrokeAlpha = 1.0, FillAlpha = 1.0;
  TPDFBlendMode BlendMode = bmNormal;
  TPDFClipRegion ClipRegion = 0;
  double DashPhase = 0;
  std::vector<double> DashArray;
  bool Knockout = false;  // colour operators and the opacity entries of gs are ignored
  TPDFSoftMask SoftMask;  // what paints are shown through; nullptr: none
};

}  // namespace rastelle
