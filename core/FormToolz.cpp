#include "FormToolz.h"

#include "FormCanvas.h"
#include "Toolz.h"

#include <array>
#include <bit>
#include <cstring>

namespace FormToolz {
namespace {

constexpr std::array<std::uint8_t, 256> webSafeTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const int lo = v / 51 * 51;
        const int cut = (lo + lo + 51) / 2;
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v >= cut ? lo + 51 : lo);
    }
    return table;
}();

struct Rgb
{
    int red;
    int green;
    int blue;
};

Rgb channelsOf(TColor color)
{
    return {RedOf(color), GreenOf(color), BlueOf(color)};
}

// One channel along a gradient of n steps: value(i) = (start + MulDiv(i, end - start, n - 1))
// taken modulo 256. The quotient is carried from step to step instead of divided afresh, with
// the same rounding as MulDiv (an exact half away from zero): with D = 2 * |end - start| and
// C = 2 * (n - 1), the move at step i is floor((i * D + C / 2) / C), so each step adds D / C
// and carries one more whenever the remainder reaches C. Needs n >= 2.
class ChannelRamp
{
public:
    ChannelRamp(int start, int end, std::int64_t n)
        : value_(start), sign_(end < start ? -1 : 1), divisor2_(2 * (n - 1)), remainder_(n - 1)
    {
        const std::int64_t delta2 =
            2 * (end < start ? std::int64_t{start} - end : std::int64_t{end} - start);
        wholeStep_ = delta2 / divisor2_;
        restStep_ = delta2 % divisor2_;
    }

    // The value at the current step; then moves to the next step.
    std::uint8_t next()
    {
        const auto value = static_cast<std::uint8_t>(value_ & 0xFF);
        // Without a branch: the carries follow no pattern a predictor could learn.
        remainder_ += restStep_;
        const std::int64_t carry = remainder_ >= divisor2_ ? 1 : 0;
        remainder_ -= carry * divisor2_;
        value_ += sign_ * (wholeStep_ + carry);
        return value;
    }

private:
    std::int64_t value_;
    std::int64_t sign_;
    std::int64_t divisor2_;
    std::int64_t remainder_;
    std::int64_t wholeStep_ = 0;
    std::int64_t restStep_ = 0;
};

inline void putPixel(uchar* p, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

// Fills `count` pixels from `p` with one colour. Eight pixels make 24 bytes, three 64-bit
// words, so a run is written a word at a time rather than a byte at a time. The words are kept
// apart (not an array) so that they stay in registers: a 16-byte reload of two 8-byte stores
// would stall on every row.
void fillPixels(uchar* p, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::uint64_t w0, w1, w2;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t bgr = b | (g << 8) | (std::uint64_t{r} << 16);
        w0 = bgr | (bgr << 24) | (bgr << 48);
        w1 = (bgr >> 16) | (bgr << 8) | (bgr << 32) | (bgr << 56);
        w2 = (bgr >> 8) | (bgr << 16) | (bgr << 40);
    } else {
        uchar pattern[24];
        for (int i = 0; i < 8; ++i)
            putPixel(pattern + 3 * i, r, g, b);
        std::memcpy(&w0, pattern, 8);
        std::memcpy(&w1, pattern + 8, 8);
        std::memcpy(&w2, pattern + 16, 8);
    }
    int x = 0;
    for (; x + 8 <= count; x += 8, p += 24) {
        std::memcpy(p, &w0, 8);
        std::memcpy(p + 8, &w1, 8);
        std::memcpy(p + 16, &w2, 8);
    }
    for (; x < count; ++x, p += 3)
        putPixel(p, r, g, b);
}

// Writes a gradient into the w by h rectangle of `image` at (x0, y0). The rectangle must lie
// inside the image and be non-empty.
void fillGradient(QImage& image, int x0, int y0, int w, int h, Rgb s, Rgb e, bool vertical,
                  bool webSafe)
{
    const qsizetype stride = image.bytesPerLine();
    uchar* origin = image.bits() + y0 * stride + 3 * static_cast<qsizetype>(x0);
    const int n = vertical ? h : w;

    // An extent of 1 has no divisor: its single line shows the start colour.
    const auto ramp = [n](int from, int to) {
        return n == 1 ? ChannelRamp(from, from, 2) : ChannelRamp(from, to, n);
    };
    // Three locals rather than an array, so that the compiler keeps the ramps in registers.
    ChannelRamp red = ramp(s.red, e.red);
    ChannelRamp green = ramp(s.green, e.green);
    ChannelRamp blue = ramp(s.blue, e.blue);
    const auto round = [webSafe](std::uint8_t v) { return webSafe ? webSafeTable[v] : v; };

    if (!vertical) {
        for (int x = 0; x < w; ++x)
            putPixel(origin + 3 * x, round(red.next()), round(green.next()), round(blue.next()));
        for (int y = 1; y < h; ++y)
            std::memcpy(origin + y * stride, origin, 3 * static_cast<std::size_t>(w));
    } else {
        for (int y = 0; y < h; ++y)
            fillPixels(origin + y * stride, w, round(red.next()), round(green.next()),
                       round(blue.next()));
    }
}

QImage newImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    return QImage(width, height, QImage::Format_BGR888); // null when it cannot be allocated
}

// The outline's four lines in drawing order: top, left, bottom, right.
void outline(FormCanvas& form, const ControlBounds& c, int distance, TColor first, TColor second)
{
    const int a = distance;
    const int b = a + 1;
    const int L = c.Left, T = c.Top, W = c.Width, H = c.Height;
    form.setPenColor(first);
    form.drawLine(L - b, T - b, L + W + b, T - b);
    form.drawLine(L - b, T - b, L - b, T + H + b);
    form.setPenColor(second);
    form.drawLine(L - b, T + H + a, L + W + b, T + H + a);
    form.drawLine(L + W + a, T - b, L + W + a, T + H + b);
}

} // namespace

TColor LightenColor(TColor color, std::int32_t amount)
{
    const auto step = [amount](std::uint8_t c) {
        return static_cast<std::uint8_t>(Toolz::EnsureInRange(std::int64_t{c} + amount, 0, 255));
    };
    return RGBColor(step(RedOf(color)), step(GreenOf(color)), step(BlueOf(color)));
}

TColor DarkenColor(TColor color, std::int32_t amount)
{
    const auto step = [amount](std::uint8_t c) {
        return static_cast<std::uint8_t>(Toolz::EnsureInRange(std::int64_t{c} - amount, 0, 255));
    };
    return RGBColor(step(RedOf(color)), step(GreenOf(color)), step(BlueOf(color)));
}

std::uint8_t WebSafeChannel(std::uint8_t value)
{
    return webSafeTable[value];
}

QImage CreateGradientBitmap(int width, int height, TColor start, TColor end, bool vertical,
                            bool webSafe)
{
    QImage image = newImage(width, height);
    if (image.isNull())
        return {};
    fillGradient(image, 0, 0, width, height, channelsOf(start), channelsOf(end), vertical, webSafe);
    return image;
}

std::optional<QImage> CreateSpectrumBitmap(int width, int height, bool vertical, bool webSafe)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image = newImage(width, height);
    if (image.isNull())
        return std::nullopt;

    static constexpr std::array<TColor, 7> stops = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                                    0xFF0000, 0xFF00FF, 0x0000FF};
    const int extent = vertical ? height : width;
    const int band = extent / 6;
    for (int k = 0; k < 6; ++k) {
        const int offset = k * band;
        const int size = k < 5 ? band : extent - 5 * band;
        if (size == 0)
            continue;
        const Rgb from = channelsOf(stops[static_cast<std::size_t>(k)]);
        const Rgb to = channelsOf(stops[static_cast<std::size_t>(k + 1)]);
        if (vertical)
            fillGradient(image, 0, offset, width, size, from, to, true, webSafe);
        else
            fillGradient(image, offset, 0, size, height, from, to, false, webSafe);
    }
    return image;
}

void DrawControlFrame(FormCanvas& form, const ControlBounds& control, TColor color, int distance)
{
    outline(form, control, distance, color, color);
}

void DrawControlBevel(FormCanvas& form, const ControlBounds& control, bool raised, int distance,
                      TColor light, TColor dark)
{
    outline(form, control, distance, raised ? light : dark, raised ? dark : light);
}

void DrawEtchedLine(FormCanvas& form, int startX, int startY, int endX, int endY, bool horizontal,
                    TColor light, TColor dark)
{
    form.setPenColor(dark);
    form.drawLine(startX, startY, endX, endY);
    form.setPenColor(light);
    if (horizontal)
        form.drawLine(startX, startY + 1, endX, endY + 1);
    else
        form.drawLine(startX + 1, startY, endX + 1, endY);
}

void DrawFormBevel(FormCanvas& form, const ControlBounds& control, bool raised, int distance,
                   std::int32_t amount)
{
    DrawControlBevel(form, control, raised, distance, LightenColor(form.Color(), amount),
                     DarkenColor(form.Color(), amount));
}

void DrawFormEtchedLine(FormCanvas& form, int startX, int startY, int endX, int endY,
                        bool horizontal, std::int32_t amount)
{
    DrawEtchedLine(form, startX, startY, endX, endY, horizontal, LightenColor(form.Color(), amount),
                   DarkenColor(form.Color(), amount));
}

} // namespace FormToolz
