// Picking a colour from the screen in the main window: F9 and the File menu's first item, the
// pick applied with one refresh, cancels and failures that change nothing, and the X11 overlay
// with its loupe driven offscreen over a capture of known colours.
#include "Announcer.h"
#include "Loupe.h"
#include "Main.h"
#include "PaintBox.h"
#include "ScreenPicking.h"
#include "Texts.h"
#include "Toolz.h"
#include "WindowTestSupport.h"
#include "x11/OverlayColorPicker.h"
#include "x11/ScreenPickerOverlay.h"

#include "MessageBox.h"
#include "ScriptedColorPicker.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <qpa/qplatformscreen.h>

#include <cmath>

#include <memory>

using namespace WindowTestSupport;

using namespace Qt::StringLiterals;

namespace {

// The colour the test capture holds at a device pixel: red and green from the position, so a
// pick one pixel off shows.
QRgb patternAt(int x, int y)
{
    return qRgb(x % 256, y % 256, 16 * (x / 256 % 16) + y / 256 % 16);
}

// Each screen's capture continues the pattern from the screen's top-left corner on the desktop,
// in the screen's device pixels (its logical size times the scale may be a pixel off).
QImage patternCapture(QScreen* screen)
{
    const QSize size = screen->handle()->geometry().size();
    const QPoint origin = screen->geometry().topLeft();
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = patternAt(origin.x() + x, origin.y() + y);
    }
    image.setDevicePixelRatio(screen->devicePixelRatio());
    return image;
}

// Makes the window's picker now (scripted), so the test can set its answer first.
ScreenPicking::ScriptedColorPicker* scriptedPickerOf(TfrmMain& w)
{
    ScreenPicking::ScriptedColorPicker* picker = nullptr;
    ScreenPicking::setFactory([&picker] {
        auto made = std::make_unique<ScreenPicking::ScriptedColorPicker>();
        picker = made.get();
        return made;
    });
    // The first run makes the picker; answer that one with a cancel, which changes nothing.
    w.mnuMainFilePickClick();
    if (picker)
        picker->answerCancel();
    QTest::qWait(0);
    return picker;
}

// The overlay the window's pick shows on the first screen, once it is painted.
ScreenPickerOverlay* overlayOf(TfrmMain& w)
{
    auto* picker =
        w.screenPick() ? qobject_cast<OverlayColorPicker*>(w.screenPick()->picker()) : nullptr;
    if (!picker || picker->overlays().empty())
        return nullptr;
    ScreenPickerOverlay* overlay = picker->overlays().front();
    return QTest::qWaitForWindowExposed(overlay) ? overlay : nullptr;
}

// `nudge` moves the position to the next 1/65536 of a logical pixel below (-1) or above (1),
// as X input delivers positions in 16.16 fixed point: the device pixel must still come back.
qreal logical(int device, qreal scale, int nudge)
{
    const qreal exact = device / scale * 65536;
    return (nudge < 0   ? std::floor(exact) - (std::floor(exact) == exact ? 1 : 0)
            : nudge > 0 ? std::ceil(exact) + (std::ceil(exact) == exact ? 1 : 0)
                        : exact) /
           65536;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint device, Qt::MouseButton button,
               qreal scale, int nudge = 0)
{
    const QPointF local(logical(device.x(), scale, nudge), logical(device.y(), scale, nudge));
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void clickAt(QWidget* widget, QPoint device, Qt::MouseButton button, qreal scale, int nudge = 0)
{
    sendMouse(widget, QEvent::MouseMove, device, Qt::NoButton, scale, nudge);
    sendMouse(widget, QEvent::MouseButtonPress, device, button, scale, nudge);
    sendMouse(widget, QEvent::MouseButtonRelease, device, button, scale, nudge);
}

} // namespace

class tst_ScreenPick : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void menuItem_data();
    void menuItem();
    void pickAppliesOnce_data();
    void pickAppliesOnce();
    void cancelChangesNothing();
    void failureIsReported_data();
    void failureIsReported();
    void pickEndsDrags();
    void onePickAtATime();

    void overlayPicksExactPixel_data();
    void overlayPicksExactPixel();
    void overlayCancels_data();
    void overlayCancels();
    void overlayKeys_data();
    void overlayKeys();
    void overlayOnEveryScreen();
    void wheelZooms();
    void moveRepaintsOnlyTheLoupe();
    void loupeStaysOnScreen_data();
    void loupeStaysOnScreen();
    void loupePicture_data();
    void loupePicture();
    void loupeStripOneLine_data();
    void loupeStripOneLine();
    void overlayTexts_data();
    void overlayTexts();
    void oneLoupeAcrossScreens();
    void arrowKeysCrossScreens_data();
    void arrowKeysCrossScreens();
    void arrowKeysAnnounceColour();
    void pickOnlyWhatIsShown_data();
    void pickOnlyWhatIsShown();
    void arrowKeysKeepToShownPixels_data();
    void arrowKeysKeepToShownPixels();
    void loupeOnTheShownPart();
    void fineWheelZooms_data();
    void fineWheelZooms();
    void mixedScalesCovered();
};

void tst_ScreenPick::cleanup()
{
    ScreenPicking::setFactory({});
    ScreenPicking::setAnnounce({});
    ScreenPicking::setColourFormat({});
    platform::setMessageBoxService({});
    platform::resetCommandLineArguments();
    RefreshBlocked = false;
}

void tst_ScreenPick::menuItem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("Swedish") << Swedish << QStringLiteral("&Hämta från skärmen");
    QTest::newRow("English") << English << QStringLiteral("&Pick from Screen");
}

void tst_ScreenPick::menuItem()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    auto w = makeWindow(arguments);
    const QList<QAction*> items = w->mnuMainFile->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0), w->mnuMainFilePick);
    QCOMPARE(items.at(0)->text(), text);
    QCOMPARE(items.at(0)->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(items.at(3), w->mnuMainFileQuit);
}

void tst_ScreenPick::pickAppliesOnce_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("F9 on the red bar") << "sbR" << false;
    QTest::newRow("F9 in the hex box") << "txtHexValue" << false;
    QTest::newRow("F9 on a button") << "btnLighter" << false;
    QTest::newRow("the menu item") << "sbR" << true;
}

void tst_ScreenPick::pickAppliesOnce()
{
    QFETCH(QString, focus);
    QFETCH(bool, byMenu);
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 10, 20, 30);
    ScreenPicking::ScriptedColorPicker* picker = scriptedPickerOf(*w);
    QVERIFY(picker);
    picker->answerPick(qRgb(0x12, 0xAB, 0xEF));

    QWidget* control = focus == u"txtHexValue"  ? static_cast<QWidget*>(w->txtHexValue)
                       : focus == u"btnLighter" ? static_cast<QWidget*>(w->btnLighter)
                                                : static_cast<QWidget*>(w->sbR);
    control->setFocus();
    const ChangeCounter changes(*w);
    const int refreshes = w->refreshCount();
    const int starts = picker->starts();
    if (byMenu)
        w->mnuMainFilePick->trigger();
    else
        QTest::keyClick(control, Qt::Key_F9);
    QTRY_COMPARE(colourOf(*w), QColor(0x12, 0xAB, 0xEF));
    QCOMPARE(picker->starts(), starts + 1);
    QCOMPARE(changes.count(), 3);
    QCOMPARE(w->refreshCount(), refreshes + 1);
    QCOMPARE(w->txtHexValue->text(), QStringLiteral("#12ABEF"));
    QCOMPARE(w->pbColor->pixel(5, 5), RGBColor(0x12, 0xAB, 0xEF));
}

void tst_ScreenPick::cancelChangesNothing()
{
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 10, 20, 30);
    ScreenPicking::ScriptedColorPicker* picker = scriptedPickerOf(*w);
    QVERIFY(picker);
    picker->answerCancel();
    const ChangeCounter changes(*w);
    const int refreshes = w->refreshCount();
    QTest::keyClick(w->sbR, Qt::Key_F9);
    QTRY_VERIFY(!w->screenPick()->busy());
    QCOMPARE(colourOf(*w), QColor(10, 20, 30));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w->refreshCount(), refreshes);
}

void tst_ScreenPick::failureIsReported_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("no portal, English")
        << English << int(ScreenPicking::PickFailure::NoPortal)
        << QStringLiteral(
               "Picking a colour from the screen is not available here: no desktop portal is "
               "running.");
    QTest::newRow("no answer, English")
        << English << int(ScreenPicking::PickFailure::NoAnswer)
        << QStringLiteral("Picking a colour from the screen is not available here: the desktop "
                          "portal did not answer in time.");
    QTest::newRow("portal error, Swedish")
        << Swedish << int(ScreenPicking::PickFailure::PortalError)
        << QStringLiteral("Det går inte att hämta en färg från skärmen här: skrivbordsportalen "
                          "svarade med ett fel.");
    QTest::newRow("nothing picked in time, English")
        << English << int(ScreenPicking::PickFailure::NotPicked)
        << QStringLiteral("No colour was picked from the screen in 2 minutes.");
    QTest::newRow("nothing picked in time, Swedish")
        << Swedish << int(ScreenPicking::PickFailure::NotPicked)
        << QStringLiteral("Ingen färg hämtades från skärmen på 2 minuter.");
    QTest::newRow("grab held elsewhere, English")
        << English << int(ScreenPicking::PickFailure::GrabTaken)
        << QStringLiteral("Picking a colour from the screen is not available here: another "
                          "program holds the keyboard or pointer.");
    QTest::newRow("grab held elsewhere, Swedish")
        << Swedish << int(ScreenPicking::PickFailure::GrabTaken)
        << QStringLiteral("Det går inte att hämta en färg från skärmen här: ett annat program "
                          "håller tangentbordet eller pekaren.");
    QTest::newRow("no colour picker, Swedish")
        << Swedish << int(ScreenPicking::PickFailure::NoPickColor)
        << QStringLiteral("Det går inte att hämta en färg från skärmen här: skrivbordsportalen "
                          "kan inte hämta färger.");
}

void tst_ScreenPick::failureIsReported()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, failure);
    QFETCH(QString, text);
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, 10, 20, 30);
    ScreenPicking::ScriptedColorPicker* picker = scriptedPickerOf(*w);
    QVERIFY(picker);
    picker->answerFail(ScreenPicking::PickFailure(failure));
    QStringList shown;
    QObject* shownOwner = nullptr;
    platform::setMessageBoxService([&](QObject* owner, const QString& body, const QString&) {
        shown << body;
        shownOwner = owner;
    });
    const ChangeCounter changes(*w);
    const int refreshes = w->refreshCount();
    QTest::keyClick(w->sbR, Qt::Key_F9);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.front(), text);
    QCOMPARE(shownOwner, w.get());
    QCOMPARE(colourOf(*w), QColor(10, 20, 30));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w->refreshCount(), refreshes);
}

void tst_ScreenPick::pickEndsDrags()
{
    auto w = showWindow(English);
    QVERIFY(w);
    ScreenPicking::ScriptedColorPicker* picker = scriptedPickerOf(*w);
    QVERIFY(picker);
    picker->answerCancel();
    QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, inWindow(w->pbR, QPoint(100, 5)));
    QCOMPARE(w->pbR->Tag, 1);
    QTest::keyClick(w->sbR, Qt::Key_F9);
    QCOMPARE(w->pbR->Tag, 0);
    QVERIFY(!w->confinement().control());
    QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, inWindow(w->pbR, QPoint(100, 5)));
}

void tst_ScreenPick::onePickAtATime()
{
    auto w = showWindow(English);
    QVERIFY(w);
    ScreenPicking::ScriptedColorPicker* picker = scriptedPickerOf(*w);
    QVERIFY(picker);
    picker->answerPick(qRgb(1, 2, 3));
    const int starts = picker->starts();
    w->mnuMainFilePickClick();
    w->mnuMainFilePickClick();
    QTRY_VERIFY(!w->screenPick()->busy());
    QCOMPARE(picker->starts(), starts + 1);
}

void tst_ScreenPick::overlayPicksExactPixel_data()
{
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<int>("nudge");
    QTest::newRow("top left") << QPoint(0, 0) << 0;
    QTest::newRow("odd pixel") << QPoint(301, 157) << 0;
    QTest::newRow("next one") << QPoint(302, 157) << 0;
    // Pixels a position in logical pixels names only with rounding at 1.75.
    QTest::newRow("61, 115") << QPoint(61, 115) << 0;
    QTest::newRow("122, 61") << QPoint(122, 61) << 0;
    QTest::newRow("near the bottom right") << QPoint(-2, -2) << 0;
    // A position a hair off the pixel's own, at every scale (1 included).
    QTest::newRow("odd pixel, a hair below") << QPoint(301, 157) << -1;
    QTest::newRow("odd pixel, a hair above") << QPoint(301, 157) << 1;
    QTest::newRow("next one, a hair below") << QPoint(302, 158) << -1;
    QTest::newRow("next one, a hair above") << QPoint(302, 158) << 1;
    QTest::newRow("near the bottom right, a hair below") << QPoint(-1, -1) << -1;
}

void tst_ScreenPick::overlayPicksExactPixel()
{
    QFETCH(QPoint, device);
    QFETCH(int, nudge);
    ScreenPicking::setFactory(
        [] { return std::make_unique<OverlayColorPicker>(nullptr, &patternCapture); });
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 10, 20, 30);
    const ChangeCounter changes(*w);
    const int refreshes = w->refreshCount();
    QTest::keyClick(w->sbR, Qt::Key_F9);
    ScreenPickerOverlay* overlay = overlayOf(*w);
    QVERIFY(overlay);
    const qreal scale = overlay->devicePixelRatioF();
    const QSize size = overlay->deviceArea().size();
    if (device.x() < 0)
        device = QPoint(size.width() + device.x(), size.height() + device.y());

    clickAt(overlay, device, Qt::LeftButton, scale, nudge);
    QCOMPARE(overlay->hotSpot(), device);
    const QRgb expected = patternAt(device.x(), device.y());
    QTRY_COMPARE(colourOf(*w), QColor(expected));
    QCOMPARE(w->refreshCount(), refreshes + 1);
    QCOMPARE(changes.count(), 3);
    QTRY_VERIFY(!overlayOf(*w));
}

void tst_ScreenPick::overlayCancels_data()
{
    QTest::addColumn<bool>("rightClick");
    QTest::newRow("Esc") << false;
    QTest::newRow("right click") << true;
}

void tst_ScreenPick::overlayCancels()
{
    QFETCH(bool, rightClick);
    ScreenPicking::setFactory(
        [] { return std::make_unique<OverlayColorPicker>(nullptr, &patternCapture); });
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 10, 20, 30);
    const ChangeCounter changes(*w);
    const int refreshes = w->refreshCount();
    QTest::keyClick(w->sbR, Qt::Key_F9);
    ScreenPickerOverlay* overlay = overlayOf(*w);
    QVERIFY(overlay);
    if (rightClick)
        clickAt(overlay, QPoint(40, 40), Qt::RightButton, overlay->devicePixelRatioF());
    else
        QTest::keyClick(overlay, Qt::Key_Escape);
    QTRY_VERIFY(!w->screenPick()->busy());
    // Esc reset the colour to black had it reached the main window's key handler.
    QCOMPARE(colourOf(*w), QColor(10, 20, 30));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w->refreshCount(), refreshes);
    QTRY_VERIFY(!overlayOf(*w));
}

void tst_ScreenPick::overlayKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << QPoint(0, 0);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << QPoint(0, 0);
    QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << QPoint(1, 0);
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QPoint(-1, 0);
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QPoint(0, -1);
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QPoint(0, 1);
    QTest::newRow("Shift+Right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QPoint(10, 0);
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QPoint(0, -10);
}

// A key moves the hot spot (or not), then Enter picks the pixel it is on.
void tst_ScreenPick::overlayKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, moved);
    ScreenPicking::setFactory(
        [] { return std::make_unique<OverlayColorPicker>(nullptr, &patternCapture); });
    auto w = showWindow(English);
    QVERIFY(w);
    QTest::keyClick(w->sbR, Qt::Key_F9);
    ScreenPickerOverlay* overlay = overlayOf(*w);
    QVERIFY(overlay);
    const QPoint start(123, 77);
    sendMouse(overlay, QEvent::MouseMove, start, Qt::NoButton, overlay->devicePixelRatioF());
    QCOMPARE(overlay->hotSpot(), start);
    const int refreshes = w->refreshCount();
    QTest::keyClick(overlay, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (key != Qt::Key_Return && key != Qt::Key_Space) {
        QCOMPARE(overlay->hotSpot(), start + moved);
        QTest::keyClick(overlay, Qt::Key_Enter);
    }
    const QPoint at = start + moved;
    QTRY_COMPARE(colourOf(*w), QColor(patternAt(at.x(), at.y())));
    QCOMPARE(w->refreshCount(), refreshes + 1);
}

// One overlay covers each screen (CTest runs this with two screens too); a click on the last
// screen picks from that screen's capture.
void tst_ScreenPick::overlayOnEveryScreen()
{
    ScreenPicking::setFactory(
        [] { return std::make_unique<OverlayColorPicker>(nullptr, &patternCapture); });
    auto w = showWindow(English);
    QVERIFY(w);
    w->mnuMainFilePickClick();
    auto* picker = qobject_cast<OverlayColorPicker*>(w->screenPick()->picker());
    QVERIFY(picker);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(int(picker->overlays().size()), int(screens.size()));
    for (int i = 0; i < int(screens.size()); ++i) {
        QVERIFY(QTest::qWaitForWindowExposed(picker->overlays().at(std::size_t(i))));
        QCOMPARE(picker->overlays().at(std::size_t(i))->geometry(), screens.at(i)->geometry());
    }
    ScreenPickerOverlay* last = picker->overlays().back();
    const QPoint origin = screens.back()->geometry().topLeft();
    const qreal scale = last->devicePixelRatioF();
    const QPoint device(17, 29);
    clickAt(last, device, Qt::LeftButton, scale);
    QTRY_COMPARE(colourOf(*w), QColor(patternAt(origin.x() + device.x(), origin.y() + device.y())));
    QTRY_VERIFY(picker->overlays().empty());
}

void tst_ScreenPick::wheelZooms()
{
    ScreenPickerOverlay overlay(QGuiApplication::primaryScreen(),
                                patternCapture(QGuiApplication::primaryScreen()));
    QCOMPARE(overlay.zoom(), 10);
    QCOMPARE(Loupe::span(10), 11);
    const auto wheel = [&overlay](int delta) {
        QWheelEvent event(QPointF(50, 50), overlay.mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&overlay, &event);
    };
    wheel(120);
    QCOMPARE(overlay.zoom(), 12);
    for (int i = 0; i < 10; ++i)
        wheel(120);
    QCOMPARE(overlay.zoom(), 24);
    QVERIFY(Loupe::span(24) < Loupe::span(10));
    for (int i = 0; i < 20; ++i)
        wheel(-120);
    QCOMPARE(overlay.zoom(), 4);
    QVERIFY(Loupe::span(4) > Loupe::span(10));
}

void tst_ScreenPick::moveRepaintsOnlyTheLoupe()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ScreenPickerOverlay overlay(screen, patternCapture(screen));
    QList<QRegion> painted;
    connect(&overlay, &ScreenPickerOverlay::painted,
            [&painted](const QRegion& region) { painted << region; });
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QTRY_VERIFY(!painted.isEmpty());
    QCOMPARE(painted.front().boundingRect(), overlay.rect());

    const qreal scale = overlay.devicePixelRatioF();
    sendMouse(&overlay, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, scale);
    QTest::qWait(0);
    painted.clear();
    const QRect before = overlay.loupeRect();
    sendMouse(&overlay, QEvent::MouseMove, QPoint(260, 190), Qt::NoButton, scale);
    const QRect after = overlay.loupeRect();
    QVERIFY(before != after);
    QTRY_VERIFY(!painted.isEmpty());
    // Both loupe rectangles in logical pixels, with the one-pixel margin the overlay adds.
    const auto cover = [scale](const QRect& device) {
        return QRectF(device.x() / scale, device.y() / scale, device.width() / scale,
                      device.height() / scale)
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1);
    };
    const QRegion allowed = QRegion(cover(before)) + QRegion(cover(after));
    for (const QRegion& region : painted)
        QVERIFY2((region - allowed).isEmpty(), "a pointer move repainted outside the loupe");
}

void tst_ScreenPick::loupeStaysOnScreen_data()
{
    QTest::addColumn<QPoint>("hot");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("leftOfHot");
    QTest::addColumn<bool>("aboveHot");
    QTest::newRow("middle") << QPoint(400, 300) << 10 << 1.0 << false << false;
    QTest::newRow("top left corner") << QPoint(0, 0) << 10 << 1.0 << false << false;
    QTest::newRow("right edge") << QPoint(799, 300) << 4 << 1.0 << true << false;
    QTest::newRow("bottom edge") << QPoint(300, 599) << 24 << 1.0 << false << true;
    QTest::newRow("bottom right corner") << QPoint(799, 599) << 10 << 1.0 << true << true;
    QTest::newRow("near the right edge, scale 2")
        << QPoint(1500, 100) << 10 << 2.0 << true << false;
    QTest::newRow("near the bottom, scale 1.5") << QPoint(100, 1150) << 8 << 1.5 << false << true;
}

// Beside the pointer, on the side where it fits: never under it, so the pixel being picked
// stays in view.
void tst_ScreenPick::loupeStaysOnScreen()
{
    QFETCH(QPoint, hot);
    QFETCH(int, zoom);
    QFETCH(qreal, scale);
    QFETCH(bool, leftOfHot);
    QFETCH(bool, aboveHot);
    const QSize screen = QSize(800, 600) * scale;
    const QSize picture = Loupe::pictureSize(zoom, scale);
    const QRect placed = Loupe::placement(hot, picture, screen, scale);
    QVERIFY(QRect(QPoint(0, 0), screen).contains(placed));
    QCOMPARE(placed.right() < hot.x(), leftOfHot);
    QCOMPARE(placed.left() > hot.x(), !leftOfHot);
    QCOMPARE(placed.bottom() < hot.y(), aboveHot);
    QCOMPARE(placed.top() > hot.y(), !aboveHot);
}

void tst_ScreenPick::loupePicture_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("hot");
    // Pixels of the capture on no monitor (a gap between two, a shorter second screen): the
    // capture then holds them transparent.
    QTest::addColumn<QRect>("gap");
    QTest::newRow("1, 10x") << 1.0 << 10 << QPoint(150, 90) << QRect();
    QTest::newRow("1.5, 10x") << 1.5 << 10 << QPoint(151, 93) << QRect();
    QTest::newRow("1.75, 6x") << 1.75 << 6 << QPoint(77, 120) << QRect();
    QTest::newRow("2, 10x") << 2.0 << 10 << QPoint(150, 90) << QRect();
    QTest::newRow("2, 24x") << 2.0 << 24 << QPoint(33, 44) << QRect();
    QTest::newRow("2, top left corner") << 2.0 << 10 << QPoint(0, 0) << QRect();
    QTest::newRow("1, bottom right corner") << 1.0 << 12 << QPoint(299, 199) << QRect();
    QTest::newRow("1, beside a gap between monitors")
        << 1.0 << 10 << QPoint(148, 90) << QRect(140, 0, 6, 200);
    QTest::newRow("2, below a shorter monitor")
        << 2.0 << 12 << QPoint(250, 148) << QRect(200, 150, 100, 50);
}

// The loupe's picture, read back pixel by pixel: each cell holds its screen pixel (the centre
// one the pixel under the hot spot), the field reaches the frame on all four sides, pixels
// beyond the capture show the hatch, and from 8x a grid line parts the cells.
void tst_ScreenPick::loupePicture()
{
    QFETCH(qreal, ratio);
    QFETCH(int, zoom);
    QFETCH(QPoint, hot);
    QFETCH(QRect, gap);
    // A capture as the overlay holds it: device pixels, with the screen's ratio; with a gap,
    // transparent black where no monitor is.
    QImage capture(300, 200, gap.isEmpty() ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int y = 0; y < capture.height(); ++y)
        for (int x = 0; x < capture.width(); ++x)
            capture.setPixel(x, y,
                             gap.contains(x, y) ? qRgba(0, 0, 0, 0) : patternAt(x + 1, y + 1));
    capture.setDevicePixelRatio(ratio);
    const auto onMonitor = [&](QPoint at) {
        return capture.rect().contains(at) && !gap.contains(at);
    };

    const QImage image = Loupe::picture(capture, hot, zoom, ratio, QStringLiteral("#123456"));
    QCOMPARE(image.devicePixelRatio(), ratio);
    QCOMPARE(image.size(), Loupe::pictureSize(zoom, ratio));
    // About the same size on screen at every scale.
    const qreal logicalWidth = image.width() / ratio;
    QVERIFY2(logicalWidth > 90 && logicalWidth < 150, qPrintable(QString::number(logicalWidth)));

    const int across = Loupe::span(zoom, ratio);
    const int frame = Loupe::frameWidth(ratio);
    QCOMPARE(image.width(), across * zoom + 2 * frame);
    const QPoint first = hot - QPoint(across / 2, across / 2);
    const auto cellColour = [&](int column, int row) {
        // The middle of the cell, clear of the grid and of the centre mark.
        return image.pixel(frame + column * zoom + zoom / 2, frame + row * zoom + zoom / 2);
    };
    int hatched = 0;
    for (int row = 0; row < across; ++row) {
        for (int column = 0; column < across; ++column) {
            const QPoint at = first + QPoint(column, row);
            const QRgb shown = cellColour(column, row);
            if (onMonitor(at)) {
                QCOMPARE(shown, capture.pixel(at));
            } else {
                ++hatched;
                QVERIFY2(qGray(shown) >= 0x70, "a pixel on no monitor is shown dark");
                QCOMPARE(qRed(shown), qBlue(shown));
            }
        }
    }
    // The corners have pixels beyond the screen; the middle rows none.
    QCOMPARE(hatched > 0, !gap.isEmpty() || !QRect(QPoint(across / 2, across / 2),
                                                   capture.size() - QSize(across - 1, across - 1))
                                                 .contains(hot));
    QCOMPARE(cellColour(across / 2, across / 2), capture.pixel(hot));
    // The field reaches its frame: the outermost device pixels inside the frame are cells.
    const int side = across * zoom;
    const auto edgeShows = [&](QPoint device, int column, int row) {
        if (!onMonitor(first + QPoint(column, row)))
            return qGray(image.pixel(device)) >= 0x70;
        return image.pixel(device) == cellColour(column, row);
    };
    for (int k = 0; k < across; ++k) {
        const int middle = frame + k * zoom + zoom / 2;
        QVERIFY(edgeShows(QPoint(frame + side - 1, middle), across - 1, k));
        QVERIFY(edgeShows(QPoint(middle, frame + side - 1), k, across - 1));
        QVERIFY(edgeShows(QPoint(frame, middle), 0, k));
        QVERIFY(edgeShows(QPoint(middle, frame), k, 0));
        QCOMPARE(image.pixel(frame - 1, middle), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(frame + side, middle), qRgb(255, 255, 255));
    }
    // The grid: the first device column of a cell away from the centre differs from its middle.
    const int column = across / 2 + (hot.x() < capture.width() / 2 ? 2 : -2);
    const int row = across / 2 + (hot.y() < capture.height() / 2 ? 2 : -2);
    QVERIFY(onMonitor(first + QPoint(column, row)));
    const bool lined = image.pixel(frame + column * zoom, frame + row * zoom + zoom / 2) !=
                       cellColour(column, row);
    QCOMPARE(lined, zoom >= Loupe::GridZoom);
}

// A --format template with line breaks shows on one line in the strip, as the same text with
// blanks would; the printed code keeps its breaks (that is the pick's business, not the loupe's).
void tst_ScreenPick::loupeStripOneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asShown");
    QTest::newRow("LF") << u"r=18\ng=52\nb=86"_s << u"r=18 g=52 b=86"_s;
    QTest::newRow("CR LF, one blank each") << u"r=18\r\ng=52"_s << u"r=18 g=52"_s;
    QTest::newRow("tab and a line separator") << u"r=18\tg=52\u2028b=86"_s << u"r=18 g=52 b=86"_s;
    QTest::newRow("a break at the end") << u"#123456\n"_s << u"#123456 "_s;
}

void tst_ScreenPick::loupeStripOneLine()
{
    QFETCH(QString, text);
    QFETCH(QString, asShown);
    QImage capture(60, 60, QImage::Format_RGB32);
    capture.fill(qRgb(0x12, 0x34, 0x56));
    const QImage shown = Loupe::picture(capture, QPoint(30, 30), 10, 1, text);
    const QImage expected = Loupe::picture(capture, QPoint(30, 30), 10, 1, asShown);
    QCOMPARE(shown, expected);
    // The strip shows something: not the picture of an empty code.
    QVERIFY(shown != Loupe::picture(capture, QPoint(30, 30), 10, 1, QString()));
}

void tst_ScreenPick::overlayTexts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("describesKey");
    QTest::newRow("Swedish") << Swedish << QStringLiteral("Tintwell: hämta en färg")
                             << QStringLiteral("Esc");
    QTest::newRow("English") << English << QStringLiteral("Tintwell: pick a colour")
                             << QStringLiteral("Esc");
}

// The overlay in the run's language, for the eye and for assistive technology.
void tst_ScreenPick::overlayTexts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, title);
    QFETCH(QString, describesKey);
    platform::setCommandLineArguments(arguments);
    QScreen* screen = QGuiApplication::primaryScreen();
    ScreenPickerOverlay overlay(screen, patternCapture(screen));
    QCOMPARE(overlay.windowTitle(), title);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&overlay);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), title);
    QVERIFY(accessible->text(QAccessible::Description).contains(describesKey));
}

// With two screens (CTest runs this on a desktop of two), the loupe is on the screen the
// pointer is on, and only there.
void tst_ScreenPick::oneLoupeAcrossScreens()
{
    if (QGuiApplication::screens().size() < 2)
        QSKIP("needs two screens: run as tst_screenpick_two_screens");
    OverlayColorPicker picker(nullptr, &patternCapture);
    picker.start();
    QCOMPARE(picker.overlays().size(), std::size_t(2));
    ScreenPickerOverlay* left = picker.overlays().at(0);
    ScreenPickerOverlay* right = picker.overlays().at(1);
    QVERIFY(QTest::qWaitForWindowExposed(left));
    QVERIFY(QTest::qWaitForWindowExposed(right));
    const auto shownLoupes = [&] {
        return int(!left->loupeRect().isNull()) + int(!right->loupeRect().isNull());
    };
    QCOMPARE(shownLoupes(), 1);
    sendMouse(right, QEvent::MouseMove, QPoint(50, 60), Qt::NoButton, 1);
    QCOMPARE(picker.active(), right);
    QVERIFY(left->loupeRect().isNull());
    QVERIFY(!right->loupeRect().isNull());
    sendMouse(left, QEvent::MouseMove, QPoint(600, 400), Qt::NoButton, 1);
    QCOMPARE(picker.active(), left);
    QVERIFY(right->loupeRect().isNull());
    QVERIFY(!left->loupeRect().isNull());
    // Near its right edge the left screen's loupe shows the right screen's pixels, not a hatch.
    left->setHotSpot(QPoint(639, 240));
    const QImage loupe = left->loupePicture();
    const int across = Loupe::span(left->zoom());
    const int frame = Loupe::frameWidth(1);
    const int zoom = left->zoom();
    const QRgb beyond =
        loupe.pixel(frame + (across / 2 + 1) * zoom + zoom / 2, frame + (across / 2) * zoom + 1);
    QCOMPARE(beyond, patternAt(640, 240));
    QTest::keyClick(left, Qt::Key_Escape);
    QTRY_VERIFY(picker.overlays().empty());
}

void tst_ScreenPick::arrowKeysCrossScreens_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("startOnLeft");
    QTest::addColumn<QPoint>("desktopPicked");
    // The left screen is 640 x 480, the right one 800 x 600 beside it.
    QTest::newRow("Right from the last column")
        << int(Qt::Key_Right) << QPoint(639, 100) << QPoint(640, 100);
    QTest::newRow("Right, then back Left")
        << int(Qt::Key_Left) << QPoint(639, 100) << QPoint(639, 100);
    // Below the left screen is no screen: Down stays on its last row.
    QTest::newRow("Down at the bottom") << int(Qt::Key_Down) << QPoint(20, 479) << QPoint(20, 479);
}

// The arrow keys carry the hot spot across the edge between screens, as the pointer goes;
// where no screen is beyond, they stay put. The keys go to whichever overlay holds them.
void tst_ScreenPick::arrowKeysCrossScreens()
{
    QFETCH(int, key);
    QFETCH(QPoint, startOnLeft);
    QFETCH(QPoint, desktopPicked);
    if (QGuiApplication::screens().size() < 2)
        QSKIP("needs two screens: run as tst_screenpick_two_screens");
    OverlayColorPicker picker(nullptr, &patternCapture);
    QRgb picked = 0;
    connect(&picker, &OverlayColorPicker::picked, [&picked](QRgb colour) { picked = colour; });
    picker.start();
    ScreenPickerOverlay* left = picker.overlays().at(0);
    QVERIFY(QTest::qWaitForWindowExposed(left));
    sendMouse(left, QEvent::MouseMove, startOnLeft, Qt::NoButton, 1);
    QCOMPARE(picker.active(), left);
    if (key == Qt::Key_Left) {
        QTest::keyClick(left, Qt::Key_Right);
        QCOMPARE(picker.active(), picker.overlays().at(1));
        QCOMPARE(picker.active()->hotSpot(), QPoint(0, startOnLeft.y()));
    }
    QTest::keyClick(left, Qt::Key(key));
    QTest::keyClick(left, Qt::Key_Return);
    QTRY_COMPARE(picked, patternAt(desktopPicked.x(), desktopPicked.y()));
}

// After arrow keys the colour under the hot spot is told once, when they stop, in the colour
// format set; the colour picked is told by the main window, once.
void tst_ScreenPick::arrowKeysAnnounceColour()
{
    QList<std::pair<QWidget*, QString>> said;
    ScreenPicking::setAnnounce([&said](QWidget* within, const QString& message) {
        said.append({within, message});
    });
    ScreenPicking::setFactory(
        [] { return std::make_unique<OverlayColorPicker>(nullptr, &patternCapture); });
    auto w = showWindow(English);
    QVERIFY(w);
    QTest::keyClick(w->sbR, Qt::Key_F9);
    ScreenPickerOverlay* overlay = overlayOf(*w);
    QVERIFY(overlay);
    sendMouse(overlay, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton,
              overlay->devicePixelRatioF());
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(overlay, Qt::Key_Right);
    QTRY_COMPARE(said.size(), 1);
    QCOMPARE(said.front().first, overlay);
    QCOMPARE(said.front().second, QStringLiteral("Colour ") + Toolz::WriteHexCode(105, 100, 0));
    // Told once: nothing more is on its way once the keys have stopped.
    QVERIFY(!overlay->announcePending());
    QCOMPARE(said.size(), 1);

    ScreenPicking::setColourFormat(
        [](QRgb colour) { return QStringLiteral("rgb(%1)").arg(qRed(colour)); });
    QTest::keyClick(overlay, Qt::Key_Left);
    QTRY_COMPARE(said.size(), 2);
    QCOMPARE(said.back().second, QStringLiteral("Colour rgb(104)"));

    QTest::keyClick(overlay, Qt::Key_Return);
    QTRY_COMPARE(w->announcer()->lastMessage(),
                 QStringLiteral("Colour ") + Toolz::WriteHexCode(104, 100, 0));
    QCOMPARE(said.size(), 2);
}

namespace {

// An overlay on the primary screen holding a 400 x 300 capture of the pattern, with the X
// screen set to `screenArea` (relative to the capture; null: the capture's own area) and the
// pointer at `pointer`.
std::unique_ptr<ScreenPickerOverlay> overlayOver(QRect screenArea, QPoint pointer)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage capture(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < capture.height(); ++y)
        for (int x = 0; x < capture.width(); ++x)
            capture.setPixel(x, y, patternAt(x, y));
    capture.setDevicePixelRatio(screen->devicePixelRatio());
    auto overlay = std::make_unique<ScreenPickerOverlay>(screen, capture);
    if (!screenArea.isNull())
        overlay->setScreenArea(screenArea.translated(screen->geometry().topLeft()));
    sendMouse(overlay.get(), QEvent::MouseMove, pointer, Qt::NoButton,
              overlay->devicePixelRatioF());
    return overlay;
}

} // namespace

void tst_ScreenPick::pickOnlyWhatIsShown_data()
{
    QTest::addColumn<QRect>("screenArea");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("picks");
    const QRect whole;
    // The X screen ends at x 300 and starts at y 100: the monitor reaches past it.
    const QRect cut(0, 100, 300, 500);
    QTest::newRow("on the monitor, click") << whole << QPoint(100, 100) << "click" << true;
    QTest::newRow("on the monitor, Enter") << whole << QPoint(0, 0) << "Enter" << true;
    QTest::newRow("on the monitor, Space") << whole << QPoint(101, 57) << "Space" << true;
    QTest::newRow("right of the monitor, click") << whole << QPoint(400, 5) << "click" << false;
    QTest::newRow("below the monitor, Enter") << whole << QPoint(5, 300) << "Enter" << false;
    QTest::newRow("left of the monitor, Space") << whole << QPoint(-1, 50) << "Space" << false;
    QTest::newRow("above the monitor, click") << whole << QPoint(50, -3) << "click" << false;
    QTest::newRow("last column on the X screen, Enter")
        << cut << QPoint(299, 150) << "Enter" << true;
    QTest::newRow("past the X screen's right edge, click")
        << cut << QPoint(300, 150) << "click" << false;
    QTest::newRow("past the X screen's right edge, Enter")
        << cut << QPoint(301, 150) << "Enter" << false;
    QTest::newRow("above the X screen's top, Space") << cut << QPoint(50, 99) << "Space" << false;
    QTest::newRow("first row on the X screen, click") << cut << QPoint(50, 100) << "click" << true;
}

// Every way of ending a pick reports the captured pixel under the hot spot where a monitor
// shows it (inside the capture and on the X screen); elsewhere it picks nothing, and the pick
// goes on.
void tst_ScreenPick::pickOnlyWhatIsShown()
{
    QFETCH(QRect, screenArea);
    QFETCH(QPoint, pointer);
    QFETCH(QString, how);
    QFETCH(bool, picks);
    auto overlay = overlayOver(screenArea, pointer);
    QSignalSpy picked(overlay.get(), &ScreenPickerOverlay::picked);
    QSignalSpy cancelled(overlay.get(), &ScreenPickerOverlay::cancelled);
    const qreal scale = overlay->devicePixelRatioF();
    if (how == u"click")
        clickAt(overlay.get(), pointer, Qt::LeftButton, scale);
    else
        QTest::keyClick(overlay.get(), how == u"Enter" ? Qt::Key_Return : Qt::Key_Space);
    QCOMPARE(overlay->hotSpot(), pointer);
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(picked.count(), picks ? 1 : 0);
    QCOMPARE(overlay->colourAtHotSpot().has_value(), picks);
    // No loupe where nothing can be picked.
    QCOMPARE(overlay->loupeRect().isNull(), !picks);
    if (picks)
        QCOMPARE(picked.front().front().value<QRgb>(), patternAt(pointer.x(), pointer.y()));
}

void tst_ScreenPick::arrowKeysKeepToShownPixels_data()
{
    QTest::addColumn<QRect>("screenArea");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QPoint>("hot");
    QTest::addColumn<bool>("picks");
    const int shift = int(Qt::ShiftModifier);
    const QRect cut(-50, 100, 350, 500);
    QTest::newRow("Right at the X screen's edge")
        << cut << QPoint(299, 150) << QList<int>{Qt::Key_Right} << QPoint(299, 150) << true;
    QTest::newRow("Shift+Right near the X screen's edge")
        << cut << QPoint(295, 150) << QList<int>{shift | Qt::Key_Right} << QPoint(299, 150) << true;
    QTest::newRow("Up at the X screen's top")
        << cut << QPoint(7, 100) << QList<int>{Qt::Key_Up, Qt::Key_Left} << QPoint(6, 100) << true;
    QTest::newRow("Shift+Left at the monitor's edge")
        << cut << QPoint(4, 250) << QList<int>{shift | Qt::Key_Left} << QPoint(0, 250) << true;
    // The X screen goes on right of the monitor (400 wide), where no monitor shows it.
    const QRect wider(0, 0, 600, 300);
    QTest::newRow("from no monitor, keys move the pointer on")
        << wider << QPoint(420, 40) << QList<int>{Qt::Key_Left, Qt::Key_Down} << QPoint(419, 41)
        << false;
    QTest::newRow("from no monitor back onto it")
        << wider << QPoint(405, 40) << QList<int>{shift | Qt::Key_Left} << QPoint(395, 40) << true;
    QTest::newRow("from no monitor, held at the X screen's edge")
        << wider << QPoint(595, 40) << QList<int>{shift | Qt::Key_Right} << QPoint(599, 40)
        << false;
}

// The arrow keys stop where the pixels a monitor shows end (the edge of the X screen
// included); from where no monitor is they move the pointer on, one device pixel a key.
void tst_ScreenPick::arrowKeysKeepToShownPixels()
{
    QFETCH(QRect, screenArea);
    QFETCH(QPoint, pointer);
    QFETCH(QList<int>, keys);
    QFETCH(QPoint, hot);
    QFETCH(bool, picks);
    auto overlay = overlayOver(screenArea, pointer);
    QSignalSpy picked(overlay.get(), &ScreenPickerOverlay::picked);
    for (const int key : keys)
        QTest::keyClick(overlay.get(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    QCOMPARE(overlay->hotSpot(), hot);
    QTest::keyClick(overlay.get(), Qt::Key_Return);
    QCOMPARE(picked.count(), picks ? 1 : 0);
    if (picks)
        QCOMPARE(picked.front().front().value<QRgb>(), patternAt(hot.x(), hot.y()));
}

// Where the X screen ends before the monitor does, the loupe is placed whole on the X screen's
// part, and shows the hatch, never black, for pixels beyond it.
void tst_ScreenPick::loupeOnTheShownPart()
{
    // The capture is 400 x 300; the X screen ends at row 290.
    const QRect shown(0, 0, 400, 290);
    auto overlay = overlayOver(shown, QPoint(200, 288));
    const QRect loupe = overlay->loupeRect();
    QVERIFY(!loupe.isNull());
    QVERIFY2(shown.contains(loupe), "the loupe reaches past the X screen");
    QVERIFY(loupe.bottom() < 288);
    const QImage picture = overlay->loupePicture();
    const int zoom = overlay->zoom();
    const int across = Loupe::span(zoom, overlay->devicePixelRatioF());
    const int frame = Loupe::frameWidth(overlay->devicePixelRatioF());
    const auto cell = [&](int rowsDown) {
        return picture.pixel(frame + (across / 2) * zoom + zoom / 2,
                             frame + (across / 2 + rowsDown) * zoom + zoom / 2);
    };
    QCOMPARE(cell(1), patternAt(200, 289));
    const QRgb beyond = cell(2);
    QVERIFY2(qGray(beyond) >= 0x70 && qRed(beyond) == qBlue(beyond),
             "a pixel past the X screen is not shown as the hatch");
}

void tst_ScreenPick::fineWheelZooms_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("zoom");
    QTest::newRow("one notch") << QList<int>{120} << 12;
    QTest::newRow("eight fine steps make a notch") << QList<int>(8, 15) << 12;
    QTest::newRow("seven fine steps do not") << QList<int>(7, 15) << 10;
    QTest::newRow("a touchpad's 40s, three of them") << QList<int>{40, 40, 40} << 12;
    QTest::newRow("two notches at once") << QList<int>{240} << 16;
    QTest::newRow("back the other way starts afresh") << QList<int>{100, -60, -60} << 8;
}

// One zoom level per 120 units of the wheel's turn, however finely it is sent.
void tst_ScreenPick::fineWheelZooms()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, zoom);
    ScreenPickerOverlay overlay(QGuiApplication::primaryScreen(),
                                patternCapture(QGuiApplication::primaryScreen()));
    QCOMPARE(overlay.zoom(), 10);
    for (const int delta : deltas) {
        QWheelEvent event(QPointF(50, 50), overlay.mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&overlay, &event);
    }
    QCOMPARE(overlay.zoom(), zoom);
}

// Screens at different scales (CTest runs this with the left one at 1.75): every device pixel
// of each is covered by its overlay, and the loupe at the boundary shows the other screen's
// real pixels.
void tst_ScreenPick::mixedScalesCovered()
{
    if (QGuiApplication::screens().size() < 2)
        QSKIP("needs two screens: run as tst_screenpick_mixed_scales");
    OverlayColorPicker picker(nullptr, &patternCapture);
    picker.start();
    QCOMPARE(picker.overlays().size(), std::size_t(2));
    ScreenPickerOverlay* left = picker.overlays().at(0);
    QVERIFY(QTest::qWaitForWindowExposed(left));
    for (const ScreenPickerOverlay* overlay : picker.overlays()) {
        QVERIFY2(overlay->windowArea().contains(overlay->deviceArea()),
                 "an overlay leaves device pixels of its screen uncovered");
    }
    const qreal scale = left->devicePixelRatioF();
    const int lastColumn = left->deviceArea().right();
    left->setHotSpot(QPoint(lastColumn, 240));
    const QImage loupe = left->loupePicture();
    const int zoom = left->zoom();
    const int across = Loupe::span(zoom, scale);
    const int frame = Loupe::frameWidth(scale);
    const QRgb beyond =
        loupe.pixel(frame + (across / 2 + 1) * zoom + zoom / 2, frame + (across / 2) * zoom + 1);
    QCOMPARE(beyond, patternAt(lastColumn + 1, 240));
    QTest::keyClick(left, Qt::Key_Escape);
    QTRY_VERIFY(picker.overlays().empty());
}

QTEST_MAIN(tst_ScreenPick)
#include "tst_screenpick.moc"
