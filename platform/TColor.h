#pragma once
// The program's colour value: a signed 32-bit integer holding 0x00BBGGRR, red in the low byte.
// A value with the top bit set names a system colour whose index is its low byte; it must be
// resolved (GetSysColor) before its channels are read.
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000FU);

[[nodiscard]] constexpr bool isSystemColor(TColor c)
{
    return c < 0;
}

// A plain colour from its three channels.
[[nodiscard]] constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}
