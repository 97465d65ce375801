#pragma once
// The system colour table. Each call reads the source afresh, so a change of the desktop's
// colour scheme shows at the next call.
#include "TColor.h"

#include <functional>

namespace platform {

using SysColorSource = std::function<TColor(int index)>;

// The plain colour (top byte 0) of system colour `index` (0..30). Unknown indices give black.
[[nodiscard]] TColor GetSysColor(int index);

// Replaces the source of system colours; an empty function restores the default, which reads
// the running application's palette, or a fixed table when no QGuiApplication exists.
void setSysColorSource(SysColorSource source);

// The fixed table used when there is no application palette to read.
[[nodiscard]] TColor defaultSysColor(int index);

} // namespace platform
