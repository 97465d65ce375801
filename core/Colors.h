#pragma once
// Reading a TColor: system colours resolved to the colour they stand for at the moment of the
// call, channels taken apart, and the conversion to and from Qt's colours. Kept apart from the
// images and the decoration so that the canvas adapter can use it without the drawing routines.
#include "ColorConversion.h"
#include "TColor.h"

#include <QColor>

#include <cstdint>

namespace FormToolz {

// A system colour replaced by its current plain colour; any other value with its top byte
// cleared.
[[nodiscard]] TColor ResolveColor(TColor color);

[[nodiscard]] std::uint8_t RedOf(TColor color);
[[nodiscard]] std::uint8_t GreenOf(TColor color);
[[nodiscard]] std::uint8_t BlueOf(TColor color);

// System colours are resolved first.
[[nodiscard]] QColor toQColor(TColor color);
using platform::fromQColor;

} // namespace FormToolz
