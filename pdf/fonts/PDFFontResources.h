#pragma once
// The engine's built-in compressed resources, embedded in the library: the predefined
// CMaps (ids 11001-11165), the CID->Unicode tables of the four Adobe collections (11932,
// 11936, 11949, 11950) and the Adobe Glyph List (15902). Each stays compressed until asked
// for; nothing is read from the file system.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rastelle {

inline constexpr int kPredefinedCMapCount = 165;
inline constexpr int kFirstPredefinedCMapResource = 11001;
inline constexpr int kGlyphListResource = 15902;
inline constexpr int kDingbatsFontResource = 15903;

// The decompressed bytes of resource Id; nullopt for an unknown id.
std::optional<std::string> LoadFontResource(int Id);

// The predefined CMap names in resource order: Names[i] is resource 11001 + i.
const std::array<std::string_view, kPredefinedCMapCount>& PredefinedCMapNames();

// The resource id of a predefined CMap name (case-sensitive), or -1.
int FindPredefinedCMap(std::string_view Name);

}  // namespace rastelle
