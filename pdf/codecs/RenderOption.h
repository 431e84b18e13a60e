#pragma once
// The render option codes of the facade: what a rendered page becomes. The numbers are
// the facade's published codes; the window, the command line, the render driver and the
// writers all pass this one enum.
namespace rastelle {

enum TRenderOption : int {
  roBMP = 0,
  roJPEG = 1,
  roWMF = 2,
  roEMF = 3,
  roEPS = 4,
  roPNG = 5,
  roGIF = 6,
  roTIFF = 7,
  roEMFPlus = 8,
  roHTML5 = 9,
  roTIFFMono = 10,  // black-and-white CCITT Group 4 TIFF
};

}  // namespace rastelle
