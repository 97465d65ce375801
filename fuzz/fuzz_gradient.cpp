// CreateGradientBitmap over bounded sizes (0, 1 and negative included) and any colour values,
// system colours resolved through a table the input chooses. Every pixel is checked against
// the rule written out again here.
#include "FormToolz.h"
#include "FuzzSupport.h"

#include <algorithm>

namespace {

fuzz::SysColorTable sysColors;

TColor colour(fuzz::Reader& in)
{
    const std::uint8_t mode = in.byte();
    const std::uint32_t raw = in.u32();
    // Half of them system colours, with the usual 0xFF top byte or any other negative one.
    if (mode % 4 == 0)
        return static_cast<TColor>(0xFF000000U | (raw & 0xFF));
    if (mode % 4 == 1)
        return static_cast<TColor>(raw | 0x80000000U);
    return static_cast<TColor>(raw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const std::uint8_t flags = in.byte();
    const bool vertical = flags & 1;
    const bool webSafe = flags & 2;
    const int extent = in.inRange(-3, 700);
    const int across = in.inRange(-3, 24);
    const TColor start = colour(in);
    const TColor end = colour(in);
    sysColors.fill(in);
    sysColors.install();

    const int width = vertical ? across : extent;
    const int height = vertical ? extent : across;
    const QImage image =
        FormToolz::CreateGradientBitmap(width, height, start, end, vertical, webSafe);
    if (width <= 0 || height <= 0) {
        FUZZ_CHECK(image.width() == 0 || image.height() == 0);
        return 0;
    }
    FUZZ_CHECK(image.width() == width && image.height() == height);
    FUZZ_CHECK(image.format() == QImage::Format_BGR888);

    const auto s = sysColors.channels(start);
    const auto e = sysColors.channels(end);
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int i = vertical ? y : x;
            const uchar* pixel = row + 3 * x;
            for (int c = 0; c < 3; ++c) {
                const int got = pixel[2 - c];
                FUZZ_CHECK(got == fuzz::gradientChannel(s[c], e[c], i, extent, webSafe));
                if (!webSafe && extent >= 2)
                    FUZZ_CHECK(got >= std::min(s[c], e[c]) && got <= std::max(s[c], e[c]));
            }
        }
    }

    // The end pixels are the end colours (web-safe rounded when asked).
    if (extent >= 2) {
        const uchar* first = image.constScanLine(0);
        const uchar* last = image.constScanLine(height - 1) + 3 * (width - 1);
        for (int c = 0; c < 3; ++c) {
            FUZZ_CHECK(first[2 - c] == (webSafe ? fuzz::webSafeReference(s[c]) : s[c]));
            FUZZ_CHECK(last[2 - c] == (webSafe ? fuzz::webSafeReference(e[c]) : e[c]));
        }
    }
    return 0;
}
