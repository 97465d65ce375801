/*
 * Resolves a TColor to a plain 0x00BBGGRR value, with red in the low byte, and builds the channel
 * readers and the Qt conversion on that one resolution.
 */
#include "Colors.h"

#include "SysColors.h"

namespace FormToolz {

TColor ResolveColor(TColor color)
{
    // The low byte picks the system colour; the platform's answer is masked too, so the top byte
    // is always zero.
    if (isSystemColor(color))
        return platform::GetSysColor(color & 0xFF) & 0x00FFFFFF;
    return color & 0x00FFFFFF;
}

std::uint8_t RedOf(TColor color)
{
    return static_cast<std::uint8_t>(ResolveColor(color) & 0xFF);
}

std::uint8_t GreenOf(TColor color)
{
    return static_cast<std::uint8_t>((ResolveColor(color) >> 8) & 0xFF);
}

std::uint8_t BlueOf(TColor color)
{
    return static_cast<std::uint8_t>((ResolveColor(color) >> 16) & 0xFF);
}

QColor toQColor(TColor color)
{
    return platform::toQColor(ResolveColor(color));
}

} // namespace FormToolz
