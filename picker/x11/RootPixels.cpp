#include "RootPixels.h"

namespace RootPixels {

namespace {

// The bit a mask of one whole byte starts at, or -1.
int byteShift(std::uint32_t mask)
{
    for (int shift = 0; shift <= 24; shift += 8) {
        if (mask == 0xFFU << shift)
            return shift;
    }
    return -1;
}

struct Cleanup
{
    std::function<void()> release;
};

} // namespace

QImage imageOf(unsigned char* data, int width, int height, qsizetype stride, const Masks& masks,
               std::function<void()> release)
{
    const int red = byteShift(masks.red);
    const int green = byteShift(masks.green);
    const int blue = byteShift(masks.blue);
    if (!data || width <= 0 || height <= 0 || stride < qsizetype(width) * 4 || red < 0 ||
        green < 0 || blue < 0 || red == green || green == blue || red == blue) {
        if (release)
            release();
        return {};
    }
    // RGB32 holds red in bits 16-23, green in 8-15, blue in 0-7 and 0xff above them, which
    // painting copies as alpha where the target has one; the server leaves the unused byte as
    // it likes.
    const bool asRgb32 = red == 16 && green == 8 && blue == 0;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = line[x];
            line[x] = asRgb32 ? (pixel | 0xFF000000U)
                              : (0xFF000000U | ((pixel >> red) & 0xFF) << 16 |
                                 ((pixel >> green) & 0xFF) << 8 | ((pixel >> blue) & 0xFF));
        }
    }
    auto* cleanup = new Cleanup{std::move(release)};
    return QImage(
        data, width, height, stride, QImage::Format_RGB32,
        [](void* info) {
            auto* owned = static_cast<Cleanup*>(info);
            if (owned->release)
                owned->release();
            delete owned;
        },
        cleanup);
}

} // namespace RootPixels
