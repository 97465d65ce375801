// Picking a colour from the screen in the main window: F9 and the File menu's first item, the
// pick applied with one refresh, cancels and failures that change nothing, and the X11 overlay
// with its loupe driven offscreen over a capture of known colours.
#include "Main.h"
#include "PaintBox.h"
#include "ScreenPicking.h"
#include "Texts.h"
#include "WindowTestSupport.h"
#include "x11/Loupe.h"
#include "x11/OverlayColorPicker.h"
#include "x11/ScreenPickerOverlay.h"

#include "MessageBox.h"
#include "ScriptedColorPicker.h"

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

#include <memory>

using namespace WindowTestSupport;

namespace {

// The colour the test capture holds at a device pixel: red and green from the position, so a
// pick one pixel off shows.
QRgb patternAt(int x, int y)
{
    return qRgb(x % 256, y % 256, 16 * (x / 256 % 16) + y / 256 % 16);
}

// Each screen's capture continues the pattern from the screen's top-left corner on the desktop.
QImage patternCapture(QScreen* screen)
{
    const QSize size = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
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

void sendMouse(QWidget* widget, QEvent::Type type, QPoint device, Qt::MouseButton button,
               qreal scale)
{
    const QPointF local(device.x() / scale, device.y() / scale);
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void clickAt(QWidget* widget, QPoint device, Qt::MouseButton button, qreal scale)
{
    sendMouse(widget, QEvent::MouseMove, device, Qt::NoButton, scale);
    sendMouse(widget, QEvent::MouseButtonPress, device, button, scale);
    sendMouse(widget, QEvent::MouseButtonRelease, device, button, scale);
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
};

void tst_ScreenPick::cleanup()
{
    ScreenPicking::setFactory({});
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
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("odd pixel") << QPoint(301, 157);
    QTest::newRow("next one") << QPoint(302, 157);
    QTest::newRow("near the bottom right") << QPoint(-2, -2);
}

void tst_ScreenPick::overlayPicksExactPixel()
{
    QFETCH(QPoint, device);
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
    const QSize size = (QSizeF(overlay->size()) * scale).toSize();
    if (device.x() < 0)
        device = QPoint(size.width() + device.x(), size.height() + device.y());

    clickAt(overlay, device, Qt::LeftButton, scale);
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
    QTest::newRow("middle") << QPoint(400, 300) << 10;
    QTest::newRow("top left corner") << QPoint(0, 0) << 10;
    QTest::newRow("right edge") << QPoint(799, 300) << 4;
    QTest::newRow("bottom edge") << QPoint(300, 599) << 24;
    QTest::newRow("bottom right corner") << QPoint(799, 599) << 10;
}

void tst_ScreenPick::loupeStaysOnScreen()
{
    QFETCH(QPoint, hot);
    QFETCH(int, zoom);
    const QSize screen(800, 600);
    const QSize picture = Loupe::pictureSize(zoom, 1);
    const QRect placed = Loupe::placement(hot, picture, screen, 1);
    QVERIFY(QRect(QPoint(0, 0), screen).contains(placed));
    // Never under the pointer, so the pixel being picked stays in view.
    QVERIFY(!placed.contains(hot));
}

QTEST_MAIN(tst_ScreenPick)
#include "tst_screenpick.moc"
