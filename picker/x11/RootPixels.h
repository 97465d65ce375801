#pragma once
// The X server's pixels of a screen (a GetImage reply in Z format, 32 bits a pixel in this
// machine's byte order) as an image, read through the visual's channel masks: a server whose
// visual keeps blue in the high byte (BGR) gives the same colours as one that keeps red there.
#include <QImage>

#include <cstdint>
#include <functional>

namespace RootPixels {

struct Masks
{
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

// The pixels at `data` (`width` x `height`, `stride` bytes a row, at least `width` * 4), in
// place, as an RGB32 image that calls `release` when it no longer needs them. A null image
// (and `release` called at once) where the masks are not three distinct whole bytes of the
// word, the only layouts read here.
[[nodiscard]] QImage imageOf(unsigned char* data, int width, int height, qsizetype stride,
                             const Masks& masks, std::function<void()> release);

} // namespace RootPixels
