#include "SysColors.h"

#include "ColorConversion.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <optional>

namespace platform {
namespace {

SysColorSource& installedSource()
{
    static SysColorSource source;
    return source;
}

// The indices of the classic system colour table, mapped onto palette roles. Index 15, the
// button face, is the role the main window paints its background with.
std::optional<QPalette::ColorRole> paletteRole(int index)
{
    // clang-format off
    switch (index) {
    case 1: return QPalette::Window;            // desktop background
    case 4: return QPalette::Window;            // menu
    case 5: return QPalette::Base;              // window
    case 7: return QPalette::WindowText;        // menu text
    case 8: return QPalette::WindowText;        // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Window;           // button face
    case 16: return QPalette::Dark;             // button shadow
    case 17: return QPalette::PlaceholderText;  // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;            // button highlight
    case 21: return QPalette::Shadow;           // 3D dark shadow
    case 22: return QPalette::Midlight;         // 3D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 26: return QPalette::Link;             // hot light
    default: return std::nullopt;
    }
    // clang-format on
}

} // namespace

TColor defaultSysColor(int index)
{
    static constexpr std::array<TColor, 31> table = {
        RGBColor(200, 200, 200), RGBColor(0, 0, 0),       RGBColor(153, 180, 209),
        RGBColor(191, 205, 219), RGBColor(240, 240, 240), RGBColor(255, 255, 255),
        RGBColor(100, 100, 100), RGBColor(0, 0, 0),       RGBColor(0, 0, 0),
        RGBColor(0, 0, 0),       RGBColor(180, 180, 180), RGBColor(244, 247, 252),
        RGBColor(171, 171, 171), RGBColor(0, 120, 215),   RGBColor(255, 255, 255),
        RGBColor(240, 240, 240), RGBColor(160, 160, 160), RGBColor(109, 109, 109),
        RGBColor(0, 0, 0),       RGBColor(0, 0, 0),       RGBColor(255, 255, 255),
        RGBColor(105, 105, 105), RGBColor(227, 227, 227), RGBColor(0, 0, 0),
        RGBColor(255, 255, 225), RGBColor(0, 0, 0),       RGBColor(0, 102, 204),
        RGBColor(185, 209, 234), RGBColor(215, 228, 242), RGBColor(0, 120, 215),
        RGBColor(240, 240, 240)};
    if (index < 0 || index >= static_cast<int>(table.size()))
        return clBlack;
    return table[static_cast<std::size_t>(index)];
}

TColor GetSysColor(int index)
{
    if (const SysColorSource& source = installedSource())
        return source(index) & 0x00FFFFFF;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const auto role = paletteRole(index))
            return fromQColor(QGuiApplication::palette().color(QPalette::Active, *role));
    }
    return defaultSysColor(index);
}

void setSysColorSource(SysColorSource source)
{
    installedSource() = std::move(source);
}

} // namespace platform
