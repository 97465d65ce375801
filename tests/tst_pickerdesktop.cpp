// The picker's shared rules on made-up desktops: where the hot spot is shown, where the arrow
// keys take it (across monitors, never where nothing is shown), what the wheel does to the
// zoom, what a pick reports, and the loupe's picture and place. No window, no display server.
#include "Loupe.h"
#include "PickerDesktop.h"

#include <QTest>

#include <climits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The colour every test capture holds at a desktop device pixel: a pick one pixel off shows.
QRgb patternAt(int x, int y)
{
    return qRgb(x % 256, y % 256, 16 * (x / 256 % 16) + y / 256 % 16);
}

PickerDesktop::Monitor monitorAt(QRect area, qreal scale = 1)
{
    QImage capture(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < capture.height(); ++y) {
        for (int x = 0; x < capture.width(); ++x)
            capture.setPixel(x, y, patternAt(area.x() + x, area.y() + y));
    }
    return {area.topLeft(), scale, capture};
}

// The desktops of the tables, by name.
PickerDesktop desktopNamed(const QString& name)
{
    if (name == u"side by side") {
        // A 640 x 480 monitor left of a taller 800 x 600 one: the left one is shorter.
        return PickerDesktop(
            {monitorAt(QRect(0, 0, 640, 480)), monitorAt(QRect(640, 0, 800, 600))});
    }
    if (name == u"side by side on an X screen") {
        PickerDesktop desktop(
            {monitorAt(QRect(0, 0, 640, 480)), monitorAt(QRect(640, 0, 800, 600))});
        desktop.setDesktopArea(QRect(0, 0, 1440, 600));
        return desktop;
    }
    if (name == u"gap") {
        // Two monitors with five device pixels between them that no monitor shows.
        PickerDesktop desktop(
            {monitorAt(QRect(0, 0, 300, 300)), monitorAt(QRect(305, 0, 300, 300))});
        desktop.setDesktopArea(QRect(0, 0, 605, 300));
        return desktop;
    }
    if (name == u"cut") {
        // One monitor reaching past the X screen's right edge and above its top.
        PickerDesktop desktop({monitorAt(QRect(0, 0, 400, 300))});
        desktop.setDesktopArea(QRect(0, 100, 300, 500));
        return desktop;
    }
    if (name == u"mixed scales") {
        PickerDesktop desktop(
            {monitorAt(QRect(0, 0, 1400, 1050), 1.75), monitorAt(QRect(1400, 0, 800, 600))});
        return desktop;
    }
    return PickerDesktop({monitorAt(QRect(0, 0, 400, 300))});
}

} // namespace

class tst_PickerDesktop : public QObject
{
    Q_OBJECT

private slots:
    void pickRule_data();
    void pickRule();
    void arrowKeys_data();
    void arrowKeys();
    void wheel_data();
    void wheel();
    void loupe_data();
    void loupe();
};

void tst_PickerDesktop::pickRule_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QPoint>("hot");
    QTest::addColumn<int>("monitor");
    QTest::newRow("on the left monitor") << "side by side" << QPoint(10, 20) << 0;
    QTest::newRow("left monitor's last column") << "side by side" << QPoint(639, 479) << 0;
    QTest::newRow("right monitor's first column") << "side by side" << QPoint(640, 0) << 1;
    QTest::newRow("below the shorter monitor") << "side by side" << QPoint(100, 480) << -1;
    QTest::newRow("right monitor's last row") << "side by side" << QPoint(1439, 599) << 1;
    QTest::newRow("left of every monitor") << "side by side" << QPoint(-1, 0) << -1;
    QTest::newRow("in the gap") << "gap" << QPoint(302, 50) << -1;
    QTest::newRow("first column past the gap") << "gap" << QPoint(305, 50) << 1;
    QTest::newRow("last column on the X screen") << "cut" << QPoint(299, 150) << 0;
    QTest::newRow("captured past the X screen's edge") << "cut" << QPoint(300, 150) << -1;
    QTest::newRow("captured above the X screen's top") << "cut" << QPoint(50, 99) << -1;
    QTest::newRow("first row on the X screen") << "cut" << QPoint(50, 100) << 0;
    QTest::newRow("mixed scales, last column at 1.75") << "mixed scales" << QPoint(1399, 7) << 0;
    QTest::newRow("mixed scales, first column at 1") << "mixed scales" << QPoint(1400, 7) << 1;
}

// A pick reports the captured pixel under the hot spot where a monitor shows it, and nothing
// anywhere else; the loupe is on that monitor, or nowhere.
void tst_PickerDesktop::pickRule()
{
    QFETCH(QString, desktop);
    QFETCH(QPoint, hot);
    QFETCH(int, monitor);
    PickerDesktop rules = desktopNamed(desktop);
    rules.setHotSpot(hot);
    QCOMPARE(rules.hotSpot(), hot);
    QCOMPARE(rules.hotMonitor(), monitor);
    const std::optional<QRgb> colour = rules.colourAtHotSpot();
    QCOMPARE(colour.has_value(), monitor >= 0);
    if (colour)
        QCOMPARE(*colour, patternAt(hot.x(), hot.y()));
    QCOMPARE(rules.loupePicture(u"#000000"_s).isNull(), monitor < 0);
    QCOMPARE(rules.loupePlace(QSize(50, 50)).isNull(), monitor < 0);
}

void tst_PickerDesktop::arrowKeys_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QPoint>("hot");
    const QPoint right(1, 0), left(-1, 0), up(0, -1), down(0, 1);
    const QPoint shiftRight(10, 0), shiftLeft(-10, 0), shiftDown(0, 10);
    QTest::newRow("Right inside a monitor")
        << "side by side" << QPoint(5, 5) << QList{right} << QPoint(6, 5);
    QTest::newRow("Right onto the neighbour")
        << "side by side" << QPoint(639, 100) << QList{right} << QPoint(640, 100);
    QTest::newRow("Right, then back Left")
        << "side by side" << QPoint(639, 100) << QList{right, left} << QPoint(639, 100);
    QTest::newRow("Shift+Right across the edge")
        << "side by side" << QPoint(635, 100) << QList{shiftRight} << QPoint(645, 100);
    QTest::newRow("Down at the shorter monitor's bottom")
        << "side by side" << QPoint(20, 479) << QList{down} << QPoint(20, 479);
    QTest::newRow("Shift+Down near the shorter monitor's bottom")
        << "side by side" << QPoint(20, 475) << QList{shiftDown} << QPoint(20, 479);
    QTest::newRow("Left from the taller one where the shorter has no row")
        << "side by side" << QPoint(640, 500) << QList{left} << QPoint(640, 500);
    QTest::newRow("Left from the taller one on a shared row")
        << "side by side" << QPoint(640, 479) << QList{left} << QPoint(639, 479);
    QTest::newRow("Up at the top")
        << "side by side" << QPoint(700, 0) << QList{up} << QPoint(700, 0);
    QTest::newRow("Shift+Left at the left edge")
        << "side by side" << QPoint(4, 250) << QList{shiftLeft} << QPoint(0, 250);
    QTest::newRow("Right into a gap stops")
        << "gap" << QPoint(299, 50) << QList{right} << QPoint(299, 50);
    QTest::newRow("Shift+Right over a narrow gap lands beyond it")
        << "gap" << QPoint(298, 50) << QList{shiftRight} << QPoint(308, 50);
    QTest::newRow("Shift+Right into a gap stops at the edge")
        << "gap" << QPoint(292, 50) << QList{shiftRight} << QPoint(299, 50);
    QTest::newRow("from the gap, keys move on over it")
        << "gap" << QPoint(301, 50) << QList{right, down} << QPoint(302, 51);
    QTest::newRow("from the gap onto a monitor")
        << "gap" << QPoint(304, 50) << QList{right} << QPoint(305, 50);
    QTest::newRow("Right at the X screen's edge")
        << "cut" << QPoint(299, 150) << QList{right} << QPoint(299, 150);
    QTest::newRow("Up at the X screen's top")
        << "cut" << QPoint(7, 100) << QList{up, left} << QPoint(6, 100);
    QTest::newRow("below the shorter monitor, keys move on over the X screen")
        << "side by side on an X screen" << QPoint(100, 500) << QList{shiftDown, left}
        << QPoint(99, 510);
    QTest::newRow("below the shorter monitor, held at the X screen's edge")
        << "side by side on an X screen" << QPoint(100, 595) << QList{shiftDown}
        << QPoint(100, 599);
    QTest::newRow("below the shorter monitor, back onto it")
        << "side by side on an X screen" << QPoint(100, 485)
        << QList{shiftLeft, up, up, up, up, up, up} << QPoint(90, 479);
    QTest::newRow("below the shorter monitor, no X screen: the monitors' bounds")
        << "side by side" << QPoint(100, 595) << QList{shiftDown} << QPoint(100, 599);
    QTest::newRow("Right at mixed scales")
        << "mixed scales" << QPoint(1399, 50) << QList{right} << QPoint(1400, 50);
}

// The arrow keys move the hot spot by device pixels, onto whichever monitor shows the pixel
// they reach; where none does they stop at the monitor's edge, and from where no monitor is
// they move on until they reach one.
void tst_PickerDesktop::arrowKeys()
{
    QFETCH(QString, desktop);
    QFETCH(QPoint, start);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, hot);
    PickerDesktop rules = desktopNamed(desktop);
    rules.setHotSpot(start);
    for (const QPoint by : moves)
        rules.nudge(by);
    QCOMPARE(rules.hotSpot(), hot);
}

void tst_PickerDesktop::wheel_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("zoom");
    QTest::newRow("one notch in") << QList<int>{120} << 12;
    QTest::newRow("one notch out") << QList<int>{-120} << 8;
    QTest::newRow("eight fine steps make a notch") << QList<int>(8, 15) << 12;
    QTest::newRow("seven fine steps do not") << QList<int>(7, 15) << 10;
    QTest::newRow("a touchpad's 40s, three of them") << QList<int>{40, 40, 40} << 12;
    QTest::newRow("two notches at once") << QList<int>{240} << 16;
    QTest::newRow("back the other way starts afresh") << QList<int>{100, -60, -60} << 8;
    QTest::newRow("held at the largest") << QList<int>(20, 120) << 24;
    QTest::newRow("held at the smallest") << QList<int>(20, -120) << 4;
    QTest::newRow("the largest turn an event can carry") << QList<int>{INT_MAX} << 24;
    QTest::newRow("the smallest turn an event can carry") << QList<int>{INT_MIN} << 4;
    QTest::newRow("two of the largest turns") << QList<int>{INT_MAX, INT_MAX} << 24;
    QTest::newRow("two of the smallest turns") << QList<int>{INT_MIN, INT_MIN} << 4;
    QTest::newRow("a huge turn, then a notch back") << QList<int>{INT_MAX, -120} << 20;
    QTest::newRow("a huge turn keeps less than a notch") << QList<int>{INT_MAX, -120, 119} << 20;
    QTest::newRow("a huge turn out, then a notch in") << QList<int>{INT_MIN, 120} << 6;
    QTest::newRow("nothing") << QList<int>{0, 0} << 10;
}

// One zoom level per 120 units of the wheel's turn, however finely or coarsely it is sent.
void tst_PickerDesktop::wheel()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, zoom);
    PickerDesktop rules = desktopNamed(u"one"_s);
    QCOMPARE(rules.zoom(), Loupe::DefaultZoom);
    bool changed = false;
    for (const int delta : deltas)
        changed = rules.wheel(delta) || changed;
    QCOMPARE(rules.zoom(), zoom);
    QCOMPARE(changed, zoom != Loupe::DefaultZoom);
}

void tst_PickerDesktop::loupe_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QPoint>("hot");
    // The desktop device pixel the cell right of the centre shows; a null point: the hatch.
    QTest::addColumn<QPoint>("rightOfCentre");
    QTest::addColumn<QRect>("placedWithin");
    const QRect leftMonitor(0, 0, 640, 480);
    QTest::newRow("inside a monitor")
        << "side by side" << QPoint(300, 200) << QPoint(301, 200) << leftMonitor;
    QTest::newRow("at an edge, the neighbour's pixels")
        << "side by side" << QPoint(639, 240) << QPoint(640, 240) << leftMonitor;
    QTest::newRow("at the shorter monitor's bottom, placed on it")
        << "side by side" << QPoint(639, 479) << QPoint(640, 479) << leftMonitor;
    QTest::newRow("at the edge of a gap, the hatch")
        << "gap" << QPoint(299, 50) << QPoint() << QRect(0, 0, 300, 300);
    QTest::newRow("at the X screen's edge, the hatch")
        << "cut" << QPoint(299, 150) << QPoint() << QRect(0, 100, 300, 200);
    QTest::newRow("mixed scales, the neighbour's pixels")
        << "mixed scales" << QPoint(1399, 240) << QPoint(1400, 240) << QRect(0, 0, 1400, 1050);
}

// The loupe shows the pixels around the hot spot, the neighbouring monitor's near an edge and
// the hatch where nothing is shown, and is placed whole on the monitor's shown part.
void tst_PickerDesktop::loupe()
{
    QFETCH(QString, desktop);
    QFETCH(QPoint, hot);
    QFETCH(QPoint, rightOfCentre);
    QFETCH(QRect, placedWithin);
    PickerDesktop rules = desktopNamed(desktop);
    rules.setHotSpot(hot);
    const qreal scale = rules.monitor(rules.hotMonitor()).scale;
    const QImage picture = rules.loupePicture(u"#123456"_s);
    QCOMPARE(picture.size(), Loupe::pictureSize(rules.zoom(), scale));
    QCOMPARE(picture.devicePixelRatio(), scale);
    const int zoom = rules.zoom();
    const int across = Loupe::span(zoom, scale);
    const int frame = Loupe::frameWidth(scale);
    const auto cell = [&](int right) {
        return picture.pixel(frame + (across / 2 + right) * zoom + zoom / 2,
                             frame + (across / 2) * zoom + zoom / 2);
    };
    QCOMPARE(cell(0), patternAt(hot.x(), hot.y()));
    if (!rightOfCentre.isNull()) {
        QCOMPARE(cell(1), patternAt(rightOfCentre.x(), rightOfCentre.y()));
    } else {
        const QRgb hatch = cell(1);
        QVERIFY2(qRed(hatch) == qGreen(hatch) && qGreen(hatch) == qBlue(hatch) &&
                     qGray(hatch) >= 0x70,
                 "a pixel no monitor shows is not the hatch");
    }
    const QRect placed = rules.loupePlace(picture.size());
    QCOMPARE(placed.size(), picture.size());
    QVERIFY2(placedWithin.contains(placed), "the loupe leaves the shown part of its monitor");
    QVERIFY2(!placed.contains(hot), "the loupe covers the hot spot");
}

QTEST_MAIN(tst_PickerDesktop)
#include "tst_pickerdesktop.moc"
