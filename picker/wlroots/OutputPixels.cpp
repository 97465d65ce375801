/*
 * Provides the pixel arithmetic behind a wlroots picker. deviceOrigins lays the outputs out on one
 * desktop of device pixels by running axisOrigins separately on the x and y axes, and devicePixel
 * maps a fixed-point pointer position to a device pixel. A screencopy buffer is first rewritten by
 * convertInPlace into RGB32 words, one pixel at a time through toRgb32. orient then copies it into
 * the shown orientation, placing each pixel where shownPixel says. orient refuses anything that is
 * not already RGB32, so the conversion has to come first.
 */
#include "OutputPixels.h"

#include <QtEndian>

#include <wayland-client-protocol.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace OutputPixels {

namespace {

// floor(a / b) for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division truncates toward zero, so a negative quotient with a remainder is lowered by
    // one: for a = -3 and b = 2, q = -1, the remainder is nonzero, and the result is -2 =
    // floor(-1.5).
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::uint32_t eightBits(std::uint32_t tenBits)
{
    // Rounds to the nearest 8-bit value: 512 gives (130560 + 511) / 1023 = 128, and 1023 gives
    // 255. The largest product, 1023 × 255, fits easily in 32 bits.
    return (tenBits * 255 + 511) / 1023;
}

bool turned(int transform)
{
    // These four transforms swap the output's width and height.
    return transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
           transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 ||
           transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

// One output along one axis: its logical start, its logical length, and its length in device
// pixels.
struct Span
{
    int start;
    int length;
    int device;
};

std::vector<int> axisOrigins(const std::vector<Span>& spans)
{
    std::vector<int> edges;
    // Starts at 1, so gaps count at scale 1 when no output has a positive logical length.
    double widest = 1;
    for (const Span& span : spans) {
        edges.push_back(span.start);
        edges.push_back(span.start + span.length);
        if (span.length > 0)
            widest = std::max(widest, double(span.device) / span.length);
    }
    std::sort(edges.begin(), edges.end());
    // Sorted, distinct edges; each stretch runs between two neighbouring edges.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // The scale of each stretch between two edges: that of the outputs over it, the largest
    // where several are; a stretch with none (a gap) counts at the largest scale of all.
    std::vector<double> factors;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        double factor = 0;
        for (const Span& span : spans) {
            // Only outputs that cover the whole stretch decide its scale.
            if (span.length > 0 && span.start <= edges[i] &&
                span.start + span.length >= edges[i + 1])
                factor = std::max(factor, double(span.device) / span.length);
        }
        factors.push_back(factor > 0 ? factor : widest);
    }
    std::vector<long long> device(edges.size(), 0);
    if (!edges.empty())
        device[0] = std::llround(std::floor(edges[0] * (factors.empty() ? 1 : factors[0])));
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        device[i + 1] = device[i] + std::llround(double(edges[i + 1] - edges[i]) * factors[i]);
    std::vector<int> origins;
    for (const Span& span : spans) {
        // Every start is one of the edges, so lower_bound lands on it exactly.
        const auto at = std::lower_bound(edges.begin(), edges.end(), span.start) - edges.begin();
        origins.push_back(
            int(std::clamp<long long>(device[std::size_t(at)], INT32_MIN / 2, INT32_MAX / 2)));
    }
    return origins;
}

} // namespace

std::vector<QPoint> deviceOrigins(const std::vector<QPoint>& logicalPositions,
                                  const std::vector<QSize>& logicalSizes,
                                  const std::vector<QSize>& deviceSizes)
{
    // Entries beyond the shortest of the three vectors are ignored.
    const std::size_t count =
        std::min({logicalPositions.size(), logicalSizes.size(), deviceSizes.size()});
    std::vector<Span> xs;
    std::vector<Span> ys;
    for (std::size_t i = 0; i < count; ++i) {
        // A negative logical size counts as 0, and axisOrigins leaves such spans out of every
        // scale.
        xs.push_back({logicalPositions[i].x(), std::max(0, logicalSizes[i].width()),
                      deviceSizes[i].width()});
        ys.push_back({logicalPositions[i].y(), std::max(0, logicalSizes[i].height()),
                      deviceSizes[i].height()});
    }
    const std::vector<int> x = axisOrigins(xs);
    const std::vector<int> y = axisOrigins(ys);
    std::vector<QPoint> origins;
    for (std::size_t i = 0; i < count; ++i)
        origins.emplace_back(x[i], y[i]);
    return origins;
}

int devicePixel(std::int32_t fixedPosition, int logical, int device)
{
    // Also keeps the division below from dividing by zero.
    if (logical <= 0)
        return 0;
    // Worked example: 100.5 in 24.8 fixed point is 25728. With logical 1920 and device 3840: 25728
    // × 3840 / (1920 × 256) = 201. The 64-bit product cannot overflow.
    return int(floorDiv(std::int64_t(fixedPosition) * device, std::int64_t(logical) * 256));
}

QPoint devicePixel(std::int32_t fixedX, std::int32_t fixedY, QSize logical, QSize device)
{
    return {devicePixel(fixedX, logical.width(), device.width()),
            devicePixel(fixedY, logical.height(), device.height())};
}

QSize shownSize(QSize buffer, int transform)
{
    return turned(transform) ? buffer.transposed() : buffer;
}

QPoint shownPixel(QPoint buffer, QSize size, int transform, bool yInvert)
{
    if (transform < 0 || transform > 7)
        transform = WL_OUTPUT_TRANSFORM_NORMAL;
    const int w = size.width();
    const int h = size.height();
    const int x = buffer.x();
    // y_invert is undone first, so the rotation always starts from top-down rows.
    const int y = yInvert ? h - 1 - buffer.y() : buffer.y();
    // Turned clockwise, then flipped left to right.
    QPoint shown;
    int width = w;
    // The low two bits give the clockwise quarter turns. For a 4×2 buffer at transform 1, pixel
    // (0,0) goes to (1,0) on a 2-wide output; `width` keeps that shown width for the mirror below.
    switch (transform & 3) {
    case 1:
        shown = {h - 1 - y, x};
        width = h;
        break;
    case 2:
        shown = {w - 1 - x, h - 1 - y};
        break;
    case 3:
        shown = {y, w - 1 - x};
        width = h;
        break;
    default:
        shown = {x, y};
        break;
    }
    // WL_OUTPUT_TRANSFORM_FLIPPED and the values above it mirror the already-turned pixel across
    // the shown width.
    if (transform >= WL_OUTPUT_TRANSFORM_FLIPPED)
        shown.setX(width - 1 - shown.x());
    return shown;
}

bool readableFormat(std::uint32_t shmFormat)
{
    switch (shmFormat) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888:
    case WL_SHM_FORMAT_XRGB2101010:
    case WL_SHM_FORMAT_ARGB2101010:
    case WL_SHM_FORMAT_XBGR2101010:
    case WL_SHM_FORMAT_ABGR2101010:
        return true;
    default:
        return false;
    }
}

bool nativeFormat(std::uint32_t shmFormat)
{
    return shmFormat == WL_SHM_FORMAT_XRGB8888 || shmFormat == WL_SHM_FORMAT_ARGB8888;
}

std::uint32_t toRgb32(std::uint32_t word, std::uint32_t shmFormat)
{
    std::uint32_t r = 0;
    std::uint32_t g = 0;
    std::uint32_t b = 0;
    switch (shmFormat) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
        // These words are already 0xXXRRGGBB, so only the top byte needs forcing to 0xff.
        return word | 0xff000000U;
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888:
        // In the BGR order red sits in the lowest byte.
        r = word & 0xff;
        g = (word >> 8) & 0xff;
        b = (word >> 16) & 0xff;
        break;
    case WL_SHM_FORMAT_XRGB2101010:
    case WL_SHM_FORMAT_ARGB2101010:
        // The channels take bits 20–29, 10–19 and 0–9; the top two bits (alpha or unused) are
        // dropped.
        r = eightBits((word >> 20) & 0x3ff);
        g = eightBits((word >> 10) & 0x3ff);
        b = eightBits(word & 0x3ff);
        break;
    case WL_SHM_FORMAT_XBGR2101010:
    case WL_SHM_FORMAT_ABGR2101010:
        r = eightBits(word & 0x3ff);
        g = eightBits((word >> 10) & 0x3ff);
        b = eightBits((word >> 20) & 0x3ff);
        break;
    default:
        // A format that cannot be read becomes opaque black.
        return 0xff000000U;
    }
    return 0xff000000U | (r << 16) | (g << 8) | b;
}

bool convertInPlace(uchar* data, int width, int height, qsizetype stride, std::uint32_t shmFormat)
{
    // Every check comes before any write, which is why a false return leaves the buffer untouched.
    if (!readableFormat(shmFormat) || width < 0 || height < 0 || stride < qsizetype(width) * 4)
        return false;
    for (int y = 0; y < height; ++y) {
        uchar* line = data + y * stride;
        for (int x = 0; x < width; ++x) {
            // wl_shm words lie little-endian in memory; memcpy writes the converted word back in
            // the machine's order, as Format_RGB32 expects.
            const std::uint32_t word = qFromLittleEndian<std::uint32_t>(line + x * 4);
            // RGB32 words are in the machine's byte order.
            const std::uint32_t rgb = toRgb32(word, shmFormat);
            std::memcpy(line + x * 4, &rgb, 4);
        }
    }
    return true;
}

bool orient(const QImage& buffer, int transform, bool yInvert, QImage& shown)
{
    // Checked before anything is written to `shown`.
    if (buffer.format() != QImage::Format_RGB32 || shown.format() != QImage::Format_RGB32 ||
        shown.size() != shownSize(buffer.size(), transform))
        return false;
    const QSize size = buffer.size();
    uchar* bits = shown.bits();
    const qsizetype stride = shown.bytesPerLine();
    for (int y = 0; y < size.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(buffer.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QPoint to = shownPixel({x, y}, size, transform, yInvert);
            // Writes through the destination's own bytesPerLine, which may exceed four bytes times
            // the width.
            std::memcpy(bits + to.y() * stride + qsizetype(to.x()) * 4, line + x, 4);
        }
    }
    return true;
}

} // namespace OutputPixels
