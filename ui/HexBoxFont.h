#pragma once
// The hex box's font: Fixedsys at 12 pixels where it is installed; elsewhere the desktop's fixed
// font at that same pixel size. At the desktop's own size a large desktop font would no longer
// fit "#" and six digits into the box, whose size is fixed like the rest of the window.
#include <QFont>

[[nodiscard]] QFont hexBoxFont(const QFont& desktopFixedFont);
