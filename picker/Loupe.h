#pragma once
// The magnifying loupe of the screen picker, worked out in device pixels: which pixels it shows
// around the hot spot at a zoom, where it sits beside the pointer, and its picture. Every pixel
// is magnified as a solid square, never smoothed. Its size is set in logical pixels, so that it
// looks the same size at every display scale.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace Loupe {

// The zoom levels (device pixels per screen pixel) the wheel steps through, and the one a pick
// starts with.
inline constexpr int Zooms[] = {4, 6, 8, 10, 12, 16, 20, 24};
inline constexpr int DefaultZoom = 10;
// From this zoom on, a faint grid separates the pixels.
inline constexpr int GridZoom = 8;

// The zoom level `steps` levels on from `zoom` (`steps` > 0 zooms in), held at the ends.
[[nodiscard]] int nextZoom(int zoom, int steps);

// How many screen pixels the loupe shows across at a display scale: odd, so the hot spot is
// the centre, and fewer as the zoom grows (11 at 10x and scale 1).
[[nodiscard]] int span(int zoom, qreal scale = 1);

// The width of the frame around the magnified square, in device pixels.
[[nodiscard]] int frameWidth(qreal scale);

// The loupe's picture size for a zoom at a display scale: the magnified square, its frame and
// the strip with the colour's code beneath.
[[nodiscard]] QSize pictureSize(int zoom, qreal scale);

// Where the picture goes for the hot spot `hot` on a screen of `screen` device pixels: below
// right of the pointer, flipped to the other side where it would leave the screen.
[[nodiscard]] QRect placement(QPoint hot, QSize picture, QSize screen, qreal scale);

// The picture, in device pixels (its device-pixel ratio is `scale`): the `span` x `span`
// pixels of `source` around `hot` magnified `zoom` times, the centre pixel outlined, and
// `text` below, on one line (line breaks shown as blanks). Pixels outside `source`, outside
// `shown` when it is given, or fully transparent in `source` (no monitor shows them) show a
// neutral hatch.
[[nodiscard]] QImage picture(const QImage& source, QPoint hot, int zoom, qreal scale,
                             const QString& text, const QRect& shown = QRect());

} // namespace Loupe
