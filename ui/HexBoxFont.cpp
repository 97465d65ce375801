#include "HexBoxFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
constexpr int HexBoxPixelSize = 12;
}

QFont hexBoxFont(const QFont& desktopFixedFont)
{
    // Installed, not an alias: QFontDatabase::hasFamily would first ask the font configuration
    // what the name is an alias of, a pass over all its rules.
    QFont font = QFontDatabase::families().contains(QStringLiteral("Fixedsys"), Qt::CaseInsensitive)
                     ? QFont(QStringLiteral("Fixedsys"))
                     : desktopFixedFont;
    font.setPixelSize(HexBoxPixelSize);
    return font;
}
