#include "pdf/core/StreamFilters.h"

namespace rastelle {

std::string UndoPredictor(std::string Data, const TFilterParams&) { return Data; }

}  // namespace rastelle
