#pragma once
// Output formats and file names of the conversion workflow, shared by the command
// line and the window so both name their files the same way.
#include <optional>
#include <string>
#include <string_view>

#include "pdf/codecs/RenderOption.h"

namespace rastelle::frontend {

struct TOutputFormat {
  std::string_view Name;       // as typed on the command line
  TRenderOption Option;
  std::string_view Extension;  // with the dot
};

// bmp eps gif jpg png tif tif-bw; nothing for an unknown name.
std::optional<TOutputFormat> FindOutputFormat(std::string_view Name);
std::string OutputFormatNames();

// Folder + base + "_" + page + extension. The base is the source's file name without
// the part from its last dot; the page number is zero-padded to as many digits as the
// page count has ("_007" of 120 pages, "_7" of 9).
std::string OutputFileName(const std::string& Folder, const std::string& SourceFile, int Page,
                           int PageCount, std::string_view Extension);

}  // namespace rastelle::frontend
