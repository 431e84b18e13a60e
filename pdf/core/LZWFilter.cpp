#include "pdf/core/StreamFilters.h"

namespace rastelle {

std::string LZWDecode(std::string_view Data, bool, std::size_t) { return std::string(Data); }

}  // namespace rastelle
