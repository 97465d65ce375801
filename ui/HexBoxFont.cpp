#include "HexBoxFont.h"

#include <QFontDatabase>

namespace {
constexpr int HexBoxPixelSize = 12;
}

QFont hexBoxFont(const QFont& desktopFixedFont)
{
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Fixedsys"))
                     ? QFont(QStringLiteral("Fixedsys"))
                     : desktopFixedFont;
    font.setPixelSize(HexBoxPixelSize);
    return font;
}
