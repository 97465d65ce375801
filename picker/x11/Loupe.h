#pragma once
// The magnifying loupe of the screen picker, worked out in device pixels: which pixels it shows
// around the hot spot at a zoom, where it sits beside the pointer, and its picture. Every pixel
// is magnified as a solid square, never smoothed.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace Loupe {

// The zoom levels the wheel steps through, and the one a pick starts with.
inline constexpr int Zooms[] = {4, 6, 8, 10, 12, 16, 20, 24};
inline constexpr int DefaultZoom = 10;

// The next zoom level in the wheel's direction (`steps` > 0 zooms in), held at the ends.
[[nodiscard]] int nextZoom(int zoom, int steps);

// How many screen pixels the loupe shows across: odd, so the hot spot is the centre, and fewer
// as the zoom grows (11 at 10x).
[[nodiscard]] int span(int zoom);

// The loupe's picture size for a zoom at a display scale: the magnified square, its frame and
// the strip with the colour's code beneath.
[[nodiscard]] QSize pictureSize(int zoom, qreal scale);

// Where the picture goes for the hot spot `hot` on a screen of `screen` device pixels: below
// right of the pointer, flipped to the other side where it would leave the screen.
[[nodiscard]] QRect placement(QPoint hot, QSize picture, QSize screen, qreal scale);

// The picture: the `span` x `span` pixels of `capture` around `hot` magnified `zoom` times,
// the centre pixel outlined, and its "#RRGGBB" below. Pixels outside the capture show black.
[[nodiscard]] QImage picture(const QImage& capture, QPoint hot, int zoom, qreal scale);

} // namespace Loupe
