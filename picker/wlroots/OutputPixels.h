#pragma once
// The arithmetic between what a wlroots compositor hands a client and the device pixels the user
// sees: a pointer position in wl_fixed surface coordinates to a device pixel, a screencopy
// buffer (any of the formats read here, y-inverted or not, in the output's own orientation) to
// a picture of the output as it is shown, in device pixels, one 32-bit word per pixel.
//
// Output transforms are those of wl_output (0 normal, 1..3 for 90, 180 and 270 degrees, 4..7
// the same flipped). A screencopy buffer holds the output's pixels before the transform: it is
// shown turned clockwise by the transform's angle, then, for the flipped ones, mirrored left to
// right (as sway shows it and grim reads it).
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <vector>

namespace OutputPixels {

// The device pixel under a surface position, per axis: floor(position × device ÷ logical),
// worked out in one step from the 24.8 fixed-point value, so that at scale 2 every device pixel
// can be reached and none is skipped at a fractional scale. `logical` ≤ 0 gives 0.
[[nodiscard]] int devicePixel(std::int32_t fixedPosition, int logical, int device);
[[nodiscard]] QPoint devicePixel(std::int32_t fixedX, std::int32_t fixedY, QSize logical,
                                 QSize device);

// Where each output's device pixels start on one desktop of device pixels, from the outputs'
// logical places and sizes and their device sizes. Along each axis, every stretch of the
// logical layout counts at the scale of the outputs over it (the largest, where outputs of
// different scales share it), so that outputs side by side stay side by side at mixed scales
// and at one scale s an output at logical x starts at device x × s. Negative places stay
// negative.
[[nodiscard]] std::vector<QPoint> deviceOrigins(const std::vector<QPoint>& logicalPositions,
                                                const std::vector<QSize>& logicalSizes,
                                                const std::vector<QSize>& deviceSizes);

// The size of the output as shown for a buffer of `buffer` pixels: width and height swap for
// the transforms that turn it by 90 or 270 degrees.
[[nodiscard]] QSize shownSize(QSize buffer, int transform);

// Where the buffer pixel `buffer` of a `size` buffer is shown, for an output transform and the
// screencopy y_invert flag (the buffer's rows bottom up, put right first). Values of
// `transform` outside 0..7 are taken as 0.
[[nodiscard]] QPoint shownPixel(QPoint buffer, QSize size, int transform, bool yInvert);

// Whether the formats can be read (the 8-bit and 10-bit RGB formats with or without alpha, in
// either channel order; alpha is ignored, an output shows no transparency).
[[nodiscard]] bool readableFormat(std::uint32_t shmFormat);
// Whether a buffer of this format is shown as it is: wl_shm's XRGB8888 and ARGB8888, which are
// QImage::Format_RGB32's words once the unused byte is 0xff.
[[nodiscard]] bool nativeFormat(std::uint32_t shmFormat);

// One pixel of a readable format (a little-endian word as it lies in the buffer) as 0xffRRGGBB;
// 10-bit channels are rounded to the nearest 8-bit value.
[[nodiscard]] std::uint32_t toRgb32(std::uint32_t word, std::uint32_t shmFormat);

// Turns a buffer of a readable format into QImage::Format_RGB32 words where it lies. False, and
// the buffer untouched, for a format that cannot be read or a stride too short for the width.
bool convertInPlace(uchar* data, int width, int height, qsizetype stride, std::uint32_t shmFormat);

// The output as shown, into `shown` (Format_RGB32, of `shownSize`), from a buffer already
// converted to RGB32 words. False when the sizes do not match.
bool orient(const QImage& buffer, int transform, bool yInvert, QImage& shown);

} // namespace OutputPixels
