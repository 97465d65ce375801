#include "HexBoxFont.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QStringList>

namespace {
constexpr int HexBoxPixelSize = 12;
// Below this the code is no longer readable; a box that cannot fit even this much keeps it.
constexpr int SmallestPixelSize = 6;
} // namespace

void setHexBoxFont(QLineEdit& box, const QFont& desktopFixedFont)
{
    // Installed, not an alias: QFontDatabase::hasFamily would first ask the font configuration
    // what the name is an alias of, a pass over all its rules.
    QFont font = QFontDatabase::families().contains(QStringLiteral("Fixedsys"), Qt::CaseInsensitive)
                     ? QFont(QStringLiteral("Fixedsys"))
                     : desktopFixedFont;
    // The box's smallest height for a font is its line height plus the frame and margins that
    // the style and the line edit add, from the font's real metrics.
    for (int pixelSize = HexBoxPixelSize; pixelSize >= SmallestPixelSize; --pixelSize) {
        font.setPixelSize(pixelSize);
        box.setFont(font);
        if (box.minimumSizeHint().height() <= box.height())
            return;
    }
}
