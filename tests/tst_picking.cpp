// Picking a colour with the pointer on the three channel bars and the two spectra: which
// press, move and release sequences pick, what they pick, when a drag ends, and that a pick
// reads the colour shown under the pointer at any display scale.
//
// Mouse events go through the window as a real pointer's do (QTEST_QPA_MOUSE_HANDLING), so a
// move outside a control during a drag reaches that control through Qt's implicit grab.
#define QTEST_QPA_MOUSE_HANDLING

#include "ClientArea.h"
#include "FormToolz.h"
#include "ImageControl.h"
#include "Main.h"
#include "MainLayout.h"
#include "PaintBox.h"
#include "Test.h"
#include "Texts.h"
#include "WindowTestSupport.h"

#include "ApplicationTitle.h"
#include "CommandLine.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace WindowTestSupport;

namespace {

// A pickable control as a table column: its index in the window's list of pickable controls,
// which the layout table lists in the same order (tst_main checks that it does).
using Control = int;
constexpr Control RedBar = 0, GreenBar = 1, BlueBar = 2, HorizontalSpectrum = 3,
                  VerticalSpectrum = 4;

const MainLayout::Place& placeOf(Control control)
{
    return MainLayout::Pickable.at(std::size_t(control));
}

ImageView* controlOf(const TfrmMain& w, Control control)
{
    return w.pickables().at(std::size_t(control));
}

const char* nameOf(Control control)
{
    return placeOf(control).name.data();
}

// How a drag loses its release.
enum class LostRelease { Deactivated, Preview, ModalDialog };

QPoint clamped(const QWidget* control, QPoint p)
{
    return {std::clamp(p.x(), 0, control->width() - 1),
            std::clamp(p.y(), 0, control->height() - 1)};
}

// The colour the screen shows at a control's point: the window grabbed, read at the first
// device pixel of that logical pixel (the one a pointer there lies on at any display scale).
QColor shownAt(QWidget* control, QPoint p)
{
    QWidget* window = control->window();
    const QImage shot = window->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QPoint at = control->mapTo(window, p);
    return shot.pixelColor(int(std::ceil(at.x() * ratio)), int(std::ceil(at.y() * ratio)));
}

// A step of a pointer sequence. A hover is a move that arrives with no button held although one
// was pressed (a release that went elsewhere), which QTest cannot send as it tracks the buttons
// itself.
struct Step
{
    enum Kind { Press, Release, Move, Hover };
    Kind kind;
    Qt::MouseButton button;
    QPoint at;
};

Step press(Qt::MouseButton button, QPoint p)
{
    return {Step::Press, button, p};
}
Step release(Qt::MouseButton button, QPoint p)
{
    return {Step::Release, button, p};
}
Step move(QPoint p)
{
    return {Step::Move, Qt::NoButton, p};
}
Step hover(QPoint p)
{
    return {Step::Hover, Qt::NoButton, p};
}

QString describe(const Step& step)
{
    static const char* const kinds[] = {"press", "release", "move", "hover"};
    return QStringLiteral("%1 %2 at %3,%4")
        .arg(QLatin1String(kinds[step.kind]))
        .arg(int(step.button))
        .arg(step.at.x())
        .arg(step.at.y());
}

void sendClick(QWidget* control, QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &release);
}

// Pointer events at a control's point, sent to its window as the platform sends them. (The widget
// overloads of QTest would take the control's point 0,0 for "no point" and use its centre.)
void pressOn(QWidget* control, Qt::MouseButton button, QPoint p)
{
    QTest::mousePress(control->window()->windowHandle(), button, {}, inWindow(control, p));
}

void releaseOn(QWidget* control, Qt::MouseButton button, QPoint p)
{
    QTest::mouseRelease(control->window()->windowHandle(), button, {}, inWindow(control, p));
}

void moveOver(QWidget* control, QPoint p)
{
    QTest::mouseMove(control->window()->windowHandle(), inWindow(control, p));
}

void clickOn(QWidget* control, QPoint p)
{
    pressOn(control, Qt::LeftButton, p);
    releaseOn(control, Qt::LeftButton, p);
}

void perform(QWidget* control, const Step& step)
{
    switch (step.kind) {
    case Step::Press:
        pressOn(control, step.button, step.at);
        break;
    case Step::Release:
        releaseOn(control, step.button, step.at);
        break;
    case Step::Move:
        moveOver(control, step.at);
        break;
    case Step::Hover:
        sendMove(control, step.at, Qt::NoButton);
        break;
    }
}

// Every repaint of the window's client area refreshes the display too (its paint handler ends
// with RefreshDisplay), and the event processing that follows a pointer event may include one:
// a label whose caption grew uncovers the client beneath it. Picks are the refreshes that did
// not come from the paint handler.
class PickCounter
{
public:
    explicit PickCounter(TfrmMain& w)
        : w_(w), start_(w.refreshCount()), paints_(std::make_shared<int>(0))
    {
        auto* client = qobject_cast<ClientArea*>(w.client());
        Q_ASSERT(client);
        client->setPaintHandler([&w, paints = paints_](QPainter& canvas) {
            ++*paints;
            w.FormPaint(canvas);
        });
    }
    [[nodiscard]] int picks() const { return w_.refreshCount() - start_ - *paints_; }

private:
    const TfrmMain& w_;
    int start_;
    std::shared_ptr<int> paints_;
};

// The display scale the run was started with, so a scaled run cannot pass at scale 1 unnoticed.
qreal requestedScale()
{
    bool ok = false;
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

bool isWebSafe(const QColor& c)
{
    return c.red() % 51 == 0 && c.green() % 51 == 0 && c.blue() % 51 == 0;
}

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(LostRelease)

class tst_Picking : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sequences_data();
    void sequences();
    void channelBarEnds_data();
    void channelBarEnds();
    void spectrumColours_data();
    void spectrumColours();
    void webSafeViewPicksWebSafe_data();
    void webSafeViewPicksWebSafe();
    void pickOfTheShownColourRefreshes_data();
    void pickOfTheShownColourRefreshes();
    void lostDragEnds_data();
    void lostDragEnds();
    void everyBarValueCanBePicked();
    void pickShowsColourUnderPointer();
};

void tst_Picking::cleanup()
{
    delete frmTest;
    frmTest = nullptr;
    platform::resetCommandLineArguments();
    RefreshBlocked = false;
    WebSafeView = false;
}

void tst_Picking::sequences_data()
{
    QTest::addColumn<Control>("control");
    // A press or release comes where the pointer already is, as a real pointer's does: Qt
    // turns a button event at a new place into a move and the button event.
    QTest::addColumn<QList<Step>>("steps");
    // Per step: 1 when it picks (one refresh), 0 when it leaves everything as it was.
    QTest::addColumn<QList<int>>("picks");
    // Per step: whether the pointer is confined to the control afterwards.
    QTest::addColumn<QList<int>>("confined");

    constexpr Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
    for (Control control = 0; control < Control(MainLayout::Pickable.size()); ++control) {
        const QSize s = placeOf(control).size();
        const QPoint a(s.width() / 4, s.height() / 2);
        const QPoint b(3 * s.width() / 4, s.height() / 3);
        const QPoint c(s.width() / 2, s.height() - 1);
        const auto row = [control](const char* what) {
            return &QTest::addRow("%s: %s", nameOf(control), what);
        };
        for (Qt::MouseButton button : {L, R, M}) {
            *row(button == L   ? "left drag"
                 : button == R ? "right drag"
                               : "middle drag")
                << control << QList<Step>{press(button, a), move(b), move(c), release(button, c)}
                << QList<int>{1, 1, 1, 1} << QList<int>{1, 1, 1, 0};
        }
        *row("click without movement") << control << QList<Step>{press(L, b), release(L, b)}
                                       << QList<int>{1, 1} << QList<int>{1, 0};
        *row("moves without a drag") << control << QList<Step>{move(a), move(b), move(c)}
                                     << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        *row("second button during a drag")
            << control
            << QList<Step>{press(L, a), move(b), press(R, b), release(R, b), move(c), release(L, c)}
            << QList<int>{1, 1, 1, 1, 0, 0} << QList<int>{1, 1, 1, 0, 0, 0};
        *row("first release ends the drag")
            << control << QList<Step>{press(M, a), press(L, a), move(b),      release(L, b),
                                      move(c),     move(a),     release(M, a)}
            << QList<int>{1, 1, 1, 1, 0, 0, 0} << QList<int>{1, 1, 1, 0, 0, 0, 0};
        *row("moves after the release pick nothing")
            << control << QList<Step>{press(L, a), release(L, a), move(b), move(c)}
            << QList<int>{1, 1, 0, 0} << QList<int>{1, 0, 0, 0};
        // Outside, but still inside the window, so the move goes through the implicit grab.
        const QPoint leftBelow(-20, s.height() + 10);
        const QPoint rightAbove(s.width() + 15, -12);
        *row("drag outside picks the clamped edge")
            << control
            << QList<Step>{press(L, a), move(leftBelow), move(rightAbove), release(L, rightAbove)}
            << QList<int>{1, 1, 1, 1} << QList<int>{1, 1, 1, 0};
        *row("move with no button held ends the drag")
            << control << QList<Step>{press(L, a), hover(b), move(c), release(L, c)}
            << QList<int>{1, 0, 0, 0} << QList<int>{1, 0, 0, 0};
    }
}

void tst_Picking::sequences()
{
    QFETCH(Control, control);
    QFETCH(QList<Step>, steps);
    QFETCH(QList<int>, picks);
    QFETCH(QList<int>, confined);
    QCOMPARE(picks.size(), steps.size());

    auto w = showWindow(English);
    QVERIFY(w);
    w->sbR->setValue(40);
    w->sbG->setValue(120);
    w->sbB->setValue(200);
    ImageView* c = controlOf(*w, control);
    const PickCounter counter(*w);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const QString what = QStringLiteral("step %1 (%2)").arg(i).arg(describe(step));
        const QColor before = colourOf(*w);
        // What a pick at the step's point must give: the colour on screen at the nearest point
        // of the control. The picture does not change under a pick from it (a bar keeps the two
        // channels it does not show).
        const QColor shown = shownAt(c, clamped(c, step.at));
        const int picksBefore = counter.picks();

        perform(c, step);

        QVERIFY2(counter.picks() - picksBefore == picks[i],
                 qPrintable(what +
                            QStringLiteral(" picked %1 times").arg(counter.picks() - picksBefore)));
        QVERIFY2(colourOf(*w) == (picks[i] ? shown : before),
                 qPrintable(what + u": "_qs + colourOf(*w).name()));
        QVERIFY2((w->confinement().control() == c) == bool(confined[i]), qPrintable(what));
        QVERIFY(!RefreshBlocked);
    }
    QCOMPARE(c->Tag, 0);
    QVERIFY(!w->confinement().control());
}

void tst_Picking::channelBarEnds_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");

    // Start colour (37, 150, 220): a bar sets its own channel and keeps the other two.
    QTest::newRow("pbR left edge") << RedBar << QPoint(0, 12) << QColor(0, 150, 220);
    QTest::newRow("pbR right edge") << RedBar << QPoint(278, 12) << QColor(255, 150, 220);
    QTest::newRow("pbR middle") << RedBar << QPoint(139, 12) << QColor(128, 150, 220);
    QTest::newRow("pbR top row") << RedBar << QPoint(278, 0) << QColor(255, 150, 220);
    QTest::newRow("pbR bottom row") << RedBar << QPoint(0, 23) << QColor(0, 150, 220);
    QTest::newRow("pbG left edge") << GreenBar << QPoint(0, 0) << QColor(37, 0, 220);
    QTest::newRow("pbG right edge") << GreenBar << QPoint(278, 23) << QColor(37, 255, 220);
    QTest::newRow("pbB left edge") << BlueBar << QPoint(0, 5) << QColor(37, 150, 0);
    QTest::newRow("pbB right edge") << BlueBar << QPoint(278, 5) << QColor(37, 150, 255);
}

void tst_Picking::channelBarEnds()
{
    QFETCH(Control, control);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);

    auto w = showWindow(English);
    QVERIFY(w);
    w->sbR->setValue(37);
    w->sbG->setValue(150);
    w->sbB->setValue(220);
    clickOn(controlOf(*w, control), at);
    QCOMPARE(colourOf(*w), expected);
    QCOMPARE(w->txtHexValue->text(), expected.name(QColor::HexRgb).toUpper());
}

void tst_Picking::spectrumColours_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");

    // Every row of the horizontal spectrum is alike, every column of the vertical one.
    QTest::newRow("horizontal x=0") << HorizontalSpectrum << QPoint(0, 0) << QColor(255, 0, 0);
    QTest::newRow("horizontal x=23") << HorizontalSpectrum << QPoint(23, 16) << QColor(255, 130, 0);
    QTest::newRow("horizontal x=45") << HorizontalSpectrum << QPoint(45, 31) << QColor(255, 255, 0);
    QTest::newRow("horizontal x=47") << HorizontalSpectrum << QPoint(47, 3) << QColor(249, 255, 0);
    QTest::newRow("horizontal x=100") << HorizontalSpectrum << QPoint(100, 9) << QColor(0, 255, 45);
    QTest::newRow("horizontal x=160")
        << HorizontalSpectrum << QPoint(160, 20) << QColor(0, 130, 255);
    QTest::newRow("horizontal x=206")
        << HorizontalSpectrum << QPoint(206, 1) << QColor(125, 0, 255);
    QTest::newRow("horizontal x=252")
        << HorizontalSpectrum << QPoint(252, 30) << QColor(255, 0, 130);
    QTest::newRow("horizontal x=275") << HorizontalSpectrum << QPoint(275, 31) << QColor(255, 0, 0);
    QTest::newRow("vertical y=0") << VerticalSpectrum << QPoint(0, 0) << QColor(255, 0, 0);
    QTest::newRow("vertical y=31") << VerticalSpectrum << QPoint(16, 31) << QColor(255, 128, 0);
    QTest::newRow("vertical y=64") << VerticalSpectrum << QPoint(31, 64) << QColor(251, 255, 0);
    QTest::newRow("vertical y=94") << VerticalSpectrum << QPoint(5, 94) << QColor(127, 255, 0);
    QTest::newRow("vertical y=157") << VerticalSpectrum << QPoint(20, 157) << QColor(0, 255, 128);
    QTest::newRow("vertical y=220") << VerticalSpectrum << QPoint(8, 220) << QColor(0, 127, 255);
    QTest::newRow("vertical y=283") << VerticalSpectrum << QPoint(30, 283) << QColor(128, 0, 255);
    QTest::newRow("vertical y=348") << VerticalSpectrum << QPoint(1, 348) << QColor(255, 0, 129);
    QTest::newRow("vertical y=382") << VerticalSpectrum << QPoint(12, 382) << QColor(255, 0, 0);
}

void tst_Picking::spectrumColours()
{
    QFETCH(Control, control);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);

    auto w = showWindow(English);
    QVERIFY(w);
    clickOn(controlOf(*w, control), at);
    QCOMPARE(colourOf(*w), expected);
}

void tst_Picking::webSafeViewPicksWebSafe_data()
{
    QTest::addColumn<Control>("control");
    for (Control control = 0; control < Control(MainLayout::Pickable.size()); ++control)
        QTest::newRow(nameOf(control)) << control;
}

void tst_Picking::webSafeViewPicksWebSafe()
{
    QFETCH(Control, control);

    auto w = showWindow(English);
    QVERIFY(w);
    w->sbR->setValue(10);
    w->sbG->setValue(100);
    w->sbB->setValue(200);
    QTest::keyClick(w.get(), Qt::Key_F8);
    QVERIFY(WebSafeView);
    ImageView* c = controlOf(*w, control);
    const bool across = c->width() > c->height();
    const int extent = across ? c->width() : c->height();
    for (int i = 0; i < extent; ++i) {
        const QPoint at = across ? QPoint(i, c->height() / 2) : QPoint(c->width() / 2, i);
        clickOn(c, at);
        const QColor picked = colourOf(*w);
        QVERIFY2(isWebSafe(picked), qPrintable(QStringLiteral("%1 at %2: %3")
                                                   .arg(QLatin1String(nameOf(control)))
                                                   .arg(i)
                                                   .arg(picked.name())));
        // A bar keeps the web-safe steps of the two channels it does not show.
        if (control == RedBar) {
            QCOMPARE(picked.green(), 102);
            QCOMPARE(picked.blue(), 204);
        }
    }
}

void tst_Picking::pickOfTheShownColourRefreshes_data()
{
    webSafeViewPicksWebSafe_data();
}

void tst_Picking::pickOfTheShownColourRefreshes()
{
    QFETCH(Control, control);

    auto w = showWindow(English);
    QVERIFY(w);
    ImageView* c = controlOf(*w, control);
    const QPoint at(c->width() / 3, c->height() / 3);
    // Along a bar's height and across a spectrum the colour does not change.
    const QPoint alike = control == VerticalSpectrum ? QPoint(c->width() - 1, at.y())
                                                     : QPoint(at.x(), c->height() - 1);
    clickOn(c, at);
    const QColor shown = colourOf(*w);
    QSignalSpy r(w->sbR, &QScrollBar::valueChanged);
    QSignalSpy g(w->sbG, &QScrollBar::valueChanged);
    QSignalSpy b(w->sbB, &QScrollBar::valueChanged);
    const PickCounter counter(*w);

    pressOn(c, Qt::LeftButton, at);
    QCOMPARE(counter.picks(), 1);
    moveOver(c, alike);
    QCOMPARE(counter.picks(), 2);
    releaseOn(c, Qt::LeftButton, alike);
    QCOMPARE(counter.picks(), 3);

    QCOMPARE(r.count() + g.count() + b.count(), 0);
    QCOMPARE(colourOf(*w), shown);
}

void tst_Picking::lostDragEnds_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<LostRelease>("how");
    for (Control control : {GreenBar, VerticalSpectrum}) {
        QTest::addRow("%s, window deactivated", nameOf(control))
            << control << LostRelease::Deactivated;
        QTest::addRow("%s, preview opened with F12", nameOf(control))
            << control << LostRelease::Preview;
        QTest::addRow("%s, a modal dialog opened", nameOf(control))
            << control << LostRelease::ModalDialog;
    }
}

// A drag whose release never reaches its control ends all the same, and frees the pointer.
void tst_Picking::lostDragEnds()
{
    QFETCH(Control, control);
    QFETCH(LostRelease, how);

    auto w = showWindow(English);
    QVERIFY(w);
    ImageView* c = controlOf(*w, control);
    const QPoint a(c->width() / 4, c->height() / 4);
    const QPoint b(3 * c->width() / 4, 3 * c->height() / 4);
    pressOn(c, Qt::LeftButton, a);
    QCOMPARE(c->Tag, 1);
    QCOMPARE(w->confinement().control(), c);

    QWidget other;
    switch (how) {
    case LostRelease::Deactivated:
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!w->isActiveWindow());
        break;
    case LostRelease::Preview:
        frmTest = new TfrmTest;
        whenShown(frmTest, [] { frmTest->FormKeyDown(); });
        QTest::keyClick(w.get(), Qt::Key_F12);
        QTRY_VERIFY(frmTest->result() == 1 && !frmTest->isVisible());
        break;
    case LostRelease::ModalDialog: {
        // Any modal window, not only the program's own commands.
        QDialog modal(w.get());
        whenShown(&modal, [&modal] { modal.reject(); });
        modal.exec();
        break;
    }
    }
    QCOMPARE(c->Tag, 0);
    QVERIFY(!w->confinement().control());

    const QColor before = colourOf(*w);
    const int refreshes = w->refreshCount();
    moveOver(c, b);
    releaseOn(c, Qt::LeftButton, b);
    QCOMPARE(colourOf(*w), before);
    QCOMPARE(w->refreshCount(), refreshes);
}

// Along a channel bar every value 0..255 is there to pick, whatever the display scale (this
// program also runs with QT_SCALE_FACTOR 1.5 and 2).
void tst_Picking::everyBarValueCanBePicked()
{
    auto w = showWindow(English);
    QVERIFY(w);
    w->sbG->setValue(60);
    w->sbB->setValue(70);
    QSet<int> reds;
    for (int x = 0; x < w->pbR->width(); ++x) {
        clickOn(w->pbR, QPoint(x, 11));
        reds.insert(w->sbR->value());
        QCOMPARE(w->sbG->value(), 60);
        QCOMPARE(w->sbB->value(), 70);
    }
    QCOMPARE(reds.size(), 256);

    // Also when the pointer lies on any device pixel, fractional logical positions included.
    const qreal ratio = w->devicePixelRatioF();
    QCOMPARE(ratio, requestedScale());
    reds.clear();
    for (int dx = 0; dx < int(std::floor(w->pbR->width() * ratio)); ++dx) {
        sendClick(w->pbR, QPointF(dx / ratio, 11.5));
        reds.insert(w->sbR->value());
    }
    QCOMPARE(reds.size(), 256);
}

// The colour a pick gives is the one on screen under the pointer, device pixel by device pixel.
void tst_Picking::pickShowsColourUnderPointer()
{
    auto w = showWindow(English);
    QVERIFY(w);
    w->sbR->setValue(90);
    w->sbG->setValue(180);
    w->sbB->setValue(30);
    QTest::qWait(50);
    for (Control control = 0; control < Control(MainLayout::Pickable.size()); ++control) {
        ImageView* c = controlOf(*w, control);
        const QLatin1String name(nameOf(control));
        const QImage shot = w->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        QCOMPARE(ratio, requestedScale());
        const QPointF origin = c->mapTo(w.get(), QPointF(0, 0));
        const bool across = c->width() > c->height();
        // A line of device pixels through the middle of the control, along its gradient.
        const int first = int(std::ceil((across ? origin.x() : origin.y()) * ratio));
        const int last =
            int(std::floor(((across ? origin.x() + c->width() : origin.y() + c->height())) *
                           ratio)) -
            1;
        const int cross = int(
            ((across ? origin.y() + c->height() / 2.0 : origin.x() + c->width() / 2.0)) * ratio);
        QVERIFY(last > first);
        for (int d = first; d <= last; ++d) {
            const int dx = across ? d : cross;
            const int dy = across ? cross : d;
            const QPointF local(dx / ratio - origin.x(), dy / ratio - origin.y());
            const QColor underPointer = shot.pixelColor(dx, dy);
            sendClick(c, local);
            if (colourOf(*w) != underPointer) {
                QFAIL(qPrintable(QStringLiteral("%1: device pixel %2,%3 shows %4, the pick gave %5")
                                     .arg(name)
                                     .arg(dx)
                                     .arg(dy)
                                     .arg(underPointer.name(), colourOf(*w).name())));
            }
        }
        // Picks on a bar change the other bars; start each control from the same colour.
        w->sbR->setValue(90);
        w->sbG->setValue(180);
        w->sbB->setValue(30);
        QCoreApplication::processEvents();
    }
}

QTEST_MAIN(tst_Picking)
#include "tst_picking.moc"
