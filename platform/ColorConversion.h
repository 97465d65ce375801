#pragma once
// The one conversion between a plain TColor (0x00BBGGRR) and Qt's colour types. A system colour
// must be resolved to a plain one before it comes here (FormToolz::ResolveColor does that).
#include "TColor.h"

#include <QColor>
#include <QRgb>

#include <cstdint>

namespace platform {

[[nodiscard]] inline TColor fromQRgb(QRgb rgb)
{
    return RGBColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                    static_cast<std::uint8_t>(qBlue(rgb)));
}

// A colour in any model (HSV, CMYK...) is converted to RGB first; alpha is dropped.
[[nodiscard]] inline TColor fromQColor(const QColor& color)
{
    return fromQRgb(color.rgb());
}

[[nodiscard]] inline QRgb toQRgb(TColor plain)
{
    return qRgb(plain & 0xFF, (plain >> 8) & 0xFF, (plain >> 16) & 0xFF);
}

[[nodiscard]] inline QColor toQColor(TColor plain)
{
    return QColor(toQRgb(plain));
}

} // namespace platform
