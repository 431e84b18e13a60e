#pragma once
// The render settings record. The facade keeps one, and every renderer and canvas gets
// its own copy, so a change made while a page renders never reaches the next page.
// The field names keep the historic "GDIPlus" spelling; here the anti-aliasing back end
// is cairo and the library-loading fields are kept only so that callers can pass them.
#include <cstdint>
#include <string>

namespace rastelle {

// When the graphics library start-up call is made. Nothing needs starting with a linked
// rasteriser; the values travel on for callers that set them.
enum TGDIPlusDLLStartup { dsNever, dsNotIfPiggyback, dsAlways };

// cmCombinePaths collects path points in arrays and builds the path only when it is
// painted; cmNormalPaths builds it segment by segment. Both paint the same pixels.
enum TLPLPathCombineMode { cmNormalPaths, cmCombinePaths };

struct TGDIPlusSettings {
  std::wstring FileName = L"gdiplus.dll";  // name of the anti-aliasing back end's library
  bool Smoothing = true;                   // anti-aliased paths and text
  bool UseGDIPlus = true;                  // false selects the plain (aliased) back end
  bool AccurateInterpolation = true;       // image resampling quality
  bool SmoothImages = false;               // high-quality interpolation for images
  bool ProcessNullPath = true;             // a clip path ended by 'n' is applied
  int MonoThreshold = 0;                   // threshold of the monochrome writer
  bool DLLSuppressBackgroundThread = true;
  bool DLLAllowPiggyBack = false;
  TGDIPlusDLLStartup DLLStartup = dsNotIfPiggyback;
  int UpdateAppearanceStreams = 0;         // not used while rendering
  bool RenderFormFields = true;            // draw annotations that are form fields
  bool RenderAnnotations = true;           // draw annotations that are not form fields
  bool UseGammaCorrection = true;          // passed to the colour manager
  bool IgnoreICCProfiles = false;          // passed to the image decoders
  bool RenderFormFieldsOnly = false;       // only form-field annotations, no page content
  bool IsPrinting = false;                 // printer-quality drawing modes
  int EnhanceThinLines = 0;                // minimum stroke width in device pixels, 0 = off
  // Explicit drawing-mode overrides by the graphics library's enumeration numbers;
  // 0 keeps the modes chosen from Smoothing.
  int SmoothingMode = 0;
  int InterpolationMode = 0;
  int PixelOffsetMode = 0;
  TLPLPathCombineMode PathCombineMode = cmNormalPaths;
  bool DirectFonts = false;                // passed to the font collection
  // Progress notification: when ProgressWindow is not 0 the renderer reports percent
  // + 2000 with ProgressData under the message number ProgressMessage.
  std::intptr_t ProgressWindow = 0;
  int ProgressMessage = 0;
  int ProgressData = 0;
  int PrintMode = 0;                       // printer image mode (printing is not built)
};

}  // namespace rastelle
