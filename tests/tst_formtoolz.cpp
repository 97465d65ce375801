// Colours, the gradient and spectrum images, and the decoration drawn on the main window.
//
// The images are checked three ways: against the worked values, against a reference written
// straight from the per-pixel rule (one MulDiv per pixel, where the library works
// incrementally), and for their layout in memory (B, G, R per pixel).
#include "FormCanvas.h"
#include "FormToolz.h"
#include "MainLayout.h"
#include "MulDiv.h"
#include "SysColors.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <cstring>
#include <limits>
#include <string>

using namespace FormToolz;

namespace {

// Colours keep red in the low byte, green in the next and blue in the third, so 0x0000FF is pure
// red and 0xFF0000 pure blue. The channels rows bear this out: 0x00804020 reads as red 0x20, green
// 0x40, blue 0x80.
constexpr TColor Red = 0x0000FF;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Green = 0x00FF00;
constexpr TColor Cyan = 0xFFFF00;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Magenta = 0xFF00FF;
// The spectrum runs through these seven stops, and band k goes from Stops[k] to Stops[k + 1]. The
// first and last stops are the same, so the image ends on the colour it starts with. Because of
// the k + 1, a list of bands can hold at most six entries.
constexpr std::array<TColor, 7> Stops = {Red, Yellow, Green, Cyan, Blue, Magenta, Red};

// The web-safe rounding as a table of ranges, independent of the library's own table.
int webSafeReference(int v)
{
    // Each entry is {lowest, highest, result}. The cuts fall halfway between multiples of 51, so
    // 24 gives 0 and 25 gives 51, 75 gives 51 and 76 gives 102.
    static constexpr std::array<std::array<int, 3>, 6> ranges = {{{0, 24, 0},
                                                                  {25, 75, 51},
                                                                  {76, 126, 102},
                                                                  {127, 177, 153},
                                                                  {178, 228, 204},
                                                                  {229, 255, 255}}};
    for (const auto& r : ranges)
        if (v >= r[0] && v <= r[1])
            return r[2];
    // This is reached only for a value outside 0..255. The callers here pass a byte-masked channel
    // or a channel read from a colour, so the result always comes from the table.
    return -1;
}

// Rgb holds plain ints so that QCOMPARE on whole pixels can name the channel that differs. The
// defaulted equality compares r, g and b in turn.
struct Rgb
{
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// This goes through RedOf, GreenOf and BlueOf, so a system colour is resolved by the source
// installed in init at the moment of the call.
Rgb rgbOf(TColor c)
{
    return {RedOf(c), GreenOf(c), BlueOf(c)};
}

// QCOMPARE finds this overload by argument-dependent lookup, so a failed comparison of two Rgb
// values prints both as "(r, g, b)".
char* toString(const Rgb& c)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b));
}

// The pixel at (x, y) read from the bytes, which are blue, green, red.
Rgb pixelAt(const QImage& image, int x, int y)
{
    // Format_BGR888 stores three bytes per pixel. The row is taken from constScanLine because rows
    // may be padded to a 4-byte boundary: a 279-pixel row holds 837 bytes of data but is 840 long.
    // Byte 0 is blue, which is why red comes from p[2].
    const uchar* p = image.constScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// The gradient exactly as the rule gives it: one MulDiv per pixel. An extent of 1 shows the
// start colour (the rule would divide by zero there).
QImage referenceGradient(int width, int height, TColor start, TColor end, bool vertical,
                         bool webSafe)
{
    // A non-positive size gives a null image. The no-pixel gradient tests expect the same from the
    // library, and a zero-sized spectrum band therefore adds nothing.
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_BGR888);
    const Rgb s = rgbOf(start), e = rgbOf(end);
    // n is the number of lines along the gradient, and i below counts them from 0 to n - 1. The
    // size across the gradient only repeats each line.
    const int n = vertical ? height : width;
    const auto channel = [&](int from, int to, int i) {
        // Line i gets from + MulDiv(i, to - from, n - 1). For black to red over 279 columns,
        // column 138 gives 35190 / 278 = 126.58, which rounds to 127. Column 139 gives exactly
        // 127.5, which rounds to 128. The & 0xFF keeps the sum to one byte before the web-safe
        // rounding.
        const int v = n == 1 ? from : (from + platform::MulDiv(i, to - from, n - 1)) & 0xFF;
        return webSafe ? webSafeReference(v) : v;
    };
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int i = vertical ? y : x;
            // The bytes are written blue, green, red, matching the layout that pixelAt reads back.
            row[3 * x] = uchar(channel(s.b, e.b, i));
            row[3 * x + 1] = uchar(channel(s.g, e.g, i));
            row[3 * x + 2] = uchar(channel(s.r, e.r, i));
        }
    }
    return image;
}

// The spectrum from explicit bands (offset and size along the extent), each a reference
// gradient between neighbouring stops.
QImage referenceSpectrum(int width, int height, bool vertical, bool webSafe,
                         const QList<QPair<int, int>>& bands)
{
    // The image starts black so that any pixel no band covers shows up as a difference. This
    // matters when the band sizes given do not add up to the extent.
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(Qt::black);
    for (qsizetype k = 0; k < bands.size(); ++k) {
        const auto [offset, size] = bands[k];
        // Each band is a whole gradient of its own size along the extent and the full size across
        // it, so its first line is exactly its start stop.
        const QImage band =
            vertical ? referenceGradient(width, size, Stops[k], Stops[k + 1], true, webSafe)
                     : referenceGradient(size, height, Stops[k], Stops[k + 1], false, webSafe);
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x) {
                // The band moves only along the extent. Across it, band and image coordinates
                // coincide.
                const int tx = vertical ? x : x + offset;
                const int ty = vertical ? y + offset : y;
                // One pixel, three bytes, is copied at a time, because a band row and an image row
                // may differ in padding.
                std::memcpy(image.scanLine(ty) + 3 * tx, band.constScanLine(y) + 3 * x, 3);
            }
    }
    return image;
}

// The bands the rule lays out: five of extent / 6 and a last one taking the rest.
QList<QPair<int, int>> ruleBands(int extent)
{
    // For an extent of 383, b is 63. Bands sit at 0, 63, 126, 189 and 252 with size 63, and the
    // last one starts at 315 with size 68. Below 6, b is 0, so five empty bands precede a last
    // band that covers everything.
    const int b = extent / 6;
    QList<QPair<int, int>> bands;
    for (int k = 0; k < 5; ++k)
        bands.append({k * b, b});
    bands.append({5 * b, extent - 5 * b});
    return bands;
}

// Empty when the two images hold the same pixels, else where and how they first differ.
QString firstDifference(const QImage& actual, const QImage& expected)
{
    // The sizes are compared first because the pixel loop below indexes both images with the same
    // coordinates.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    // Two null images of equal size have no pixels, so they count as equal.
    if (actual.isNull())
        return {};
    // Only the actual image's format is checked, since the reference builders produce
    // Format_BGR888 whenever the image has pixels.
    if (actual.format() != QImage::Format_BGR888)
        return QStringLiteral("format %1").arg(int(actual.format()));
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const Rgb a = pixelAt(actual, x, y), e = pixelAt(expected, x, y);
            // Rgb defines only ==, so a difference is written as its negation.
            if (!(a == e))
                return QStringLiteral("pixel (%1, %2) is %3, %4, %5, expected %6, %7, %8")
                    .arg(x)
                    .arg(y)
                    .arg(a.r)
                    .arg(a.g)
                    .arg(a.b)
                    .arg(e.r)
                    .arg(e.g)
                    .arg(e.b);
        }
    return {};
}

// Red, green and blue of the line at position i along a spectrum's extent.
Rgb spectrumLine(const QImage& image, bool vertical, int i, int across = 0)
{
    // across picks the column of a vertical spectrum or the row of a horizontal one. Every line
    // should be uniform across, so callers vary it to check each one.
    return vertical ? pixelAt(image, across, i) : pixelAt(image, i, across);
}

// A window surface for the decoration tests: the window's colour everywhere to start with.
struct Surface
{
    // An opaque background colour. Any pixel the drawing leaves alone keeps it, and the expected
    // images start from the same value, so a stray or missing pixel shows up as a difference.
    static constexpr QRgb Background = 0xFF102030;

    // The surface has the main window's client size, so placements taken from MainLayout fall
    // inside it.
    Surface() : image(MainLayout::Client, QImage::Format_RGB32) { image.fill(Background); }

    QImage image;
};

// Converts a TColor to the QRgb used when comparing surface pixels, so both sides pass through
// toQColor.
QRgb qrgb(TColor c)
{
    return toQColor(c).rgb();
}

// An image of the expected decoration: the background with the given inclusive rectangles
// painted over it in order.
struct Fill
{
    // Bounds are inclusive, and the fields run x0, x1, y0, y1 rather than corner by corner.
    int x0, x1, y0, y1;
    TColor color;
};

// Fills are painted in list order, so a later rectangle overwrites the corners it shares with an
// earlier one. This order decides which colour each corner of a ring ends up with.
QImage expectedSurface(const QList<Fill>& fills)
{
    Surface s;
    for (const Fill& f : fills)
        for (int y = f.y0; y <= f.y1; ++y)
            for (int x = f.x0; x <= f.x1; ++x)
                s.image.setPixel(x, y, qrgb(f.color));
    return s.image;
}

// Both images must be the same size. The expected images here come from expectedSurface, which
// uses the same Surface size as the drawn ones.
QString firstSurfaceDifference(const QImage& actual, const QImage& expected)
{
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y) & 0xFFFFFF, 6, 16, QChar(u'0'))
                    .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QChar(u'0'));
    return {};
}

// The one-pixel ring around a control at `distance`, in two colours as the outline draws it.
QList<Fill> ringFills(const ControlBounds& c, int distance, TColor topLeft, TColor bottomRight)
{
    // The ring sits distance + 1 pixels outside the control's edges. For bounds {100, 100, 50, 30}
    // at distance 1, x runs from 98 to 151 and y from 98 to 131.
    const int x0 = c.Left - distance - 1, x1 = c.Left + c.Width + distance;
    const int y0 = c.Top - distance - 1, y1 = c.Top + c.Height + distance;
    // The top and left are listed first and the bottom and right last. As a result, the top-right
    // and bottom-left corners take bottomRight, and only the top-left keeps topLeft.
    return {{x0, x1, y0, y0, topLeft},
            {x0, x0, y0, y1, topLeft},
            {x0, x1, y1, y1, bottomRight},
            {x1, x1, y0, y1, bottomRight}};
}

// A QRect's width and height are its extents, so Left + Width is one past the rect's right().
ControlBounds boundsOf(const MainLayout::Place& place)
{
    return {place.bounds.x(), place.bounds.y(), place.bounds.width(), place.bounds.height()};
}

// The bar's bounds are fetched once here and shared by the pbR worked example and the
// system-colour tone test.
const ControlBounds pbR = boundsOf(MainLayout::pbR);

} // namespace

// These declarations let Rgb and ControlBounds serve as QTest data columns and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Rgb)
Q_DECLARE_METATYPE(FormToolz::ControlBounds)

class tst_FormToolz : public QObject
{
    Q_OBJECT

private slots:
    // init runs before each test function and cleanup runs after it, so every test sees the button
    // face reset and a fresh colour source.
    void init();
    void cleanup();

    // Colours
    void channels_data();
    void channels();
    void systemColoursAreResolvedAfresh();
    void lightenDarken_data();
    void lightenDarken();
    void lightenByNegativeIsDarken();
    void webSafeChannel_data();
    void webSafeChannel();

    // Gradients
    void gradientBlackToRed();
    void gradientBlackToRedWebSafe();
    void gradientVerticalYellowToGreen();
    void gradientEnds_data();
    void gradientEnds();
    void gradientExtentOne_data();
    void gradientExtentOne();
    void gradientWithoutPixels_data();
    void gradientWithoutPixels();
    void gradientRedPixelBytes();
    void gradientBetweenSystemColours();
    void gradientMatchesReference();

    // Spectra
    void spectrumHorizontal_data();
    void spectrumHorizontal();
    void spectrumVertical_data();
    void spectrumVertical();
    void spectrumWebSafeBlocks();
    void spectrumBands_data();
    void spectrumBands();
    void spectrumMatchesReference();
    void spectrumWithoutPixels_data();
    void spectrumWithoutPixels();

    // Decoration
    void lineEndPointExcluded_data();
    void lineEndPointExcluded();
    void workedExamplePbR();
    void outlineOfEachDecoratedControl_data();
    void outlineOfEachDecoratedControl();
    void bevelCorners_data();
    void bevelCorners();
    void outlineDistance_data();
    void outlineDistance();
    void etchedLines_data();
    void etchedLines();
    void formTonesClamp_data();
    void formTonesClamp();
    void formTonesFollowSystemColour();

private:
    // The source installed in init reads this member on every lookup, so changing it in the middle
    // of a test changes what clBtnFace resolves to from then on.
    TColor buttonFace_ = RGBColor(240, 240, 240);
};

void tst_FormToolz::init()
{
    // This undoes any change a previous test made to the button face.
    buttonFace_ = RGBColor(240, 240, 240);
    // Index 15 is the button face; the others give a colour that names its own index, and every
    // answer carries junk in the top byte that must never reach a caller.
    platform::setSysColorSource([this](int index) {
        // Any other index n resolves to (n, 100, 200). For example, 0xFF000005 resolves to (5,
        // 100, 200) and index 255 resolves to (255, 100, 200).
        const TColor plain = index == 15 ? buttonFace_ : RGBColor(std::uint8_t(index), 100, 200);
        return static_cast<TColor>(0x5A000000U | static_cast<std::uint32_t>(plain));
    });
}

void tst_FormToolz::cleanup()
{
    // Clears the source installed in init, whose lambda captures this.
    platform::setSysColorSource({});
}

void tst_FormToolz::channels_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("plain") << TColor(0x00804020) << 0x20 << 0x40 << 0x80;
    QTest::newRow("black") << clBlack << 0 << 0 << 0;
    QTest::newRow("white") << clWhite << 255 << 255 << 255;
    // Top bytes 0x02 and 0x7F leave the colour plain, so only the low three bytes count. The next
    // rows show that a top bit set makes the low byte a system colour index, whatever the middle
    // bytes hold.
    QTest::newRow("top byte 2 ignored") << TColor(0x0280FF40) << 64 << 255 << 128;
    QTest::newRow("top byte 7F ignored") << TColor(0x7F80FF40) << 64 << 255 << 128;
    QTest::newRow("button face resolved") << clBtnFace << 240 << 240 << 240;
    QTest::newRow("top bit alone names a system colour") << TColor(0x80000005) << 5 << 100 << 200;
    QTest::newRow("index is the low byte only") << TColor(0xFF00FF03) << 3 << 100 << 200;
    QTest::newRow("unknown index from the source") << TColor(0xFF0000FF) << 255 << 100 << 200;
}

void tst_FormToolz::channels()
{
    QFETCH(TColor, color);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QCOMPARE(int(RedOf(color)), red);
    QCOMPARE(int(GreenOf(color)), green);
    QCOMPARE(int(BlueOf(color)), blue);
}

void tst_FormToolz::systemColoursAreResolvedAfresh()
{
    // Lightening by 0 still resolves the system colour, so the result is the plain RGB value
    // rather than clBtnFace itself.
    QCOMPARE(rgbOf(clBtnFace), (Rgb{240, 240, 240}));
    QCOMPARE(LightenColor(clBtnFace, 0), RGBColor(240, 240, 240));
    // After the change, the same calls must give the new value, which shows that no earlier
    // resolution was kept.
    buttonFace_ = RGBColor(12, 34, 56);
    QCOMPARE(rgbOf(clBtnFace), (Rgb{12, 34, 56}));
    QCOMPARE(LightenColor(clBtnFace, 0), RGBColor(12, 34, 56));
    QCOMPARE(DarkenColor(clBtnFace, 0), RGBColor(12, 34, 56));
}

void tst_FormToolz::lightenDarken_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<std::int32_t>("amount");
    QTest::addColumn<TColor>("lighter");
    QTest::addColumn<TColor>("darker");
    // The extreme amounts check that adding to a channel clamps instead of overflowing.
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const TColor c = RGBColor(250, 10, 0);
    // Here (250, 10, 0) + 40 gives 290, 50 and 40, and the 290 clamps to 255. Minus 40 gives 210,
    // -30 and -40, and both negatives clamp to 0.
    QTest::newRow("worked example") << c << 40 << RGBColor(255, 50, 40) << RGBColor(210, 0, 0);
    QTest::newRow("amount 0") << c << 0 << c << c;
    QTest::newRow("negative amount") << c << -40 << RGBColor(210, 0, 0) << RGBColor(255, 50, 40);
    QTest::newRow("button face tones")
        << clBtnFace << 40 << RGBColor(255, 255, 255) << RGBColor(200, 200, 200);
    QTest::newRow("top byte dropped")
        << TColor(0x7F102030) << 1 << TColor(0x112131) << TColor(0x0F1F2F);
    QTest::newRow("largest amount") << c << max << clWhite << clBlack;
    QTest::newRow("smallest amount") << c << min << clBlack << clWhite;
    QTest::newRow("largest amount on white") << clWhite << max << clWhite << clBlack;
    QTest::newRow("smallest amount on black") << clBlack << min << clBlack << clWhite;
    // 1 + 256 and 254 - 256 each pass an edge, so every channel clamps.
    QTest::newRow("256 clamps") << RGBColor(1, 128, 254) << 256 << clWhite << clBlack;
    QTest::newRow("255 from the edges") << RGBColor(0, 255, 0) << 255 << clWhite << clBlack;
}

void tst_FormToolz::lightenDarken()
{
    QFETCH(TColor, color);
    QFETCH(std::int32_t, amount);
    QFETCH(TColor, lighter);
    QFETCH(TColor, darker);
    QCOMPARE(LightenColor(color, amount), lighter);
    QCOMPARE(DarkenColor(color, amount), darker);
}

void tst_FormToolz::lightenByNegativeIsDarken()
{
    // The levels sit on both sides of 40 and 215, where a change of 40 reaches 0 or 255 exactly.
    // All 1331 colours are crossed with six amounts.
    static constexpr std::array<int, 11> levels = {0, 1, 39, 40, 41, 128, 214, 215, 216, 254, 255};
    static constexpr std::array<std::int32_t, 6> amounts = {
        0, 1, 40, 255, 300, std::numeric_limits<std::int32_t>::max()};
    for (const int r : levels)
        for (const int g : levels)
            for (const int b : levels)
                for (const std::int32_t a : amounts) {
                    const TColor c = RGBColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
                    QCOMPARE(LightenColor(c, -a), DarkenColor(c, a));
                    QCOMPARE(DarkenColor(c, -a), LightenColor(c, a));
                    // Lightening must never give back a colour with its top byte set, which would
                    // read as a system colour.
                    QVERIFY((LightenColor(c, a) & 0xFF000000) == 0);
                }
}

void tst_FormToolz::webSafeChannel_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected");
    // Each row sweeps a whole range, including both cut points, and expects one result throughout.
    QTest::newRow("0 to 24 give 0") << 0 << 24 << 0;
    QTest::newRow("cut 25 to 75 give 51") << 25 << 75 << 51;
    QTest::newRow("cut 76 to 126 give 102") << 76 << 126 << 102;
    QTest::newRow("cut 127 to 177 give 153") << 127 << 177 << 153;
    QTest::newRow("cut 178 to 228 give 204") << 178 << 228 << 204;
    QTest::newRow("cut 229 to 255 give 255") << 229 << 255 << 255;
}

// Every channel value, range by range; the steps themselves fall inside their own range.
void tst_FormToolz::webSafeChannel()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    for (int v = from; v <= to; ++v)
        QCOMPARE(int(WebSafeChannel(std::uint8_t(v))), expected);
}

void tst_FormToolz::gradientBlackToRed()
{
    // The gradient runs across 279 columns, so the divisor in the rule is 278.
    const QImage image = CreateGradientBitmap(279, 24, clBlack, Red, false, false);
    QCOMPARE(image.size(), QSize(279, 24));
    QCOMPARE(image.format(), QImage::Format_BGR888);
    // Pairs are {column, red}. Column 1 gives 255 / 278 = 0.92, which rounds to 1. Columns 138 and
    // 139 show 126.58 rounding to 127 and 127.5 rounding up to 128.
    const QList<QPair<int, int>> worked = {{0, 0}, {1, 1}, {138, 127}, {139, 128}, {278, 255}};
    for (const auto& [x, red] : worked)
        for (int y = 0; y < 24; ++y)
            QCOMPARE(pixelAt(image, x, y), (Rgb{red, 0, 0}));
    const QString diff =
        firstDifference(image, referenceGradient(279, 24, clBlack, Red, false, false));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_FormToolz::gradientBlackToRedWebSafe()
{
    const QImage image = CreateGradientBitmap(279, 24, clBlack, Red, false, true);
    QCOMPARE(image.size(), QSize(279, 24));
    // Columns from which each step runs, up to the next row's column.
    const QList<QPair<int, int>> steps = {{0, 0},     {27, 51},   {83, 102},
                                          {138, 153}, {194, 204}, {250, 255}};
    // A step runs from its own column up to the next step's column, and the last one runs to the
    // image's edge. Column 27 gives 24.77, which rounds to 25 and is then rounded to 51. Column 26
    // gives 23.85, which rounds to 24 and becomes 0.
    for (qsizetype s = 0; s < steps.size(); ++s) {
        const int end = s + 1 < steps.size() ? steps[s + 1].first : 279;
        for (int x = steps[s].first; x < end; ++x)
            for (int y = 0; y < 24; ++y)
                QCOMPARE(pixelAt(image, x, y), (Rgb{steps[s].second, 0, 0}));
    }
}

void tst_FormToolz::gradientVerticalYellowToGreen()
{
    // The gradient runs down 63 rows with a divisor of 62. Red falls from 255 to 0 while green
    // stays at 255, and all 5 columns must match.
    const QImage image = CreateGradientBitmap(5, 63, Yellow, Green, true, false);
    QCOMPARE(image.size(), QSize(5, 63));
    for (int x = 0; x < 5; ++x) {
        QCOMPARE(pixelAt(image, x, 0), (Rgb{255, 255, 0}));
        QCOMPARE(pixelAt(image, x, 31), (Rgb{127, 255, 0})); // -127.5 rounds away from zero
        QCOMPARE(pixelAt(image, x, 62), (Rgb{0, 255, 0}));
    }
    const QString diff =
        firstDifference(image, referenceGradient(5, 63, Yellow, Green, true, false));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_FormToolz::gradientEnds_data()
{
    QTest::addColumn<TColor>("start");
    QTest::addColumn<TColor>("end");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("webSafe");
    const TColor a = RGBColor(200, 13, 77), b = RGBColor(3, 250, 128);
    QTest::newRow("horizontal") << a << b << false << false;
    QTest::newRow("vertical") << a << b << true << false;
    QTest::newRow("horizontal web-safe") << a << b << false << true;
    QTest::newRow("vertical web-safe") << b << a << true << true;
    QTest::newRow("one colour") << a << a << false << false;
    QTest::newRow("one colour, vertical") << b << b << true << false;
}

// First and last lines are the two colours exactly (or their web-safe roundings); a gradient
// from a colour to itself is that colour everywhere.
void tst_FormToolz::gradientEnds()
{
    QFETCH(TColor, start);
    QFETCH(TColor, end);
    QFETCH(bool, vertical);
    QFETCH(bool, webSafe);
    // There are 97 lines along the gradient and 7 across it, and every one of the 7 is checked at
    // both ends.
    const int w = vertical ? 7 : 97, h = vertical ? 97 : 7, n = 97;
    const QImage image = CreateGradientBitmap(w, h, start, end, vertical, webSafe);
    QCOMPARE(image.size(), QSize(w, h));
    // With web-safe on, even the end lines are rounded. The expected value is therefore each
    // channel passed through the reference table.
    const auto expect = [webSafe](TColor c) {
        const Rgb v = rgbOf(c);
        return webSafe ? Rgb{webSafeReference(v.r), webSafeReference(v.g), webSafeReference(v.b)}
                       : v;
    };
    for (int across = 0; across < 7; ++across) {
        QCOMPARE(spectrumLine(image, vertical, 0, across), expect(start));
        QCOMPARE(spectrumLine(image, vertical, n - 1, across), expect(end));
        // A gradient from a colour to itself must not drift anywhere in between, so every line is
        // compared.
        if (start == end)
            for (int i = 0; i < n; ++i)
                QCOMPARE(spectrumLine(image, vertical, i, across), expect(start));
    }
}

void tst_FormToolz::gradientExtentOne_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("webSafe");
    // Each row has a single line along the gradient's direction: a one-column horizontal gradient
    // or a one-row vertical one. The size across it varies.
    QTest::newRow("one column") << 1 << 24 << false << false;
    QTest::newRow("one row") << 279 << 1 << true << false;
    QTest::newRow("one pixel") << 1 << 1 << false << false;
    QTest::newRow("one column, web-safe") << 1 << 24 << false << true;
    QTest::newRow("one row, web-safe") << 30 << 1 << true << true;
}

void tst_FormToolz::gradientExtentOne()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, vertical);
    QFETCH(bool, webSafe);
    const TColor start = RGBColor(0, 26, 255);
    const QImage image = CreateGradientBitmap(width, height, start, clWhite, vertical, webSafe);
    QCOMPARE(image.size(), QSize(width, height));
    const Rgb expected = webSafe ? Rgb{0, 51, 255} : Rgb{0, 26, 255};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(pixelAt(image, x, y), expected);
}

void tst_FormToolz::gradientWithoutPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // A max by max size cannot be allocated, and the library must still give a null image rather
    // than fail.
    constexpr int max = std::numeric_limits<int>::max();
    constexpr int min = std::numeric_limits<int>::min();
    QTest::newRow("width 0") << 0 << 24;
    QTest::newRow("height 0") << 279 << 0;
    QTest::newRow("both 0") << 0 << 0;
    QTest::newRow("negative width") << -1 << 24;
    QTest::newRow("negative height") << 24 << -5;
    QTest::newRow("smallest width") << min << 24;
    QTest::newRow("both negative") << min << min;
    QTest::newRow("too large to allocate") << max << max;
}

void tst_FormToolz::gradientWithoutPixels()
{
    QFETCH(int, width);
    QFETCH(int, height);
    for (const bool vertical : {false, true}) {
        const QImage image = CreateGradientBitmap(width, height, clBlack, Red, vertical, false);
        QVERIFY(image.isNull());
        // A null image has width and height 0, so the product is 0 and cannot overflow.
        QCOMPARE(image.width() * image.height(), 0);
    }
}

void tst_FormToolz::gradientRedPixelBytes()
{
    // Two red pixels give six bytes. Each pixel is blue, green, red, so the 0xff lands in the
    // third byte of each pixel.
    const QImage image = CreateGradientBitmap(2, 1, Red, Red, false, false);
    const uchar* row = image.constScanLine(0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(row), 6),
             QByteArray("\x00\x00\xff\x00\x00\xff", 6));
}

void tst_FormToolz::gradientBetweenSystemColours()
{
    // Both ends are system colours resolved through the source, and the reference gets them as
    // plain RGB values.
    buttonFace_ = RGBColor(250, 0, 10);
    const TColor window = static_cast<TColor>(0xFF000005); // resolves to 5, 100, 200
    const QImage image = CreateGradientBitmap(50, 3, clBtnFace, window, false, false);
    QCOMPARE(pixelAt(image, 0, 0), (Rgb{250, 0, 10}));
    QCOMPARE(pixelAt(image, 49, 2), (Rgb{5, 100, 200}));
    const QString diff = firstDifference(
        image, referenceGradient(50, 3, RGBColor(250, 0, 10), RGBColor(5, 100, 200), false, false));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Many extents and colour pairs against the per-pixel rule, both directions, web-safe or not.
void tst_FormToolz::gradientMatchesReference()
{
    // The pairs cover both directions of the same span, rising and falling channels together, and
    // channels that barely change, such as 128 to 127.
    QList<QPair<TColor, TColor>> pairs = {{clBlack, Red},
                                          {Red, clBlack},
                                          {Yellow, Green},
                                          {clWhite, clBlack},
                                          {Magenta, Red},
                                          {Cyan, Blue},
                                          {RGBColor(0, 128, 255), RGBColor(255, 127, 0)}};
    // A fixed seed makes the random pairs the same on every run. bounded(0x1000000) keeps each
    // pair's top byte zero, so every one is a plain colour.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 8; ++i)
        pairs.append({TColor(random.bounded(0x1000000)), TColor(random.bounded(0x1000000))});

    QList<int> extents;
    // Every extent from 1 to 70 is tried, then sizes on both sides of powers of two, and the
    // extents used by the worked examples.
    for (int n = 1; n <= 70; ++n)
        extents << n;
    extents << 127 << 255 << 256 << 257 << 276 << 279 << 383 << 511 << 1021 << 4099;

    for (const auto& [start, end] : pairs)
        for (const int n : extents)
            for (const bool vertical : {false, true})
                for (const bool webSafe : {false, true}) {
                    // The image is 2 lines across, which is enough to see that each line is
                    // uniform.
                    const int w = vertical ? 2 : n, h = vertical ? n : 2;
                    const QString diff =
                        firstDifference(CreateGradientBitmap(w, h, start, end, vertical, webSafe),
                                        referenceGradient(w, h, start, end, vertical, webSafe));
                    // The test stops at the first failing case and reports both colours in hex,
                    // the size and the options.
                    if (!diff.isEmpty())
                        QFAIL(
                            qPrintable(QStringLiteral("%1 to %2, %3x%4%5%6: %7")
                                           .arg(start, 6, 16, QChar(u'0'))
                                           .arg(end, 6, 16, QChar(u'0'))
                                           .arg(w)
                                           .arg(h)
                                           .arg(vertical ? QStringLiteral(" vertical") : QString())
                                           .arg(webSafe ? QStringLiteral(" web-safe") : QString())
                                           .arg(diff)));
                }
}

void tst_FormToolz::spectrumHorizontal_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<Rgb>("expected");
    const auto row = [](int x, Rgb c) { QTest::addRow("x %d", x) << x << c; };
    // With a width of 276, each band is 46 wide with a divisor of 45. Column 1 gives 5.67, so
    // green is 6. Column 23 gives 130.33, so green is 130.
    row(0, {255, 0, 0});
    row(1, {255, 6, 0});
    row(22, {255, 125, 0});
    row(23, {255, 130, 0});
    // Column 45 ends the first band on yellow, and column 46 starts the second band on yellow
    // again. Column 47 is 255 - 6, which gives red 249.
    row(45, {255, 255, 0});
    row(46, {255, 255, 0});
    row(47, {249, 255, 0});
    row(69, {125, 255, 0});
    row(100, {0, 255, 45});
    row(137, {0, 255, 255});
    row(160, {0, 130, 255});
    row(183, {0, 0, 255});
    row(206, {125, 0, 255});
    row(229, {255, 0, 255});
    row(252, {255, 0, 130});
    // The last band starts at column 230. Column 274 is i = 44, where MulDiv(44, -255, 45) =
    // -249.33 rounds to -249, leaving blue at 6.
    row(274, {255, 0, 6});
    row(275, {255, 0, 0});
}

void tst_FormToolz::spectrumHorizontal()
{
    QFETCH(int, x);
    QFETCH(Rgb, expected);
    const std::optional<QImage> image = CreateSpectrumBitmap(276, 32, false, false);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(276, 32));
    QCOMPARE(image->format(), QImage::Format_BGR888);
    for (int y = 0; y < 32; ++y)
        QCOMPARE(pixelAt(*image, x, y), expected);
}

void tst_FormToolz::spectrumVertical_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<Rgb>("expected");
    const auto row = [](int y, Rgb c) { QTest::addRow("y %d", y) << y << c; };
    // With a height of 383, the first five bands are 63 rows with a divisor of 62. Row 31 gives
    // exactly 127.5, which rounds up to 128.
    row(0, {255, 0, 0});
    row(1, {255, 4, 0});
    row(31, {255, 128, 0});
    row(62, {255, 255, 0});
    row(63, {255, 255, 0});
    row(64, {251, 255, 0});
    row(94, {127, 255, 0});
    row(157, {0, 255, 128});
    row(220, {0, 127, 255});
    row(283, {128, 0, 255});
    row(314, {255, 0, 255});
    // Row 315 starts the last band, 68 rows with a divisor of 67. Row 316 is 255 - 3.8, which
    // rounds to 251. Rows 348 and 349 give 255 - 126 and 255 - 129.
    row(315, {255, 0, 255});
    row(316, {255, 0, 251});
    row(348, {255, 0, 129});
    row(349, {255, 0, 126});
    row(381, {255, 0, 4});
    row(382, {255, 0, 0});
}

void tst_FormToolz::spectrumVertical()
{
    QFETCH(int, y);
    QFETCH(Rgb, expected);
    const std::optional<QImage> image = CreateSpectrumBitmap(32, 383, true, false);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(32, 383));
    for (int x = 0; x < 32; ++x)
        QCOMPARE(pixelAt(*image, x, y), expected);
}

void tst_FormToolz::spectrumWebSafeBlocks()
{
    const std::optional<QImage> horizontal = CreateSpectrumBitmap(276, 32, false, true);
    QVERIFY(horizontal);
    // Triples are {first column, last column, green}. Column 5 gives 28.3 and column 4 gives
    // 22.67, which rounds to 23 and below the cut. Column 50 lies in the second band, where red is
    // 255 - 23 = 232, which still rounds to 255.
    const QList<std::array<int, 3>> blocks = {{0, 4, 0},     {5, 13, 51},   {14, 22, 102},
                                              {23, 31, 153}, {32, 40, 204}, {41, 50, 255}};
    for (const auto& [from, to, green] : blocks)
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < 32; ++y)
                QCOMPARE(pixelAt(*horizontal, x, y), (Rgb{255, green, 0}));
    // At column 51, red is 255 - 28 = 227, which rounds to 204. The yellow block therefore ends at
    // column 50.
    QVERIFY(!(pixelAt(*horizontal, 51, 0) == (Rgb{255, 255, 0})));

    // Where the blocks of the vertical spectrum's first band begin.
    const std::optional<QImage> vertical = CreateSpectrumBitmap(32, 383, true, true);
    QVERIFY(vertical);
    // A new block starts wherever a row differs from the one above it. Row 6 gives 24.68, which
    // rounds to 25 and so to 51, while row 5 gives 20.56.
    QList<int> starts = {0};
    for (int y = 1; y < 63; ++y)
        if (!(pixelAt(*vertical, 0, y) == pixelAt(*vertical, 0, y - 1)))
            starts << y;
    QCOMPARE(starts, (QList<int>{0, 6, 19, 31, 44, 56}));
}

void tst_FormToolz::spectrumBands_data()
{
    QTest::addColumn<int>("extent");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("276: six of 46") << 276 << QList<int>{46, 46, 46, 46, 46, 46};
    QTest::newRow("383: five of 63, last 68") << 383 << QList<int>{63, 63, 63, 63, 63, 68};
    QTest::newRow("300: six of 50") << 300 << QList<int>{50, 50, 50, 50, 50, 50};
    QTest::newRow("305: five of 50, last 55") << 305 << QList<int>{50, 50, 50, 50, 50, 55};
    QTest::newRow("11: five of 1, last 6") << 11 << QList<int>{1, 1, 1, 1, 1, 6};
    QTest::newRow("6: six of 1") << 6 << QList<int>{1, 1, 1, 1, 1, 1};
    QTest::newRow("5: only the last band") << 5 << QList<int>{0, 0, 0, 0, 0, 5};
    QTest::newRow("1: only the last band") << 1 << QList<int>{0, 0, 0, 0, 0, 1};
}

// The bands as given, laid end to end, against the image: a wrong band size shows as a stop
// colour in the wrong place.
void tst_FormToolz::spectrumBands()
{
    QFETCH(int, extent);
    QFETCH(QList<int>, sizes);
    QList<QPair<int, int>> bands;
    int offset = 0;
    for (const int size : sizes) {
        bands.append({offset, size});
        offset += size;
    }
    // The sizes in each row must add up to the extent, or the reference would leave black gaps.
    QCOMPARE(offset, extent);
    for (const bool vertical : {false, true})
        for (const bool webSafe : {false, true}) {
            // Each extent is checked in both directions and with and without rounding, using 3
            // lines across.
            const int w = vertical ? 3 : extent, h = vertical ? extent : 3;
            const std::optional<QImage> image = CreateSpectrumBitmap(w, h, vertical, webSafe);
            QVERIFY(image);
            const QString diff =
                firstDifference(*image, referenceSpectrum(w, h, vertical, webSafe, bands));
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
}

void tst_FormToolz::spectrumMatchesReference()
{
    // Every extent up to 100 is compared with the band layout computed by ruleBands. This includes
    // the extents below 6, where only one band has pixels.
    for (int extent = 1; extent <= 100; ++extent)
        for (const bool vertical : {false, true})
            for (const bool webSafe : {false, true}) {
                const int w = vertical ? 4 : extent, h = vertical ? extent : 4;
                const std::optional<QImage> image = CreateSpectrumBitmap(w, h, vertical, webSafe);
                QVERIFY(image);
                const QString diff = firstDifference(
                    *image, referenceSpectrum(w, h, vertical, webSafe, ruleBands(extent)));
                if (!diff.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("%1x%2%3%4: %5")
                                         .arg(w)
                                         .arg(h)
                                         .arg(vertical ? QStringLiteral(" vertical") : QString())
                                         .arg(webSafe ? QStringLiteral(" web-safe") : QString())
                                         .arg(diff)));
            }
    // Below 6 the magenta-to-red band covers the whole image, starting on magenta.
    const std::optional<QImage> tiny = CreateSpectrumBitmap(5, 2, false, false);
    QVERIFY(tiny);
    // An extent of 5 has a divisor of 4, so column 0 is the magenta start and column 4 is the red
    // end.
    QCOMPARE(pixelAt(*tiny, 0, 1), (Rgb{255, 0, 255}));
    QCOMPARE(pixelAt(*tiny, 4, 1), (Rgb{255, 0, 0}));
}

void tst_FormToolz::spectrumWithoutPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("width 0") << 0 << 32;
    QTest::newRow("height 0") << 276 << 0;
    QTest::newRow("both 0") << 0 << 0;
    QTest::newRow("negative width") << -3 << 32;
    QTest::newRow("negative height") << 32 << std::numeric_limits<int>::min();
}

void tst_FormToolz::spectrumWithoutPixels()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // An image without pixels, not a failure: there was nothing to allocate.
    for (const bool vertical : {false, true}) {
        const std::optional<QImage> image = CreateSpectrumBitmap(width, height, vertical, false);
        QVERIFY(image.has_value());
        QVERIFY(image->isNull());
    }
    // An image too large to allocate gives no image at all.
    QVERIFY(!CreateSpectrumBitmap(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                  false, false));
}

void tst_FormToolz::lineEndPointExcluded_data()
{
    // A QRect built from two points keeps them as given, even in reverse order. This lets right()
    // and bottom() return the end point unchanged.
    QTest::addColumn<QRect>("line");    // start (x, y), end (right, bottom) as given
    QTest::addColumn<QRect>("covered"); // inclusive pixels; empty when nothing is drawn
    const auto row = [](const char* name, int x0, int y0, int x1, int y1, QRect covered) {
        QTest::newRow(name) << QRect(QPoint(x0, y0), QPoint(x1, y1)) << covered;
    };
    // The start pixel is drawn and the end pixel is not. In a leftward line from 15 to 10, that
    // means columns 11 to 15.
    row("rightwards", 10, 5, 15, 5, QRect(QPoint(10, 5), QPoint(14, 5)));
    row("leftwards", 15, 5, 10, 5, QRect(QPoint(11, 5), QPoint(15, 5)));
    row("downwards", 7, 20, 7, 24, QRect(QPoint(7, 20), QPoint(7, 23)));
    row("upwards", 7, 24, 7, 20, QRect(QPoint(7, 21), QPoint(7, 24)));
    row("one pixel long", 3, 3, 4, 3, QRect(QPoint(3, 3), QPoint(3, 3)));
    row("zero length", 3, 3, 3, 3, QRect());
    // The part of the line outside the image is simply not drawn, and the end point at column 2 is
    // still left out.
    row("clipped at the left edge", -5, 0, 2, 0, QRect(QPoint(0, 0), QPoint(1, 0)));
}

void tst_FormToolz::lineEndPointExcluded()
{
    QFETCH(QRect, line);
    QFETCH(QRect, covered);
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Surface::Background);
    {
        // The painter lives in its own block so that it has finished painting before the pixels
        // are read.
        QPainter painter(&image);
        PainterFormCanvas canvas(painter, clBtnFace);
        canvas.setPenColor(RGBColor(1, 2, 3));
        canvas.drawLine(line.left(), line.top(), line.right(), line.bottom());
    }
    // Every pixel of the image is checked, so a single stray pixel outside the line also fails the
    // test.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const QRgb expected = covered.contains(x, y) ? qRgb(1, 2, 3) : Surface::Background;
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
}

// The window's own sequence for pbR: a black frame at distance 0, then a sunken bevel at
// distance 1 in tones derived from the button face.
void tst_FormToolz::workedExamplePbR()
{
    // These are the button face of 240 minus and plus 40, with 280 clamped to 255.
    const TColor dark = RGBColor(200, 200, 200);
    const TColor light = RGBColor(255, 255, 255);
    Surface s;
    {
        QPainter painter(&s.image);
        PainterFormCanvas canvas(painter, clBtnFace);
        // The order matters: the frame is drawn at distance 0 first, then the bevel one pixel
        // further out, so the two rings do not overlap.
        DrawControlFrame(canvas, pbR, clBlack, 0);
        DrawFormBevel(canvas, pbR, false, 1, 40);
    }
    // Frame: one pixel outside the bar; bevel: one pixel outside the frame.
    const int left = pbR.Left - 2, right = pbR.Left + pbR.Width + 1;
    const int top = pbR.Top - 2, bottom = pbR.Top + pbR.Height + 1;
    const QImage expected = expectedSurface({
        {left + 1, right - 1, top + 1, top + 1, clBlack},       // frame top
        {left + 1, left + 1, top + 1, bottom - 1, clBlack},     // frame left
        {left + 1, right - 1, bottom - 1, bottom - 1, clBlack}, // frame bottom
        {right - 1, right - 1, top + 1, bottom - 1, clBlack},   // frame right
        {left, right, top, top, dark},                          // bevel top
        {left, left, top, bottom, dark},                        // bevel left
        {left, right, bottom, bottom, light},                   // bevel bottom
        {right, right, top, bottom, light},                     // bevel right
    });
    const QString diff = firstSurfaceDifference(s.image, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Only the bevel's top-left corner keeps the dark tone, since its bottom and right lines are
    // drawn last and cover the other three corners.
    QCOMPARE(s.image.pixel(left, top), qrgb(dark));
    QCOMPARE(s.image.pixel(right, top), qrgb(light));
    QCOMPARE(s.image.pixel(left, bottom), qrgb(light));
    QCOMPARE(s.image.pixel(right, bottom), qrgb(light));
}

void tst_FormToolz::outlineOfEachDecoratedControl_data()
{
    QTest::addColumn<ControlBounds>("control");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("bevel");
    // The frame's pixels lie one outside the control's, the bevel's one further out.
    for (const MainLayout::Place& place : MainLayout::Framed)
        QTest::newRow(place.name.data()) << boundsOf(place) << place.bounds.adjusted(-1, -1, 1, 1)
                                         << place.bounds.adjusted(-2, -2, 2, 2);
}

void tst_FormToolz::outlineOfEachDecoratedControl()
{
    QFETCH(ControlBounds, control);
    QFETCH(QRect, frame);
    QFETCH(QRect, bevel);
    // The sunken bevel starts with the dark tone on top and left, and the ring below is built to
    // match.
    const TColor light = RGBColor(250, 250, 250), dark = RGBColor(60, 60, 60);
    Surface s;
    {
        QPainter painter(&s.image);
        PainterFormCanvas canvas(painter, clBtnFace);
        DrawControlFrame(canvas, control, clBlack, 0);
        DrawControlBevel(canvas, control, false, 1, light, dark);
    }
    const auto ring = [](const QRect& r, TColor first, TColor second) {
        return QList<Fill>{{r.left(), r.right(), r.top(), r.top(), first},
                           {r.left(), r.left(), r.top(), r.bottom(), first},
                           {r.left(), r.right(), r.bottom(), r.bottom(), second},
                           {r.right(), r.right(), r.top(), r.bottom(), second}};
    };
    // The frame and bevel rings do not share any pixels, so the order of the two lists does not
    // affect the image.
    const QImage expected =
        expectedSurface(ring(frame, clBlack, clBlack) + ring(bevel, dark, light));
    const QString diff = firstSurfaceDifference(s.image, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_FormToolz::bevelCorners_data()
{
    QTest::addColumn<bool>("raised");
    QTest::newRow("sunken") << false;
    QTest::newRow("raised") << true;
}

// The bottom and right lines come last, so only the top-left corner keeps the first colour.
void tst_FormToolz::bevelCorners()
{
    QFETCH(bool, raised);
    const TColor light = RGBColor(255, 255, 200), dark = RGBColor(20, 20, 60);
    const TColor first = raised ? light : dark, second = raised ? dark : light;
    // These bounds put the distance-1 ring at x from 98 to 151 and y from 98 to 131, the corners
    // checked below.
    const ControlBounds c{100, 100, 50, 30};
    Surface s;
    {
        QPainter painter(&s.image);
        PainterFormCanvas canvas(painter, clBtnFace);
        DrawControlBevel(canvas, c, raised, 1, light, dark);
    }
    const QString diff =
        firstSurfaceDifference(s.image, expectedSurface(ringFills(c, 1, first, second)));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(s.image.pixel(98, 98), qrgb(first));    // top-left
    QCOMPARE(s.image.pixel(151, 98), qrgb(second));  // top-right
    QCOMPARE(s.image.pixel(98, 131), qrgb(second));  // bottom-left
    QCOMPARE(s.image.pixel(151, 131), qrgb(second)); // bottom-right
}

void tst_FormToolz::outlineDistance_data()
{
    QTest::addColumn<int>("distance");
    // Distances 0 to 3 move the ring 1 to 4 pixels out from the control.
    for (int d = 0; d <= 3; ++d)
        QTest::addRow("distance %d", d) << d;
}

// The ring lies exactly `distance` empty pixels outside the control, nothing inside it.
void tst_FormToolz::outlineDistance()
{
    QFETCH(int, distance);
    const ControlBounds c{40, 50, 20, 10};
    Surface s;
    {
        QPainter painter(&s.image);
        PainterFormCanvas canvas(painter, clBtnFace);
        DrawControlFrame(canvas, c, clBlack, distance);
    }
    const QString diff =
        firstSurfaceDifference(s.image, expectedSurface(ringFills(c, distance, clBlack, clBlack)));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The control and the gap between it and the ring must keep the background, which shows that
    // nothing is painted inside the ring.
    for (int y = c.Top - distance; y < c.Top + c.Height + distance; ++y)
        for (int x = c.Left - distance; x < c.Left + c.Width + distance; ++x)
            QCOMPARE(s.image.pixel(x, y), Surface::Background);
}

void tst_FormToolz::etchedLines_data()
{
    QTest::addColumn<QRect>("line");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QRect>("darkPixels");
    QTest::addColumn<QRect>("lightPixels");
    const auto row = [](const char* name, int x0, int y0, int x1, int y1, bool horizontal,
                        QRect dark, QRect light) {
        QTest::newRow(name) << QRect(QPoint(x0, y0), QPoint(x1, y1)) << horizontal << dark << light;
    };
    // Every separator on the main window is tested, each named by its row.
    for (const MainLayout::Separator& s : MainLayout::Separators) {
        const std::string name = "separator at y " + std::to_string(s.y);
        // A horizontal etched line puts its dark tone on its own row and its light tone on the row
        // below. Both stop one pixel short of right, because the end point is not drawn.
        row(name.c_str(), s.left, s.y, s.right, s.y, true,
            QRect(QPoint(s.left, s.y), QPoint(s.right - 1, s.y)),
            QRect(QPoint(s.left, s.y + 1), QPoint(s.right - 1, s.y + 1)));
    }
    // A vertical etched line puts its light tone in the column to the right instead, over rows 20
    // to 29.
    row("vertical", 10, 20, 10, 30, false, QRect(QPoint(10, 20), QPoint(10, 29)),
        QRect(QPoint(11, 20), QPoint(11, 29)));
}

void tst_FormToolz::etchedLines()
{
    QFETCH(QRect, line);
    QFETCH(bool, horizontal);
    QFETCH(QRect, darkPixels);
    QFETCH(QRect, lightPixels);
    // The two tones are distinct from each other and from the background, so a swap shows up as a
    // difference.
    const TColor light = RGBColor(230, 231, 232), dark = RGBColor(100, 101, 102);
    Surface s;
    {
        QPainter painter(&s.image);
        PainterFormCanvas canvas(painter, clBtnFace);
        DrawEtchedLine(canvas, line.left(), line.top(), line.right(), line.bottom(), horizontal,
                       light, dark);
    }
    const auto fill = [](const QRect& r, TColor c) {
        return Fill{r.left(), r.right(), r.top(), r.bottom(), c};
    };
    const QString diff = firstSurfaceDifference(
        s.image, expectedSurface({fill(darkPixels, dark), fill(lightPixels, light)}));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_FormToolz::formTonesClamp_data()
{
    QTest::addColumn<TColor>("formColor");
    QTest::addColumn<TColor>("light");
    QTest::addColumn<TColor>("dark");
    // The tones are the form colour plus and minus 40 in each channel, clamped. Near white (250,
    // 230, 216) gives light 255, 255, 255 and dark 210, 190, 176. Near black (5, 39, 41) gives
    // dark 0, 0, 1.
    QTest::newRow("button face 240")
        << clBtnFace << RGBColor(255, 255, 255) << RGBColor(200, 200, 200);
    QTest::newRow("near white") << RGBColor(250, 230, 216) << RGBColor(255, 255, 255)
                                << RGBColor(210, 190, 176);
    QTest::newRow("near black") << RGBColor(5, 39, 41) << RGBColor(45, 79, 81) << RGBColor(0, 0, 1);
    QTest::newRow("white") << clWhite << clWhite << RGBColor(215, 215, 215);
    QTest::newRow("black") << clBlack << RGBColor(40, 40, 40) << clBlack;
}

// The tones of the form routines never wrap: a light tone of a near-white window stays white
// rather than turning dark, and the same for black.
void tst_FormToolz::formTonesClamp()
{
    QFETCH(TColor, formColor);
    QFETCH(TColor, light);
    QFETCH(TColor, dark);
    Surface s;
    const ControlBounds c{100, 100, 10, 10};
    {
        QPainter painter(&s.image);
        PainterFormCanvas canvas(painter, formColor);
        // A raised bevel at distance 0 puts the light tone on top and left. The etched line from x
        // 10 to 20 on row 300 covers columns 10 to 19.
        DrawFormBevel(canvas, c, true, 0, 40);
        DrawFormEtchedLine(canvas, 10, 300, 20, 300, true, 40);
    }
    // At distance 0, the ring around {100, 100, 10, 10} runs from 99 to 110 on both axes.
    QList<Fill> fills = ringFills(c, 0, light, dark);
    fills.append({10, 19, 300, 300, dark});
    fills.append({10, 19, 301, 301, light});
    const QString diff = firstSurfaceDifference(s.image, expectedSurface(fills));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_FormToolz::formTonesFollowSystemColour()
{
    // Each call paints on a new surface. The painter is ended before the image is returned, so the
    // painting is complete when the image is read.
    const auto paintBevel = [] {
        Surface s;
        QPainter painter(&s.image);
        PainterFormCanvas canvas(painter, clBtnFace);
        DrawFormBevel(canvas, pbR, false, 1, 40);
        painter.end();
        return s.image;
    };
    // The bevel's top-left and bottom-right corners, two pixels outside the bar.
    const QPoint topLeft(pbR.Left - 2, pbR.Top - 2);
    const QPoint bottomRight(pbR.Left + pbR.Width + 1, pbR.Top + pbR.Height + 1);
    // The sunken bevel's top-left takes the dark tone, 240 - 40 = 200.
    QCOMPARE(paintBevel().pixel(topLeft), qRgb(200, 200, 200));
    buttonFace_ = RGBColor(30, 60, 90);
    const QImage again = paintBevel();
    // After the change, the face is (30, 60, 90). The dark tone clamps 30 - 40 to 0, and the light
    // tone adds 40 to each channel.
    QCOMPARE(again.pixel(topLeft), qRgb(0, 20, 50));
    QCOMPARE(again.pixel(bottomRight), qRgb(70, 100, 130));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and all drawing here goes to QImage
// surfaces.
QTEST_GUILESS_MAIN(tst_FormToolz)
#include "tst_formtoolz.moc"
