// The wlroots picker's arithmetic, without a compositor: pointer positions to device pixels at
// scales 1, 1.5 and 2, the outputs' places on one desktop of device pixels, the eight output
// transforms with and without y_invert, the pixel formats a compositor copies in (10-bit ones
// included), the choice of route, and what happens when no compositor can be reached.
#include "PickerRoute.h"
#include "wlroots/OutputPixels.h"
#include "wlroots/WaylandDisplay.h"
#include "wlroots/WlrootsColorPicker.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <wayland-client-protocol.h>

#include <cstring>

Q_DECLARE_METATYPE(ScreenPicking::Route)
Q_DECLARE_METATYPE(std::optional<ScreenPicking::Route>)

namespace {

// wl_fixed_t of a position given in 256ths of a logical pixel.
constexpr std::int32_t fixed(double logical)
{
    return std::int32_t(logical * 256);
}

// A picture whose every pixel is different.
QImage numbered(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 10, 200));
    }
    return image;
}

} // namespace

class TestWlrootsPicker : public QObject
{
    Q_OBJECT

private slots:
    void devicePixel_data();
    void devicePixel();
    void everyDevicePixelReached_data();
    void everyDevicePixelReached();
    void deviceOrigins_data();
    void deviceOrigins();
    void shownPixel_data();
    void shownPixel();
    void orientMatchesTurnedPicture_data();
    void orientMatchesTurnedPicture();
    void pixelFormats_data();
    void pixelFormats();
    void convertInPlaceKeepsPadding();
    void unreadableFormatLeftAlone();
    void forcedRoute_data();
    void forcedRoute();
    void chooseRoute_data();
    void chooseRoute();
    void missingGlobals();
    void waylandDisplayName();
    void unreachableDisplay();
    void noDisplayFallsBackToPortal();
};

void TestWlrootsPicker::devicePixel_data()
{
    QTest::addColumn<std::int32_t>("position");
    QTest::addColumn<int>("logical");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("expected");

    QTest::newRow("scale 1, whole pixel") << fixed(100) << 1920 << 1920 << 100;
    QTest::newRow("scale 1, inside a pixel") << fixed(100.99609375) << 1920 << 1920 << 100;
    QTest::newRow("scale 2, left half") << fixed(100.25) << 960 << 1920 << 200;
    QTest::newRow("scale 2, right half (odd pixel)") << fixed(100.5) << 960 << 1920 << 201;
    QTest::newRow("scale 2, just short of the right half")
        << fixed(100.49609375) << 960 << 1920 << 200;
    QTest::newRow("scale 2, last pixel") << fixed(959.99609375) << 960 << 1920 << 1919;
    QTest::newRow("scale 1.5, 100.7") << fixed(100.69921875) << 1280 << 1920 << 151;
    QTest::newRow("scale 1.5, 0.336 is in device pixel 0") << std::int32_t(86) << 1280 << 1920 << 0;
    QTest::newRow("scale 1.5, 0.668 is in device pixel 1")
        << std::int32_t(171) << 1280 << 1920 << 1;
    QTest::newRow("scale 1.5, 1279.9") << fixed(1279.8984375) << 1280 << 1920 << 1919;
    QTest::newRow("negative position floors down") << std::int32_t(-1) << 960 << 1920 << -1;
    QTest::newRow("no logical size") << fixed(10) << 0 << 1920 << 0;
}

void TestWlrootsPicker::devicePixel()
{
    QFETCH(std::int32_t, position);
    QFETCH(int, logical);
    QFETCH(int, device);
    QFETCH(int, expected);
    QCOMPARE(OutputPixels::devicePixel(position, logical, device), expected);
}

void TestWlrootsPicker::everyDevicePixelReached_data()
{
    QTest::addColumn<int>("logical");
    QTest::addColumn<int>("device");
    QTest::newRow("scale 1") << 64 << 64;
    QTest::newRow("scale 1.5") << 64 << 96;
    QTest::newRow("scale 2") << 64 << 128;
}

// The pointer's 256ths of a logical pixel reach every device pixel, in order, none skipped.
void TestWlrootsPicker::everyDevicePixelReached()
{
    QFETCH(int, logical);
    QFETCH(int, device);
    int next = 0;
    for (std::int32_t position = 0; position < logical * 256; ++position) {
        const int pixel = OutputPixels::devicePixel(position, logical, device);
        QVERIFY2(pixel == next || pixel == next - 1, qPrintable(QString::number(position)));
        next = pixel + 1;
    }
    QCOMPARE(next, device);
}

void TestWlrootsPicker::deviceOrigins_data()
{
    QTest::addColumn<QList<QRect>>("logical"); // place and logical size
    QTest::addColumn<QList<QSize>>("device");
    QTest::addColumn<QList<QPoint>>("expected");

    QTest::newRow("one output at scale 2")
        << QList<QRect>{{0, 0, 960, 540}} << QList<QSize>{{1920, 1080}} << QList<QPoint>{{0, 0}};
    QTest::newRow("two at scale 1 side by side")
        << QList<QRect>{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}}
        << QList<QSize>{{1280, 1024}, {1920, 1080}} << QList<QPoint>{{0, 0}, {1280, 0}};
    QTest::newRow("two at scale 2, one lower")
        << QList<QRect>{{0, 0, 960, 540}, {960, 100, 960, 540}}
        << QList<QSize>{{1920, 1080}, {1920, 1080}} << QList<QPoint>{{0, 0}, {1920, 200}};
    QTest::newRow("scale 1 left of scale 2")
        << QList<QRect>{{0, 0, 1920, 1080}, {1920, 0, 960, 540}}
        << QList<QSize>{{1920, 1080}, {1920, 1080}} << QList<QPoint>{{0, 0}, {1920, 0}};
    QTest::newRow("scale 2 at a negative place left of scale 1")
        << QList<QRect>{{-960, 0, 960, 540}, {0, 0, 1920, 1080}}
        << QList<QSize>{{1920, 1080}, {1920, 1080}} << QList<QPoint>{{-1920, 0}, {0, 0}};
    QTest::newRow("scale 1.5 above scale 1")
        << QList<QRect>{{0, -720, 1280, 720}, {0, 0, 1920, 1080}}
        << QList<QSize>{{1920, 1080}, {1920, 1080}} << QList<QPoint>{{0, -1080}, {0, 0}};
    QTest::newRow("a gap between outputs")
        << QList<QRect>{{0, 0, 100, 100}, {200, 0, 100, 100}}
        << QList<QSize>{{100, 100}, {100, 100}} << QList<QPoint>{{0, 0}, {200, 0}};
}

void TestWlrootsPicker::deviceOrigins()
{
    QFETCH(QList<QRect>, logical);
    QFETCH(QList<QSize>, device);
    QFETCH(QList<QPoint>, expected);
    std::vector<QPoint> places;
    std::vector<QSize> sizes;
    for (const QRect& output : logical) {
        places.push_back(output.topLeft());
        sizes.push_back(output.size());
    }
    const std::vector<QPoint> origins = OutputPixels::deviceOrigins(
        places, sizes, std::vector<QSize>(device.begin(), device.end()));
    QCOMPARE(QList<QPoint>(origins.begin(), origins.end()), expected);
}

void TestWlrootsPicker::shownPixel_data()
{
    // A buffer 4 wide and 2 high; where its top-right pixel (3, 0) is shown.
    QTest::addColumn<int>("transform");
    QTest::addColumn<bool>("yInvert");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("normal") << 0 << false << QPoint(3, 0);
    QTest::newRow("90: turned right, top-right to bottom-right") << 1 << false << QPoint(1, 3);
    QTest::newRow("180") << 2 << false << QPoint(0, 1);
    QTest::newRow("270: turned left, top-right to top-left") << 3 << false << QPoint(0, 0);
    QTest::newRow("flipped") << 4 << false << QPoint(0, 0);
    QTest::newRow("flipped 90") << 5 << false << QPoint(0, 3);
    QTest::newRow("flipped 180") << 6 << false << QPoint(3, 1);
    QTest::newRow("flipped 270") << 7 << false << QPoint(1, 0);
    QTest::newRow("normal, y_invert") << 0 << true << QPoint(3, 1);
    QTest::newRow("90, y_invert") << 1 << true << QPoint(0, 3);
    QTest::newRow("180, y_invert") << 2 << true << QPoint(0, 0);
    QTest::newRow("270, y_invert") << 3 << true << QPoint(1, 0);
    QTest::newRow("flipped, y_invert") << 4 << true << QPoint(0, 1);
    QTest::newRow("flipped 90, y_invert") << 5 << true << QPoint(1, 3);
    QTest::newRow("flipped 180, y_invert") << 6 << true << QPoint(3, 0);
    QTest::newRow("flipped 270, y_invert") << 7 << true << QPoint(0, 0);
    QTest::newRow("unknown transform taken as normal") << 9 << false << QPoint(3, 0);
}

void TestWlrootsPicker::shownPixel()
{
    QFETCH(int, transform);
    QFETCH(bool, yInvert);
    QFETCH(QPoint, expected);
    QCOMPARE(OutputPixels::shownPixel({3, 0}, {4, 2}, transform, yInvert), expected);
}

void TestWlrootsPicker::orientMatchesTurnedPicture_data()
{
    QTest::addColumn<int>("transform");
    QTest::addColumn<bool>("yInvert");
    for (int transform = 0; transform < 8; ++transform) {
        for (bool yInvert : {false, true}) {
            QTest::addRow("transform %d%s", transform, yInvert ? ", y_invert" : "")
                << transform << yInvert;
        }
    }
}

// The whole picture, against Qt's own mirroring and turning: the y_invert flip, the turn
// clockwise, then the mirror left to right of the flipped transforms.
void TestWlrootsPicker::orientMatchesTurnedPicture()
{
    QFETCH(int, transform);
    QFETCH(bool, yInvert);
    const QImage buffer = numbered({5, 3});
    QImage expected = buffer.mirrored(false, yInvert);
    expected = expected.transformed(QTransform().rotate(90.0 * (transform & 3)));
    expected = expected.mirrored(transform >= 4, false);
    QImage shown(OutputPixels::shownSize(buffer.size(), transform), QImage::Format_RGB32);
    QVERIFY(OutputPixels::orient(buffer, transform, yInvert, shown));
    QCOMPARE(shown, expected.convertToFormat(QImage::Format_RGB32));
}

void TestWlrootsPicker::pixelFormats_data()
{
    QTest::addColumn<std::uint32_t>("format");
    QTest::addColumn<std::uint32_t>("word");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("XRGB8888, its unused byte ignored")
        << std::uint32_t(WL_SHM_FORMAT_XRGB8888) << 0x5a123456U << QRgb(0xff123456);
    QTest::newRow("ARGB8888, alpha ignored")
        << std::uint32_t(WL_SHM_FORMAT_ARGB8888) << 0x80123456U << QRgb(0xff123456);
    QTest::newRow("XBGR8888") << std::uint32_t(WL_SHM_FORMAT_XBGR8888) << 0x00563412U
                              << QRgb(0xff123456);
    QTest::newRow("ABGR8888") << std::uint32_t(WL_SHM_FORMAT_ABGR8888) << 0xff0000ffU
                              << QRgb(0xffff0000);
    // 10 bits: red 1023, green 512, blue 3 give 255, 128 (127.6), 1 (0.75).
    QTest::newRow("XRGB2101010") << std::uint32_t(WL_SHM_FORMAT_XRGB2101010)
                                 << ((1023U << 20) | (512U << 10) | 3U) << QRgb(0xffff8001);
    QTest::newRow("ARGB2101010, alpha ignored")
        << std::uint32_t(WL_SHM_FORMAT_ARGB2101010) << ((1U << 30) | (2U << 20) | (1020U << 10))
        << QRgb(0xff00fe00);
    QTest::newRow("XBGR2101010") << std::uint32_t(WL_SHM_FORMAT_XBGR2101010)
                                 << ((3U << 20) | (512U << 10) | 1023U) << QRgb(0xffff8001);
    QTest::newRow("ABGR2101010, 10-bit 2 rounds down to 0")
        << std::uint32_t(WL_SHM_FORMAT_ABGR2101010) << ((3U << 30) | (2U << 20) | 1U)
        << QRgb(0xff000000);
}

void TestWlrootsPicker::pixelFormats()
{
    QFETCH(std::uint32_t, format);
    QFETCH(std::uint32_t, word);
    QFETCH(QRgb, expected);
    QVERIFY(OutputPixels::readableFormat(format));
    QCOMPARE(QRgb(OutputPixels::toRgb32(word, format)), expected);
    // The same through a buffer, as the bytes lie in memory.
    uchar bytes[4] = {uchar(word), uchar(word >> 8), uchar(word >> 16), uchar(word >> 24)};
    QVERIFY(OutputPixels::convertInPlace(bytes, 1, 1, 4, format));
    QRgb converted = 0;
    std::memcpy(&converted, bytes, 4);
    QCOMPARE(converted, expected);
}

void TestWlrootsPicker::convertInPlaceKeepsPadding()
{
    // Two rows of one XBGR pixel each, with 4 bytes of padding a row.
    uchar buffer[16] = {0x12, 0x34, 0x56, 0x00, 0xee, 0xee, 0xee, 0xee,
                        0xab, 0xcd, 0xef, 0x00, 0xee, 0xee, 0xee, 0xee};
    QVERIFY(OutputPixels::convertInPlace(buffer, 1, 2, 8, WL_SHM_FORMAT_XBGR8888));
    const QImage image(buffer, 1, 2, 8, QImage::Format_RGB32);
    QCOMPARE(image.pixel(0, 0), QRgb(0xff123456));
    QCOMPARE(image.pixel(0, 1), QRgb(0xffabcdef));
    QCOMPARE(buffer[4], uchar(0xee));
    QCOMPARE(buffer[15], uchar(0xee));
}

void TestWlrootsPicker::unreadableFormatLeftAlone()
{
    uchar buffer[4] = {1, 2, 3, 4};
    // RGB565 and a stride shorter than a row are refused, the bytes untouched.
    QVERIFY(!OutputPixels::readableFormat(WL_SHM_FORMAT_RGB565));
    QVERIFY(!OutputPixels::convertInPlace(buffer, 1, 1, 4, WL_SHM_FORMAT_RGB565));
    QVERIFY(!OutputPixels::convertInPlace(buffer, 2, 1, 4, WL_SHM_FORMAT_XRGB8888));
    QCOMPARE(buffer[0], uchar(1));
    QCOMPARE(buffer[3], uchar(4));
    QImage small(2, 2, QImage::Format_RGB32);
    QVERIFY(!OutputPixels::orient(numbered({3, 2}), 1, false, small));
}

void TestWlrootsPicker::forcedRoute_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<std::optional<ScreenPicking::Route>>("route");
    QTest::addColumn<bool>("error");
    using ScreenPicking::Route;
    QTest::newRow("unset") << QByteArray() << std::optional<Route>() << false;
    QTest::newRow("empty") << QByteArray("") << std::optional<Route>() << false;
    QTest::newRow("wlroots") << QByteArray("wlroots") << std::optional(Route::Wlroots) << false;
    QTest::newRow("any case, blanks")
        << QByteArray(" WLRoots\n") << std::optional(Route::Wlroots) << false;
    QTest::newRow("portal") << QByteArray("portal") << std::optional(Route::Portal) << false;
    QTest::newRow("x11") << QByteArray("x11") << std::optional(Route::X11) << false;
    QTest::newRow("unknown") << QByteArray("gnome") << std::optional<Route>() << true;
    QTest::newRow("a near miss") << QByteArray("wlroot") << std::optional<Route>() << true;
}

void TestWlrootsPicker::forcedRoute()
{
    QFETCH(QByteArray, value);
    QFETCH(std::optional<ScreenPicking::Route>, route);
    QFETCH(bool, error);
    const ScreenPicking::ForcedRoute forced = ScreenPicking::forcedRoute(value);
    QCOMPARE(forced.route, route);
    QCOMPARE(!forced.error.isEmpty(), error);
    if (error) {
        QVERIFY(forced.error.contains(u"TINTWELL_PICKER"));
        QVERIFY(!forced.error.contains(u'\n'));
    }
}

void TestWlrootsPicker::chooseRoute_data()
{
    QTest::addColumn<std::optional<ScreenPicking::Route>>("forced");
    QTest::addColumn<bool>("readableX11");
    QTest::addColumn<bool>("wlroots");
    QTest::addColumn<ScreenPicking::Route>("expected");
    using ScreenPicking::Route;
    QTest::newRow("X11 desktop") << std::optional<Route>() << true << false << Route::X11;
    QTest::newRow("X11 desktop beside a wlroots display")
        << std::optional<Route>() << true << true << Route::X11;
    QTest::newRow("sway") << std::optional<Route>() << false << true << Route::Wlroots;
    QTest::newRow("GNOME or KDE") << std::optional<Route>() << false << false << Route::Portal;
    QTest::newRow("forced portal on sway")
        << std::optional(Route::Portal) << false << true << Route::Portal;
    QTest::newRow("forced wlroots without one (falls back when picking)")
        << std::optional(Route::Wlroots) << false << false << Route::Wlroots;
    QTest::newRow("forced x11 on sway") << std::optional(Route::X11) << false << true << Route::X11;
}

void TestWlrootsPicker::chooseRoute()
{
    QFETCH(std::optional<ScreenPicking::Route>, forced);
    QFETCH(bool, readableX11);
    QFETCH(bool, wlroots);
    QFETCH(ScreenPicking::Route, expected);
    QCOMPARE(ScreenPicking::chooseRoute(forced, readableX11, wlroots), expected);
}

void TestWlrootsPicker::missingGlobals()
{
    // GNOME offers xdg-output but neither wlr protocol; sway all three.
    QCOMPARE(ScreenPicking::missingWlrootsGlobals(
                 {QStringLiteral("wl_compositor"), QStringLiteral("zxdg_output_manager_v1")}),
             QStringList({QStringLiteral("zwlr_screencopy_manager_v1"),
                          QStringLiteral("zwlr_layer_shell_v1")}));
    QVERIFY(ScreenPicking::missingWlrootsGlobals({QStringLiteral("zwlr_layer_shell_v1"),
                                                  QStringLiteral("zxdg_output_manager_v1"),
                                                  QStringLiteral("zwlr_screencopy_manager_v1")})
                .isEmpty());
}

void TestWlrootsPicker::waylandDisplayName()
{
    QCOMPARE(ScreenPicking::waylandDisplayName("wayland-1", false), QByteArray("wayland-1"));
    QCOMPARE(ScreenPicking::waylandDisplayName("wayland-1", true), QByteArray("wayland-1"));
    QCOMPARE(ScreenPicking::waylandDisplayName({}, true), QByteArray("wayland-0"));
    QCOMPARE(ScreenPicking::waylandDisplayName({}, false), QByteArray());
}

void TestWlrootsPicker::unreachableDisplay()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QString why;
    QVERIFY(!WaylandDisplay::open("tintwell-no-such-display", &why));
    QVERIFY2(why.contains(u"tintwell-no-such-display"), qPrintable(why));
    why.clear();
    QVERIFY(!WaylandDisplay::open({}, &why));
    QVERIFY(!why.isEmpty());
}

// Without a compositor the pick goes to the portal, saying why; with no session bus either
// (the test's own environment), the portal's failure ends it.
void TestWlrootsPicker::noDisplayFallsBackToPortal()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tintwell-test-bus");
    WlrootsColorPicker picker(nullptr, QStringLiteral("no compositor here"));
    QSignalSpy failed(&picker, &ScreenPicking::ScreenColorPicker::failed);
    QSignalSpy picked(&picker, &ScreenPicking::ScreenColorPicker::picked);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "no compositor here; picking through the desktop portal")));
    picker.start();
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(picked.size(), 0);
}

QTEST_MAIN(TestWlrootsPicker)
#include "tst_wlrootspicker.moc"
