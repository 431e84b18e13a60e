#include "pdf/core/StreamFilters.h"

namespace rastelle {

std::string ASCII85Decode(std::string_view Data) { return std::string(Data); }

}  // namespace rastelle
