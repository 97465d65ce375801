// CreateSpectrumBitmap over bounded sizes (0, 1 and negative included): six bands of extent / 6
// with the rest in the last, rows (horizontal) or columns (vertical) alike, and every pixel within
// its band's stops.
#include "FormToolz.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <array>

namespace {

// Red, yellow, green, cyan, blue, magenta and red again, as red, green, blue.
constexpr std::array<std::array<int, 3>, 7> stops = {{{255, 0, 0},
                                                      {255, 255, 0},
                                                      {0, 255, 0},
                                                      {0, 255, 255},
                                                      {0, 0, 255},
                                                      {255, 0, 255},
                                                      {255, 0, 0}}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const std::uint8_t flags = in.byte();
    const bool vertical = flags & 1;
    const bool webSafe = flags & 2;
    const int extent = in.inRange(-3, 800);
    const int across = in.inRange(-3, 12);
    const int width = vertical ? across : extent;
    const int height = vertical ? extent : across;

    const std::optional<QImage> made =
        FormToolz::CreateSpectrumBitmap(width, height, vertical, webSafe);
    FUZZ_CHECK(made.has_value());
    const QImage& image = *made;
    if (width <= 0 || height <= 0) {
        FUZZ_CHECK(image.width() == 0 || image.height() == 0);
        return 0;
    }
    FUZZ_CHECK(image.width() == width && image.height() == height);
    FUZZ_CHECK(image.format() == QImage::Format_BGR888);

    const int band = extent / 6;
    for (int along = 0; along < extent; ++along) {
        const int k = band == 0 ? 5 : std::min(along / band, 5);
        const int offset = k * band;
        const int bandExtent = k < 5 ? band : extent - 5 * band;
        const auto& from = stops[static_cast<std::size_t>(k)];
        const auto& to = stops[static_cast<std::size_t>(k + 1)];
        for (int at = 0; at < across; ++at) {
            const int x = vertical ? at : along;
            const int y = vertical ? along : at;
            const uchar* pixel = image.constScanLine(y) + 3 * x;
            for (int c = 0; c < 3; ++c) {
                const int got = pixel[2 - c];
                FUZZ_CHECK(got >= std::min(from[c], to[c]) && got <= std::max(from[c], to[c]));
                FUZZ_CHECK(got == fuzz::gradientChannel(from[c], to[c], along - offset, bandExtent,
                                                        webSafe));
                // Across the bands' direction nothing changes.
                const uchar* firstAcross =
                    vertical ? image.constScanLine(y) : image.constScanLine(0) + 3 * x;
                FUZZ_CHECK(got == firstAcross[2 - c]);
            }
        }
    }
    // Red stands at both ends: at the start once the first band has a pixel, at the end once
    // the last band has two.
    const uchar* first = image.constScanLine(0);
    const uchar* last = image.constScanLine(height - 1) + 3 * (width - 1);
    if (band >= 1)
        FUZZ_CHECK(first[0] == 0 && first[1] == 0 && first[2] == 255);
    if (extent - 5 * band >= 2)
        FUZZ_CHECK(last[0] == 0 && last[1] == 0 && last[2] == 255);
    return 0;
}
