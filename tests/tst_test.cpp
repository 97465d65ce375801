// The full-screen preview: which inputs end a showing (result 1), which do not, what it shows.
#include "Test.h"

#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

// Each test function gets a fresh preview and a fresh owner from init, and both are deleted in
// cleanup. The showing is driven only through showAndRun. Its result is 1 when an input ends the
// showing and -1 when the safety timer does.
class tst_Test : public QObject
{
    Q_OBJECT

private slots:
    // The owner is shown and exposed before the preview exists, so ShowModal gets a visible owner
    // on a screen. The first test compares the preview's geometry with that owner's screen.
    void init();
    void cleanup();
    void windowIsFramelessOnTopAndCoversTheScreen();
    void anyKeyDownEnds_data();
    void anyKeyDownEnds();
    void anyMouseButtonEnds_data();
    void anyMouseButtonEnds();
    void movesAndReleasesDoNothing();
    void twoShowingsShowTheSameColour();
    void hiddenPreviewDoesNotKeepTheApplicationRunning();

private:
    // Shows the preview modally and runs `whileShown` once it is up. A safety timer ends a
    // showing that nothing ended, with result -1, so a failure cannot hang the test.
    int showAndRun(const std::function<void()>& whileShown);
    QColor colourAt(QPoint point);

    TfrmTest* preview = nullptr;
    QWidget* owner = nullptr;
};

void tst_Test::init()
{
    owner = new QWidget;
    owner->resize(377, 449);
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    preview = new TfrmTest;
}

// Both pointers are set back to null so that nothing left over from one test reaches an object
// deleted after it.
void tst_Test::cleanup()
{
    delete preview;
    preview = nullptr;
    delete owner;
    owner = nullptr;
}

// ShowModal blocks in its own loop, so both timers fire inside that loop. The safety timer is a
// local and stops existing when this returns. If the preview is never exposed, whileShown is
// skipped and the safety timer ends the showing with -1, which fails each caller's comparison
// against 1.
int tst_Test::showAndRun(const std::function<void()>& whileShown)
{
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, preview, [this] { preview->done(-1); });
    safety.start(10000);
    // The zero-delay call is queued before ShowModal starts, so it runs only once the modal loop
    // is processing events. Using the preview as context drops the call if the preview is gone.
    QTimer::singleShot(0, preview, [this, whileShown] {
        if (!QTest::qWaitForWindowExposed(preview))
            return;
        whileShown();
    });
    return preview->ShowModal(owner);
}

// grab() renders the widget into a pixmap, so the colour comes from the preview's own painting and
// not from whatever the screen shows.
QColor tst_Test::colourAt(QPoint point)
{
    return preview->grab().toImage().pixelColor(point);
}

void tst_Test::windowIsFramelessOnTopAndCoversTheScreen()
{
    preview->setColor(0x0000FF);
    QRect shownAt;
    bool modal = false;
    // Geometry and modality are read while the showing runs, because once the Space key ends it
    // the preview is hidden.
    const int result = showAndRun([&] {
        shownAt = preview->geometry();
        modal = preview->isModal();
        QTest::keyClick(preview, Qt::Key_Space);
    });
    QCOMPARE(result, 1);
    QCOMPARE(shownAt, owner->screen()->geometry());
    QVERIFY(modal);
    QVERIFY(preview->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(preview->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(preview->isHidden());
}

// The list includes keys that usually mean something else: a modifier alone, Esc (which a dialog
// would take as a reject), Tab (a focus move) and a shortcut. Every one of them must still end the
// showing with result 1.
void tst_Test::anyKeyDownEnds_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier);
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << int(Qt::AltModifier);
    QTest::newRow("F12 again") << int(Qt::Key_F12) << int(Qt::NoModifier);
    QTest::newRow("Esc, not a reject") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Tab, not a focus move") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier);
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier);
}

void tst_Test::anyKeyDownEnds()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const int result = showAndRun([&] {
        // Only the key-down: the release would come after the window has gone.
        QTest::sendKeyEvent(QTest::Press, preview, Qt::Key(key), QString(),
                            Qt::KeyboardModifiers(modifiers));
    });
    QCOMPARE(result, 1);
    QVERIFY(preview->isHidden());
}

void tst_Test::anyMouseButtonEnds_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void tst_Test::anyMouseButtonEnds()
{
    QFETCH(int, button);
    const int result = showAndRun(
        [&] { QTest::mousePress(preview, Qt::MouseButton(button), {}, QPoint(40, 30)); });
    QCOMPARE(result, 1);
}

// Each visibility check follows processEvents, so the moves and releases have been handled before
// the preview is asked. The final A press ends the showing with 1, so it never relies on the
// safety timer.
void tst_Test::movesAndReleasesDoNothing()
{
    bool stillShownAfterMove = false;
    bool stillShownAfterReleases = false;
    const int result = showAndRun([&] {
        QTest::mouseMove(preview, QPoint(10, 10));
        QTest::mouseMove(preview, QPoint(200, 150));
        QCoreApplication::processEvents();
        stillShownAfterMove = preview->isVisible();
        QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::keyRelease(preview, Qt::Key_Shift);
        QTest::keyRelease(preview, Qt::Key_F12);
        QCoreApplication::processEvents();
        stillShownAfterReleases = preview->isVisible();
        QTest::keyPress(preview, Qt::Key_A);
    });
    QVERIFY(stillShownAfterMove);
    QVERIFY(stillShownAfterReleases);
    QCOMPARE(result, 1);
}

// The preview is shown twice with one colour. Each time two corners and the centre are sampled,
// and the click ends that showing. Three samples per showing give six in all.
void tst_Test::twoShowingsShowTheSameColour()
{
    preview->setColor(0x3366CC); // 0x00BBGGRR: red CC, green 66, blue 33
    const QColor expected(0xCC, 0x66, 0x33);
    QList<QColor> seen;
    const auto look = [&] {
        const QRect area = preview->rect();
        seen << colourAt(area.topLeft()) << colourAt(area.center()) << colourAt(area.bottomRight());
        QTest::mouseClick(preview, Qt::LeftButton, {}, area.center());
    };
    QCOMPARE(showAndRun(look), 1);
    QCOMPARE(preview->Color(), 0x3366CC);
    QCOMPARE(showAndRun(look), 1);
    QCOMPARE(seen.size(), 6);
    for (const QColor& colour : std::as_const(seen))
        QCOMPARE(colour, expected);
}

void tst_Test::hiddenPreviewDoesNotKeepTheApplicationRunning()
{
    // F12 both opens and ends the showing elsewhere. Here its press must end it with 1, like any
    // other key.
    QCOMPARE(showAndRun([&] { QTest::keyClick(preview, Qt::Key_F12); }), 1);
    // Closing the only visible window must end the application's loop (code 0) although the
    // preview still exists; the other timer gives 2 when the loop would go on.
    QTimer::singleShot(0, owner, [this] { owner->close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);
}

QTEST_MAIN(tst_Test)
#include "tst_test.moc"
