#pragma once
// The hex box's font: Fixedsys at 12 pixels where it is installed; elsewhere the desktop's fixed
// font at that same pixel size. At the desktop's own size a large desktop font would no longer
// fit "#" and six digits into the box, whose size is fixed like the rest of the window.
//
// Monospace families differ in how tall a line of a given pixel size is: DejaVu Sans Mono's line
// at 12 pixels fits the box, Noto Sans Mono's does not. So the size is measured, not assumed:
// 12 pixels where the box's line fits its contents, else the largest size below that does.
#include <QFont>

class QLineEdit;

// Gives `box` (already at its final size) the hex box's font.
void setHexBoxFont(QLineEdit& box, const QFont& desktopFixedFont);
