/*
 * Maps command-line format names to render options and extensions through one fixed table, and
 * builds per-page output file names. FindOutputFormat matches a name exactly, with case, by
 * scanning that table. OutputFormatNames joins the same table's names with spaces in table order,
 * so the names it lists are exactly the ones accepted.
 */
#include "frontend/OutputNames.h"

#include <array>

namespace rastelle::frontend {

namespace {
// Two entries share ".tif" and differ only in name and render option.
constexpr std::array<TOutputFormat, 7> kFormats{{
    {"bmp", roBMP, ".bmp"},
    {"eps", roEPS, ".eps"},
    {"gif", roGIF, ".gif"},
    {"jpg", roJPEG, ".jpg"},
    {"png", roPNG, ".png"},
    {"tif", roTIFF, ".tif"},
    {"tif-bw", roTIFFMono, ".tif"},
}};
}  // namespace

std::optional<TOutputFormat> FindOutputFormat(std::string_view Name) {
  for (const auto& f : kFormats)
    if (f.Name == Name) return f;
  return std::nullopt;
}

std::string OutputFormatNames() {
  std::string names;
  for (const auto& f : kFormats) {
    if (!names.empty()) names += ' ';
    names += f.Name;
  }
  return names;
}

std::string OutputFileName(const std::string& Folder, const std::string& SourceFile, int Page,
                           int PageCount, std::string_view Extension) {
  std::string folder = Folder;
  // An empty folder gets no slash, so the result is then only the file name.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const auto slash = SourceFile.find_last_of('/');
  std::string base = slash == std::string::npos ? SourceFile : SourceFile.substr(slash + 1);
  // Only the part after the last slash is cut, so dots in folder names are left alone.
  if (const auto dot = base.find_last_of('.'); dot != std::string::npos) base.erase(dot);
  std::string page = std::to_string(Page);
  const std::size_t width = std::to_string(PageCount).size();
  if (page.size() < width) page.insert(0, width - page.size(), '0');
  return folder + base + "_" + page + std::string(Extension);
}

}  // namespace rastelle::frontend
