#pragma once
// Turns the font program a font record names into the rasterizer that draws it: the
// default TPDFFontCollection::FOnLoadProgram of every renderer.
#include <memory>

#include "pdf/fonts/PDFFontRasterizer.h"

namespace rastelle {

// The program's bytes decide the reader where they can (an installed ".t1" or ".otf"
// file serves a request for TrueType as well): sfnt with glyf -> TrueType, sfnt with
// "CFF " -> CFF, PFB/PFA -> Type 1. nullptr when nothing usable loads.
std::unique_ptr<TPDFFontRasterizer> LoadFontProgram(const TPDFFontProgram& Program);

}  // namespace rastelle
