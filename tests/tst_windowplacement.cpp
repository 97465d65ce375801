// Where a window with a WindowPlacement appears: centred on its screen when first shown, its top
// left corner on the screen when the screen is smaller than the window, and left where the user
// put it when shown again.
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

class Window : public QWidget
{
public:
    // Without a frame: the offscreen platform's stand-in frame is not a window manager's, whose
    // frame the end-to-end tests meet.
    explicit Window(QSize size) : placement_(new WindowPlacement(this))
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setFixedSize(size);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        placement_->shown();
        QWidget::showEvent(event);
    }

private:
    WindowPlacement* placement_;
};

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

} // namespace

class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void firstShowing_data();
    void firstShowing();
    void secondShowingLeavesItWhereItIs();
};

// CTest runs this on two screens side by side: "left" 640 x 480 at 0,0 and "right" 800 x 600
// at 640,0.
void tst_WindowPlacement::firstShowing_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");

    // (640 - 377) / 2 = 131.5 and (480 - 449) / 2 = 15.5: the half pixel goes left and up.
    QTest::newRow("the main window, centred") << "left" << QSize(377, 449) << QPoint(131, 15);
    QTest::newRow("even margins") << "left" << QSize(240, 80) << QPoint(200, 200);
    QTest::newRow("centred on the second screen")
        << "right" << QSize(377, 449) << QPoint(640 + 211, 75);
    QTest::newRow("wider than its screen: left edge on it")
        << "left" << QSize(700, 200) << QPoint(0, 140);
    QTest::newRow("taller than its screen: top edge on it")
        << "left" << QSize(200, 600) << QPoint(220, 0);
    QTest::newRow("larger than the second screen") << "right" << QSize(900, 700) << QPoint(640, 0);
}

void tst_WindowPlacement::firstShowing()
{
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeft);
    QScreen* on = screenNamed(screen);
    if (!on)
        QSKIP("needs the two screens of two_screens.json");

    Window window(size);
    window.setScreen(on);
    window.move(on->geometry().topLeft() + QPoint(5, 5));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.screen(), on);
    QCOMPARE(window.frameGeometry().topLeft(), topLeft);
    QCOMPARE(window.size(), size);
}

void tst_WindowPlacement::secondShowingLeavesItWhereItIs()
{
    QScreen* on = screenNamed(QStringLiteral("left"));
    if (!on)
        QSKIP("needs the two screens of two_screens.json");
    Window window(QSize(377, 449));
    window.setScreen(on);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.pos(), QPoint(131, 15));

    window.move(20, 30);
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.pos(), QPoint(20, 30));
}

QTEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
