#pragma once
// Colours of the dark grey theme with its orange accent.
#include <QColor>

namespace rastelle::app {

inline const QColor kAccent{0xFF, 0x99, 0x15};
inline const QColor kArrowDisabled{0x4C, 0x4C, 0x4C};
inline const QColor kBackgroundTop{0x33, 0x33, 0x33};
inline const QColor kBackgroundBottom{0x22, 0x22, 0x22};
inline const QColor kPanel{0x2B, 0x2B, 0x2B};
inline const QColor kHeader{0x1E, 0x1E, 0x1E};
inline const QColor kTile{0x3C, 0x3C, 0x3C};
inline const QColor kTileHover{0x48, 0x48, 0x48};
inline const QColor kPreviewBox{0x6A, 0x6A, 0x6A};

}  // namespace rastelle::app
