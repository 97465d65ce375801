#pragma once
// Colours, gradient and spectrum images, and the decoration drawn on the main window.
#include "Colors.h"
#include "TColor.h"

#include <QImage>

#include <cstdint>
#include <optional>

class FormCanvas;

namespace FormToolz {

// Each channel moved by `amount` (up for Lighten, down for Darken) and clamped to 0..255;
// always a plain colour. The sums are formed in 64 bits, so no amount wraps around.
[[nodiscard]] TColor LightenColor(TColor color, std::int32_t amount);
[[nodiscard]] TColor DarkenColor(TColor color, std::int32_t amount);

// The channel rounded to one of 0, 51, 102, 153, 204, 255. The cut points 25, 76, 127, 178 and
// 229 lie half a unit below the midpoints and go up.
[[nodiscard]] std::uint8_t WebSafeChannel(std::uint8_t value);

// Images are QImage::Format_BGR888: row 0 at the top, each pixel the bytes blue, green, red.

// A straight run from `start` (left or top edge) to `end` (right or bottom edge). Channel i of
// n along the extent is start + MulDiv(i, end - start, n - 1), then web-safe rounded if asked.
// An extent of 1 shows the start colour. A width or height of 0 or below, or an image that
// cannot be allocated, gives an image without pixels.
[[nodiscard]] QImage CreateGradientBitmap(int width, int height, TColor start, TColor end,
                                          bool vertical, bool webSafe);

// Six gradients end to end through red, yellow, green, cyan, blue, magenta and red: bands of
// extent / 6 pixels (truncated), the last taking the rest. Gives no image only when the image
// cannot be allocated; a width or height of 0 or below gives an image without pixels.
[[nodiscard]] std::optional<QImage> CreateSpectrumBitmap(int width, int height, bool vertical,
                                                         bool webSafe);

// A control's place in the window's client coordinates.
struct ControlBounds
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// One-pixel outline around `control`, leaving `distance` empty pixels between them.
void DrawControlFrame(FormCanvas& form, const ControlBounds& control, TColor color, int distance);

// The outline in two tones: top and left in the first, bottom and right in the second (light
// then dark when raised, dark then light when sunken).
void DrawControlBevel(FormCanvas& form, const ControlBounds& control, bool raised, int distance,
                      TColor light, TColor dark);

// A dark line from start to end and a light one beside it: one pixel below when horizontal,
// one pixel to the right otherwise.
void DrawEtchedLine(FormCanvas& form, int startX, int startY, int endX, int endY, bool horizontal,
                    TColor light, TColor dark);

// The same with tones derived from the window's colour: lightened and darkened by `amount`.
void DrawFormBevel(FormCanvas& form, const ControlBounds& control, bool raised, int distance,
                   std::int32_t amount);
void DrawFormEtchedLine(FormCanvas& form, int startX, int startY, int endX, int endY,
                        bool horizontal, std::int32_t amount);

} // namespace FormToolz
