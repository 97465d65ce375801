// A long random session against the real main window, offscreen: scroll-bar moves, picks and
// drags on the five pickable controls, every key and button command, text typed and pasted into
// the hex box. After every action each view is checked against the colour state (the three
// scroll-bar positions), and the drag marks against a model of the press/move/release rules.
//
// Modal windows are ended from a timer while their loop runs: the colour dialog is confirmed
// with a random colour or cancelled, the preview is ended with a key or a click. Any other modal
// window (an exception report) is a failure. The about box goes through a message box service
// that only records what it was asked to show.
//
// --memory measures the resident size around 10,000 F8 toggles and 100,000 refreshes instead;
// --script runs a short fixed session ending with Quit, for the leak check under Valgrind.
#include "Application.h"
#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "FormToolz.h"
#include "ImageControl.h"
#include "Main.h"
#include "MessageBox.h"
#include "PaintBox.h"
#include "StartupLocale.h"
#include "Test.h"
#include "Toolz.h"

#include <QClipboard>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

struct Options
{
    qint64 actions = 100000;
    quint32 seed = 1;
    bool memory = false;
    bool script = false;
    bool english = false;
    qint64 progressEvery = 0;
};

[[noreturn]] void usageError(const QString& line)
{
    std::fprintf(stderr, "soak_main: %s (see --help)\n", qUtf8Printable(line));
    std::exit(2);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    const auto number = [&](int& i, const char* name, qint64 lo, qint64 hi) {
        if (i + 1 >= argc)
            usageError(QStringLiteral("%1 needs a value").arg(QLatin1String(name)));
        bool ok = false;
        const qint64 value = QByteArray(argv[++i]).toLongLong(&ok);
        if (!ok || value < lo || value > hi)
            usageError(QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                           .arg(QLatin1String(name))
                           .arg(lo)
                           .arg(hi)
                           .arg(QString::fromLocal8Bit(argv[i])));
        return value;
    };
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--actions")
            options.actions = number(i, "--actions", 0, qint64(1) << 40);
        else if (arg == "--seed")
            options.seed = static_cast<quint32>(number(i, "--seed", 0, 0xFFFFFFFFLL));
        else if (arg == "--progress")
            options.progressEvery = number(i, "--progress", 0, qint64(1) << 40);
        else if (arg == "--memory")
            options.memory = true;
        else if (arg == "--script")
            options.script = true;
        else if (arg == "--english")
            options.english = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs("usage: soak_main [--actions N] [--seed S] [--english] [--progress N]\n"
                       "       soak_main --memory [--seed S]\n"
                       "       soak_main --script [--seed S] [--english]\n"
                       "Drives the main window offscreen with N random user actions (default\n"
                       "100000) from seed S and checks every view after each one. --memory\n"
                       "measures the resident size around 10,000 F8 toggles and 100,000\n"
                       "refreshes (at most 1 MiB of growth). --script runs every command once,\n"
                       "picks, F8 many times and Quit (for the leak check).\n",
                       stdout);
            std::exit(0);
        } else {
            usageError(QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(arg)));
        }
    }
    return options;
}

// Resident set size in KiB, from /proc/self/status; -1 where it cannot be read.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb rgbOf(TColor color)
{
    return {FormToolz::RedOf(color), FormToolz::GreenOf(color), FormToolz::BlueOf(color)};
}

QString nameOf(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

QString describe(const Rgb& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red).arg(c.green).arg(c.blue);
}

// Raised by a broken invariant; ends the run with the action history.
class Broken : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Records mouse events that reach the pickable controls while no action sends one (from the
// platform, a timer or a synthetic move), so that the history shows them beside a failure.
class StrayMouseWatch : public QObject
{
public:
    std::function<bool(QObject*)> isPickable;
    bool sending = false;
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto t = event->type();
        if (!sending && isPickable && isPickable(watched) &&
            (t == QEvent::MouseMove || t == QEvent::MouseButtonPress ||
             t == QEvent::MouseButtonRelease)) {
            const auto* me = static_cast<QMouseEvent*>(event);
            seen << QStringLiteral("stray %1 at (%2, %3) buttons %4 spontaneous %5")
                        .arg(int(t))
                        .arg(me->position().x())
                        .arg(me->position().y())
                        .arg(int(me->buttons()))
                        .arg(event->spontaneous());
        }
        return false;
    }
};

class Soak
{
public:
    Soak(TfrmMain& window, const Options& options)
        : w_(window), rng_(options.seed), english_(options.english)
    {
        words_ = english_ ? std::array<QString, 3>{QStringLiteral("Red"), QStringLiteral("Green"),
                                                   QStringLiteral("Blue")}
                          : std::array<QString, 3>{QString::fromUtf16(u"Röd"),
                                                   QString::fromUtf16(u"Grön"),
                                                   QString::fromUtf16(u"Blå")};
        bars_ = {w_.sbR, w_.sbG, w_.sbB};
        pickables_ = {w_.pbR, w_.pbG, w_.pbB, w_.ImageSpectrum1, w_.ImageSpectrum2};
        for (const bool webSafe : {false, true}) {
            spectra_[webSafe][0] =
                FormToolz::CreateSpectrumBitmap(w_.ImageSpectrum1->width(),
                                                w_.ImageSpectrum1->height(), false, webSafe)
                    .value_or(QImage());
            spectra_[webSafe][1] =
                FormToolz::CreateSpectrumBitmap(w_.ImageSpectrum2->width(),
                                                w_.ImageSpectrum2->height(), true, webSafe)
                    .value_or(QImage());
        }
        platform::setMessageBoxService([this](QObject*, const QString&, const QString& caption) {
            messageCaptions_.push_back(caption);
        });
        stray_.isPickable = [this](QObject* o) {
            return std::find(pickables_.begin(), pickables_.end(), o) != pickables_.end();
        };
        qApp->installEventFilter(&stray_);
        modalWatch_.setInterval(0);
        QObject::connect(&modalWatch_, &QTimer::timeout, [this] { handleModal(); });
        modalWatch_.start();
    }

    ~Soak() { platform::setMessageBoxService({}); }

    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    qint64 actionsDone() const { return done_; }

    // One random action and the checks after it.
    void step()
    {
        const int roll = below(1000);
        const int before = w_.refreshCount();
        typing_ = false;
        if (roll < 120)
            setPosition();
        else if (roll < 220)
            scrollBarKey();
        else if (roll < 260)
            scrollBarStep();
        else if (roll < 290)
            scrollBarMouse();
        else if (roll < 500)
            pick();
        else if (roll < 520)
            hover();
        else if (roll < 600)
            commandKey();
        else if (roll < 700)
            button();
        else if (roll < 800)
            typeIntoHexBox();
        else if (roll < 830)
            pasteIntoHexBox();
        else if (roll < 880)
            applyCode();
        else if (roll < 900)
            copySwatch();
        else if (roll < 930)
            randomKey();
        else if (roll < 970)
            processEvents();
        else if (roll < 975)
            colourDialog();
        else if (roll < 980)
            preview();
        else if (roll < 990)
            about();
        else if (roll < 992)
            quitAndShowAgain();
        else
            accessKey();
        if (w_.refreshCount() != before && !typing_)
            hexEdited_ = false;
        afterAction();
        checkInvariants();
        ++done_;
    }

    void afterAction()
    {
        for (const QString& line : std::as_const(stray_.seen))
            note(line);
        stray_.seen.clear();
        if (modalShown_) {
            modalShown_ = false;
            settle();
        }
        // Once a modal window has closed, the window manager gives the main window back the
        // activation; the offscreen platform leaves it with the closed window.
        if (QApplication::activeWindow() != &w_)
            reactivate();
    }

    // The views, checked against the positions.
    void checkInvariants()
    {
        if (!modalFailure_.isEmpty())
            fail(modalFailure_);
        if (RefreshBlocked)
            fail(QStringLiteral("RefreshBlocked left set"));
        const Rgb c = position();
        for (const int v : {c.red, c.green, c.blue}) {
            if (v < 0 || v > 255)
                fail(QStringLiteral("position %1 out of range").arg(v));
        }
        const QString code = Toolz::WriteHexCode(static_cast<std::uint8_t>(c.red),
                                                 static_cast<std::uint8_t>(c.green),
                                                 static_cast<std::uint8_t>(c.blue));
        const QString text = w_.txtHexValue->text();
        if (text.size() > 7)
            fail(QStringLiteral("hex box holds %1 characters").arg(text.size()));
        if (!hexEdited_ && text != code)
            fail(QStringLiteral("hex box reads \"%1\", the colour is %2").arg(text, code));

        const std::array<QLabel*, 3> labels = {w_.lblR, w_.lblG, w_.lblB};
        const std::array<int, 3> values = {c.red, c.green, c.blue};
        for (std::size_t i = 0; i < 3; ++i) {
            const QString expected = QStringLiteral("&%1: (%2)").arg(words_[i]).arg(values[i]);
            if (labels[i]->text() != expected)
                fail(QStringLiteral("label reads \"%1\", expected \"%2\"")
                         .arg(labels[i]->text(), expected));
        }

        const auto ws = [](int v) {
            return WebSafeView ? FormToolz::WebSafeChannel(static_cast<std::uint8_t>(v)) : v;
        };
        const std::array<PaintBox*, 3> boxes = {w_.pbR, w_.pbG, w_.pbB};
        for (std::size_t i = 0; i < 3; ++i) {
            Rgb first{ws(c.red), ws(c.green), ws(c.blue)};
            Rgb last = first;
            const std::array<int*, 3> f = {&first.red, &first.green, &first.blue};
            const std::array<int*, 3> l = {&last.red, &last.green, &last.blue};
            *f[i] = 0;
            *l[i] = 255;
            const QImage& bar = boxes[i]->image();
            if (bar.size() != boxes[i]->size())
                fail(QStringLiteral("channel bar %1 image is %2 x %3")
                         .arg(i)
                         .arg(bar.width())
                         .arg(bar.height()));
            for (int y = 0; y < bar.height(); ++y) {
                const Rgb left = rgbOf(boxes[i]->pixel(0, y));
                const Rgb right = rgbOf(boxes[i]->pixel(bar.width() - 1, y));
                if (left != first || right != last)
                    fail(
                        QStringLiteral("channel bar %1 row %2 runs %3 to %4, expected %5 to %6")
                            .arg(i)
                            .arg(y)
                            .arg(describe(left), describe(right), describe(first), describe(last)));
            }
        }

        const QImage& swatch = w_.pbColor->image();
        if (swatch.size() != w_.pbColor->size())
            fail(QStringLiteral("swatch image has the wrong size"));
        for (int y = 0; y < swatch.height(); ++y) {
            for (int x = 0; x < swatch.width(); ++x) {
                if (rgbOf(w_.pbColor->pixel(x, y)) != c)
                    fail(QStringLiteral("swatch pixel (%1, %2) is %3, the colour is %4")
                             .arg(x)
                             .arg(y)
                             .arg(describe(rgbOf(w_.pbColor->pixel(x, y))), describe(c)));
            }
        }

        for (std::size_t i = 0; i < pickables_.size(); ++i) {
            if (pickables_[i]->Tag != tags_[i])
                fail(QStringLiteral("drag mark of control %1 is %2, expected %3")
                         .arg(i)
                         .arg(pickables_[i]->Tag)
                         .arg(tags_[i]));
        }
    }

    // Ten thousand F8 toggles and a hundred thousand refreshes; the growth of the resident size.
    long memoryRun(int toggles, int refreshes)
    {
        for (int i = 0; i < toggles; ++i) {
            QTest::keyClick(w_.sbR, Qt::Key_F8);
            if (i % 1000 == 999)
                settle();
        }
        for (int i = 0; i < refreshes; ++i) {
            if (i % 3 == 0)
                bars_[static_cast<std::size_t>(below(3))]->setValue(below(256));
            else
                w_.RefreshDisplay();
            if (i % 10000 == 9999)
                settle();
        }
        settle();
        checkInvariants();
        return residentKiB();
    }

    // Every command once, picks and drags on each control, F8 many times, then Quit: a short
    // fixed session for the leak check.
    void script()
    {
        const auto checked = [this](void (Soak::*action)()) {
            typing_ = false;
            const int before = w_.refreshCount();
            (this->*action)();
            if (w_.refreshCount() != before && !typing_)
                hexEdited_ = false;
            afterAction();
            checkInvariants();
            ++done_;
        };
        checked(&Soak::setPosition);
        checked(&Soak::scrollBarKey);
        checked(&Soak::scrollBarStep);
        checked(&Soak::scrollBarMouse);
        for (int i = 0; i < 10; ++i)
            checked(&Soak::pick);
        checked(&Soak::hover);
        for (int i = 0; i < 6; ++i)
            checked(&Soak::button);
        checked(&Soak::typeIntoHexBox);
        checked(&Soak::pasteIntoHexBox);
        checked(&Soak::applyCode);
        checked(&Soak::copySwatch);
        checked(&Soak::randomKey);
        checked(&Soak::accessKey);
        checked(&Soak::processEvents);
        checked(&Soak::colourDialog);
        checked(&Soak::colourDialog);
        checked(&Soak::preview);
        checked(&Soak::about);
        for (int i = 0; i < 40; ++i)
            checked(&Soak::commandKey);
        for (int i = 0; i < 100; ++i)
            QTest::keyClick(w_.sbR, Qt::Key_F8);
        settle();
        checkInvariants();
        note(QStringLiteral("quit"));
        w_.mnuMainFileQuitClick();
        settle();
        if (w_.isVisible())
            fail(QStringLiteral("Quit left the window open"));
    }

    QStringList history() const { return {history_.begin(), history_.end()}; }

private:
    int below(int n) { return static_cast<int>(rng_.bounded(static_cast<quint32>(n))); }
    bool chance(int percent) { return below(100) < percent; }

    Rgb position() const { return {w_.sbR->value(), w_.sbG->value(), w_.sbB->value()}; }

    void note(const QString& action)
    {
        history_.push_back(QStringLiteral("#%1 %2").arg(done_).arg(action));
        if (history_.size() > 25)
            history_.pop_front();
    }

    [[noreturn]] void fail(const QString& what)
    {
        throw Broken(qPrintable(QStringLiteral("after action #%1: %2").arg(done_).arg(what)));
    }

    void expectColour(const Rgb& expected, const QString& what)
    {
        if (position() != expected)
            fail(QStringLiteral("%1: colour %2, expected %3")
                     .arg(what, describe(position()), describe(expected)));
    }

    void expectRefreshes(int before, int count, const QString& what)
    {
        if (w_.refreshCount() - before != count)
            fail(QStringLiteral("%1: %2 refreshes, expected %3")
                     .arg(what)
                     .arg(w_.refreshCount() - before)
                     .arg(count));
    }

    // Activation reaches the offscreen platform's windows through the event queue.
    void reactivate()
    {
        w_.activateWindow();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == &w_; }, 5000))
            fail(QStringLiteral("the main window did not become active again"));
    }

    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QScrollBar* randomBar() { return bars_[static_cast<std::size_t>(below(3))]; }

    void setPosition()
    {
        QScrollBar* bar = randomBar();
        const int requested = below(400) - 70;
        note(QStringLiteral("setValue(%1)").arg(requested));
        const int old = bar->value();
        const int expected = std::clamp(requested, 0, 255);
        const int before = w_.refreshCount();
        bar->setValue(requested);
        if (bar->value() != expected)
            fail(QStringLiteral("setValue(%1) gave %2").arg(requested).arg(bar->value()));
        expectRefreshes(before, expected != old ? 1 : 0, QStringLiteral("setValue"));
    }

    void scrollBarKey()
    {
        static constexpr std::array<Qt::Key, 8> keys = {
            Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
            Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
        QScrollBar* bar = randomBar();
        const Qt::Key key = keys[static_cast<std::size_t>(below(8))];
        note(QStringLiteral("key %1 on a scroll bar").arg(QKeySequence(key).toString()));
        bar->setFocus(Qt::OtherFocusReason);
        const int old = bar->value();
        const int before = w_.refreshCount();
        QTest::keyClick(bar, key);
        int expected = old;
        // clang-format off
        switch (key) {
        // Qt's slider keys: Up and Page Up raise the value, as Right does.
        case Qt::Key_Left:
        case Qt::Key_Down: expected = old - 1; break;
        case Qt::Key_Right:
        case Qt::Key_Up: expected = old + 1; break;
        case Qt::Key_PageUp: expected = old + 51; break;
        case Qt::Key_PageDown: expected = old - 51; break;
        case Qt::Key_Home: expected = 0; break;
        case Qt::Key_End: expected = 255; break;
        default: break;
        }
        // clang-format on
        expected = std::clamp(expected, 0, 255);
        if (bar->value() != expected)
            fail(QStringLiteral("key on a scroll bar at %1 gave %2, expected %3")
                     .arg(old)
                     .arg(bar->value())
                     .arg(expected));
        expectRefreshes(before, expected != old ? 1 : 0, QStringLiteral("scroll-bar key"));
    }

    void scrollBarStep()
    {
        static constexpr std::array<QAbstractSlider::SliderAction, 6> actions = {
            QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
            QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
            QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum};
        QScrollBar* bar = randomBar();
        const auto action = actions[static_cast<std::size_t>(below(6))];
        note(QStringLiteral("scroll-bar action %1").arg(action));
        bar->triggerAction(action);
    }

    void scrollBarMouse()
    {
        QScrollBar* bar = randomBar();
        const QPoint at(below(bar->width()), below(bar->height()));
        const QPoint to(below(bar->width() + 80) - 40, below(bar->height()));
        note(QStringLiteral("mouse on a scroll bar from (%1, %2) to (%3, %4)")
                 .arg(at.x())
                 .arg(at.y())
                 .arg(to.x())
                 .arg(to.y()));
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    }

    QPoint randomPoint(const QWidget* control)
    {
        // One time in five anywhere near the control, else inside it.
        QPoint at = chance(20) ? QPoint(below(control->width() + 60) - 30,
                                        below(control->height() + 60) - 30)
                               : QPoint(below(control->width()), below(control->height()));
        // QTest takes the point (0, 0) to mean the control's centre.
        if (at.isNull())
            at = control->rect().center();
        return at;
    }

    // What a pick at `at` on control `i` must give: the colour shown at the nearest pixel inside.
    Rgb pickedAt(std::size_t i, QPoint at) const
    {
        const ImageView* control = pickables_[i];
        const int x = std::clamp(at.x(), 0, control->width() - 1);
        const int y = std::clamp(at.y(), 0, control->height() - 1);
        return rgbOf(control->pixel(x, y));
    }

    void pickPress(std::size_t i, Qt::MouseButton b, QPoint at)
    {
        const Rgb expected = pickedAt(i, at);
        const int before = w_.refreshCount();
        stray_.sending = true;
        QTest::mousePress(pickables_[i], b, {}, at);
        stray_.sending = false;
        held_.setFlag(b, true);
        tags_[i] = 1;
        expectColour(expected, QStringLiteral("press"));
        expectRefreshes(before, 1, QStringLiteral("press"));
    }

    void pickMove(std::size_t i, QPoint at)
    {
        const Rgb old = position();
        const Rgb expected = tags_[i] == 1 ? pickedAt(i, at) : old;
        const int before = w_.refreshCount();
        stray_.sending = true;
        QTest::mouseMove(pickables_[i], at);
        stray_.sending = false;
        expectColour(expected, QStringLiteral("move"));
        expectRefreshes(before, tags_[i] == 1 ? 1 : 0, QStringLiteral("move"));
    }

    void pickRelease(std::size_t i, Qt::MouseButton b, QPoint at)
    {
        const bool dragging = tags_[i] == 1;
        const Rgb expected = dragging ? pickedAt(i, at) : position();
        const int before = w_.refreshCount();
        stray_.sending = true;
        QTest::mouseRelease(pickables_[i], b, {}, at);
        stray_.sending = false;
        held_.setFlag(b, false);
        tags_[i] = 0;
        expectColour(expected, QStringLiteral("release"));
        expectRefreshes(before, dragging ? 1 : 0, QStringLiteral("release"));
    }

    // A press, some moves (now and then outside), sometimes a second button, and releases; a
    // release now and then lands on another control, leaving the first one's drag under way.
    void pick()
    {
        static constexpr std::array<Qt::MouseButton, 3> buttons = {Qt::LeftButton, Qt::RightButton,
                                                                   Qt::MiddleButton};
        const auto i = static_cast<std::size_t>(below(5));
        const Qt::MouseButton b =
            chance(70) ? Qt::LeftButton : buttons[static_cast<std::size_t>(below(3))];
        const QPoint at = randomPoint(pickables_[i]);
        note(QStringLiteral("pick on control %1 at (%2, %3) with button %4")
                 .arg(i)
                 .arg(at.x())
                 .arg(at.y())
                 .arg(int(b)));
        pickPress(i, b, at);
        const int moves = chance(30) ? 0 : below(12);
        for (int m = 0; m < moves; ++m)
            pickMove(i, randomPoint(pickables_[i]));
        if (chance(10)) {
            const Qt::MouseButton second = b == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
            pickPress(i, second, randomPoint(pickables_[i]));
            pickRelease(i, chance(50) ? b : second, randomPoint(pickables_[i]));
            pickMove(i, randomPoint(pickables_[i]));
            const Qt::MouseButton still = held_.testFlag(b) ? b : second;
            pickRelease(i, still, randomPoint(pickables_[i]));
            return;
        }
        if (chance(8)) {
            const auto other = static_cast<std::size_t>(below(5));
            note(QStringLiteral("  released on control %1").arg(other));
            pickRelease(other, b, randomPoint(pickables_[other]));
            return;
        }
        pickRelease(i, b, randomPoint(pickables_[i]));
    }

    // The pointer passing over a control with no button held: ends a drag whose release went
    // elsewhere, picks nothing otherwise.
    void hover()
    {
        const auto i = static_cast<std::size_t>(below(5));
        const QPoint at = randomPoint(pickables_[i]);
        note(QStringLiteral("hover over control %1 at (%2, %3)").arg(i).arg(at.x()).arg(at.y()));
        const Rgb old = position();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), pickables_[i]->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        stray_.sending = true;
        QCoreApplication::sendEvent(pickables_[i], &move);
        stray_.sending = false;
        if (tags_[i] == 1)
            tags_.fill(0);
        expectColour(old, QStringLiteral("hover"));
    }

    Qt::KeyboardModifiers randomModifiers()
    {
        Qt::KeyboardModifiers m;
        if (chance(15))
            m |= Qt::ShiftModifier;
        if (chance(10))
            m |= Qt::ControlModifier;
        return m;
    }

    QWidget* focusTarget()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == &w_ ? focus : w_.sbR;
    }

    // Esc, F8 and F12 with whatever has the focus.
    void commandKey()
    {
        const int which = below(100);
        QWidget* target = focusTarget();
        const Qt::KeyboardModifiers mods = randomModifiers();
        const Rgb old = position();
        const int before = w_.refreshCount();
        if (which < 45) {
            note(QStringLiteral("Esc on %1").arg(nameOf(target)));
            QTest::keyClick(target, Qt::Key_Escape, mods);
            expectColour({}, QStringLiteral("Esc"));
            expectRefreshes(before, 1, QStringLiteral("Esc"));
            if (QApplication::focusWidget() != w_.sbR)
                fail(QStringLiteral("Esc left the focus off the red scroll bar"));
        } else if (which < 95) {
            note(QStringLiteral("F8 on %1").arg(nameOf(target)));
            const bool was = WebSafeView;
            QTest::keyClick(target, Qt::Key_F8, mods);
            if (WebSafeView == was)
                fail(QStringLiteral("F8 did not switch the web-safe view"));
            expectColour(old, QStringLiteral("F8"));
            expectRefreshes(before, 1, QStringLiteral("F8"));
            checkSpectra();
        } else {
            note(QStringLiteral("F12 on %1").arg(nameOf(target)));
            previewEnded_ = false;
            QTest::keyClick(target, Qt::Key_F12, mods);
            checkPreview(old);
        }
    }

    void checkSpectra()
    {
        if (w_.ImageSpectrum1->picture() != spectra_[WebSafeView][0] ||
            w_.ImageSpectrum2->picture() != spectra_[WebSafeView][1])
            fail(QStringLiteral("spectra do not show the %1 pictures")
                     .arg(WebSafeView ? QStringLiteral("web-safe") : QStringLiteral("exact")));
    }

    void checkPreview(const Rgb& old)
    {
        if (!previewEnded_)
            fail(QStringLiteral("the preview was not shown"));
        if (frmTest->isVisible())
            fail(QStringLiteral("the preview is still shown"));
        if (rgbOf(frmTest->Color()) != old)
            fail(QStringLiteral("the preview showed %1, the colour was %2")
                     .arg(describe(rgbOf(frmTest->Color())), describe(old)));
        expectColour(old, QStringLiteral("preview"));
    }

    void button()
    {
        const int which = below(3);
        const Rgb old = position();
        const int before = w_.refreshCount();
        const auto ws = [](int v) { return int(FormToolz::WebSafeChannel(std::uint8_t(v))); };
        const Rgb safe{ws(old.red), ws(old.green), ws(old.blue)};
        QPushButton* target = which == 0   ? w_.btnWebSafe
                              : which == 1 ? w_.btnDarker
                                           : w_.btnLighter;
        note(QStringLiteral("button %1").arg(target->text()));
        // A click with the mouse also repaints the button at once, and the window's paint
        // handler refreshes the display again; only clicks from code give exact counts.
        const bool byMouse = chance(50);
        if (byMouse)
            QTest::mouseClick(target, Qt::LeftButton);
        else
            target->click();
        const int extra = byMouse ? w_.refreshCount() - before - (which == 0 ? 1 : 2) : 0;
        const int paints = std::max(extra, 0);
        if (which == 0) {
            expectColour(safe, QStringLiteral("Web-Safe"));
            expectRefreshes(before, 1 + paints, QStringLiteral("Web-Safe"));
        } else {
            const int step = which == 1 ? -51 : 51;
            const auto moved = [step](int v) { return std::clamp(v + step, 0, 255); };
            expectColour({moved(safe.red), moved(safe.green), moved(safe.blue)},
                         which == 1 ? QStringLiteral("Darker") : QStringLiteral("Lighter"));
            expectRefreshes(before, 2 + paints, QStringLiteral("Darker/Lighter"));
        }
    }

    // Any UTF-16 code unit now and then, but mostly the characters a hex code is made of.
    QString randomText(int maxLength)
    {
        static const QString common = QStringLiteral("#0123456789abcdefABCDEFGgxX $-+");
        QString s;
        const int n = below(maxLength + 1);
        for (int i = 0; i < n; ++i) {
            const int kind = below(100);
            if (kind < 75)
                s.append(common[below(int(common.size()))]);
            else if (kind < 85)
                s.append(QChar(static_cast<char16_t>(0xC0 + below(0x180))));
            else if (kind < 92)
                s.append(QChar(static_cast<char16_t>(0xD800 + below(0x800)))); // lone surrogates
            else if (kind < 96)
                s.append(QChar(static_cast<char16_t>(below(0x20)))); // control characters
            else
                s.append(QChar(static_cast<char16_t>(below(0x10000))));
        }
        return s;
    }

    // One key on the hex box; the text counts as the user's until the next refresh.
    void hexKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = {})
    {
        const QString oldText = w_.txtHexValue->text();
        const Rgb old = position();
        const int before = w_.refreshCount();
        QTest::sendKeyEvent(QTest::Press, w_.txtHexValue, key, text, mods);
        QTest::sendKeyEvent(QTest::Release, w_.txtHexValue, key, text, mods);
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter ||
                           (!text.isEmpty() && text.front() == QChar(13) && key != Qt::Key_Escape);
        if (enter) {
            const auto read = Toolz::ReadHexCode(oldText);
            if (read) {
                expectColour({read->red, read->green, read->blue}, QStringLiteral("Enter"));
                expectRefreshes(before, 1, QStringLiteral("Enter"));
            } else {
                expectColour(old, QStringLiteral("Enter on an unreadable text"));
                expectRefreshes(before, 0, QStringLiteral("Enter on an unreadable text"));
                if (w_.txtHexValue->text() != oldText)
                    fail(QStringLiteral("Enter on \"%1\" changed the text to \"%2\"")
                             .arg(oldText, w_.txtHexValue->text()));
            }
        }
        if (w_.refreshCount() != before)
            hexEdited_ = false;
        else if (w_.txtHexValue->text() != oldText)
            hexEdited_ = true;
    }

    void typeIntoHexBox()
    {
        w_.txtHexValue->setFocus(Qt::OtherFocusReason);
        if (chance(50))
            w_.txtHexValue->selectAll();
        const QString text = randomText(10);
        note(QStringLiteral("type \"%1\" into the hex box").arg(printable(text)));
        typing_ = true;
        for (const QChar c : text)
            hexKey(Qt::Key(0), QString(c));
        static constexpr std::array<Qt::Key, 7> editing = {
            Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Home,
            Qt::Key_End,       Qt::Key_Right,  Qt::Key_Z};
        const int extra = below(3);
        for (int k = 0; k < extra; ++k) {
            const Qt::Key key = editing[static_cast<std::size_t>(below(7))];
            hexKey(key, QString(), key == Qt::Key_Z ? Qt::ControlModifier : Qt::NoModifier);
        }
        if (chance(40))
            hexKey(chance(80) ? Qt::Key_Return : Qt::Key_Enter, QStringLiteral("\r"));
    }

    void pasteIntoHexBox()
    {
        const QString text = randomText(20) + (chance(20) ? QStringLiteral("\n#ABC") : QString());
        note(QStringLiteral("paste \"%1\" into the hex box").arg(printable(text)));
        QGuiApplication::clipboard()->setText(text);
        w_.txtHexValue->setFocus(Qt::OtherFocusReason);
        if (chance(50))
            w_.txtHexValue->selectAll();
        typing_ = true;
        hexKey(Qt::Key_V, QString(), Qt::ControlModifier);
        if (chance(50))
            hexKey(Qt::Key_Return, QStringLiteral("\r"));
    }

    // A well-formed code in either case, typed over the whole text and applied.
    void applyCode()
    {
        const Rgb c{below(256), below(256), below(256)};
        QString code = Toolz::WriteHexCode(static_cast<std::uint8_t>(c.red),
                                           static_cast<std::uint8_t>(c.green),
                                           static_cast<std::uint8_t>(c.blue));
        if (chance(50))
            code = code.toLower();
        note(QStringLiteral("apply %1").arg(code));
        w_.txtHexValue->setFocus(Qt::OtherFocusReason);
        w_.txtHexValue->selectAll();
        typing_ = true;
        for (const QChar ch : code)
            hexKey(Qt::Key(0), QString(ch));
        hexKey(Qt::Key_Return, QStringLiteral("\r"));
        expectColour(c, QStringLiteral("apply"));
    }

    void copySwatch()
    {
        note(QStringLiteral("double-click on the swatch"));
        // Copying an empty selection leaves the clipboard as it was.
        const QString expected = w_.txtHexValue->text().isEmpty()
                                     ? QGuiApplication::clipboard()->text()
                                     : w_.txtHexValue->text();
        const QPoint at(below(w_.pbColor->width()), below(w_.pbColor->height()));
        QTest::mousePress(w_.pbColor, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w_.pbColor, Qt::LeftButton, {}, at);
        QTest::mouseDClick(w_.pbColor, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w_.pbColor, Qt::LeftButton, {}, at);
        if (QGuiApplication::clipboard()->text() != expected)
            fail(QStringLiteral("the clipboard holds \"%1\", the hex box \"%2\"")
                     .arg(printable(QGuiApplication::clipboard()->text()),
                          printable(w_.txtHexValue->text())));
        if (QApplication::focusWidget() != w_.txtHexValue ||
            w_.txtHexValue->selectedText() != w_.txtHexValue->text())
            fail(QStringLiteral("after the copy the focus is on %1 (active window %2), the "
                                "selection \"%3\"")
                     .arg(QApplication::focusWidget() ? nameOf(QApplication::focusWidget())
                                                      : QStringLiteral("nothing"),
                          QApplication::activeWindow() ? nameOf(QApplication::activeWindow())
                                                       : QStringLiteral("none"),
                          printable(w_.txtHexValue->selectedText())));
    }

    // Any of the keys a user might press, at whatever has the focus.
    void randomKey()
    {
        static constexpr std::array<Qt::Key, 12> keys = {
            Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return,
            Qt::Key_Left, Qt::Key_Right,   Qt::Key_Up,    Qt::Key_Down,
            Qt::Key_Home, Qt::Key_A,       Qt::Key_F2,    Qt::Key_Delete};
        QWidget* target = focusTarget();
        const Qt::Key key = keys[static_cast<std::size_t>(below(int(keys.size())))];
        note(QStringLiteral("key %1 on %2").arg(QKeySequence(key).toString(), nameOf(target)));
        previewEnded_ = false;
        if (target == w_.txtHexValue) {
            typing_ = true;
            hexKey(key, key == Qt::Key_Return ? QStringLiteral("\r")
                        : key == Qt::Key_A    ? QStringLiteral("a")
                                              : QString());
        } else {
            QTest::keyClick(target, key);
        }
    }

    // Alt with the access keys of the buttons and labels (not the menus').
    void accessKey()
    {
        static constexpr std::array<Qt::Key, 7> swedish = {
            Qt::Key_R, Qt::Key_G, Qt::Key_B, Qt::Key_H, Qt::Key_W, Qt::Key_M, Qt::Key_L};
        static constexpr std::array<Qt::Key, 6> english = {Qt::Key_R, Qt::Key_G, Qt::Key_B,
                                                           Qt::Key_W, Qt::Key_D, Qt::Key_L};
        const Qt::Key key = english_ ? english[static_cast<std::size_t>(below(6))]
                                     : swedish[static_cast<std::size_t>(below(7))];
        QWidget* target = focusTarget();
        note(QStringLiteral("Alt+%1 on %2").arg(QKeySequence(key).toString(), nameOf(target)));
        typing_ = target == w_.txtHexValue;
        if (typing_)
            hexKey(key, QString(), Qt::AltModifier);
        else
            QTest::keyClick(target, key, Qt::AltModifier);
        // A button's access key shows the button pressed and clicks it from a timer a moment
        // later; wait for that click, or it lands in the middle of a later action.
        const auto anyDown = [this] {
            return w_.btnWebSafe->isDown() || w_.btnDarker->isDown() || w_.btnLighter->isDown() ||
                   w_.btnColorPicker->isDown();
        };
        if (anyDown() && !QTest::qWaitFor([&] { return !anyDown(); }, 5000))
            fail(QStringLiteral("a button stayed down after its access key"));
    }

    void processEvents()
    {
        note(QStringLiteral("process events"));
        if (chance(30))
            w_.client()->update();
        settle();
    }

    void colourDialog()
    {
        note(QStringLiteral("colour dialog"));
        const Rgb old = position();
        const int before = w_.refreshCount();
        dialogChoice_.reset();
        dialogShown_ = false;
        // Space repaints the pressed button at once (and the window's paint handler refreshes);
        // a click from code gives the exact count.
        const bool byKey = chance(50);
        if (byKey)
            QTest::keyClick(w_.btnColorPicker, Qt::Key_Space);
        else
            w_.btnColorPicker->click();
        if (!dialogShown_)
            fail(QStringLiteral("the colour dialog was not shown"));
        expectColour(dialogChoice_ ? *dialogChoice_ : old, QStringLiteral("colour dialog"));
        if (!byKey)
            expectRefreshes(before, 1, QStringLiteral("colour dialog"));
        else if (w_.refreshCount() == before)
            fail(QStringLiteral("no refresh after the colour dialog"));
    }

    void preview()
    {
        note(QStringLiteral("F12"));
        const Rgb old = position();
        previewEnded_ = false;
        QTest::keyClick(focusTarget(), Qt::Key_F12);
        checkPreview(old);
    }

    void about()
    {
        note(QStringLiteral("about"));
        const auto shown = messageCaptions_.size();
        tags_.fill(0); // the about box ends every drag
        if (chance(50))
            w_.mnuMainHelpAbout->trigger();
        else
            QTest::keyClick(focusTarget(), Qt::Key_F1);
        const QString expected = english_ ? QStringLiteral("About Orvo-Tintwell 1.20")
                                          : QStringLiteral("Om Tintwell 1.20");
        if (messageCaptions_.size() != shown + 1 || messageCaptions_.back() != expected)
            fail(QStringLiteral("the about box was not shown as \"%1\"").arg(expected));
    }

    void quitAndShowAgain()
    {
        note(QStringLiteral("quit, then show again"));
        const Rgb old = position();
        if (chance(50))
            w_.mnuMainFileQuitClick();
        else
            QTest::keyClick(focusTarget(), Qt::Key_Q, Qt::ControlModifier);
        if (w_.isVisible())
            fail(QStringLiteral("Quit left the window open"));
        w_.show();
        reactivate();
        // Deactivation ends every drag.
        tags_.fill(0);
        expectColour(old, QStringLiteral("quit"));
    }

    // Ends the modal windows the actions open; any other modal window is a failure.
    void handleModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        modalShown_ = true;
        if (modal == w_.colorDialog()) {
            dialogShown_ = true;
            tags_.fill(0);
            if (chance(60)) {
                const QColor chosen(below(256), below(256), below(256));
                w_.colorDialog()->setCurrentColor(chosen);
                dialogChoice_ = Rgb{chosen.red(), chosen.green(), chosen.blue()};
                w_.colorDialog()->accept();
            } else {
                w_.colorDialog()->reject();
            }
        } else if (modal == frmTest) {
            previewEnded_ = true;
            tags_.fill(0);
            if (chance(50))
                QTest::keyClick(frmTest, chance(50) ? Qt::Key_Escape : Qt::Key_X);
            else
                QTest::mouseClick(frmTest, chance(50) ? Qt::LeftButton : Qt::RightButton);
        } else {
            modalFailure_ = QStringLiteral("an unexpected modal window appeared: %1 \"%2\"")
                                .arg(QString::fromLatin1(modal->metaObject()->className()),
                                     modal->windowTitle());
            modal->close();
        }
    }

    static QString printable(const QString& s)
    {
        QString out;
        for (const QChar c : s) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                out += c;
            else
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        }
        return out;
    }

    TfrmMain& w_;
    QRandomGenerator rng_;
    bool english_;
    std::array<QString, 3> words_;
    std::array<QScrollBar*, 3> bars_{};
    std::array<ImageView*, 5> pickables_{};
    std::array<int, 5> tags_{};
    std::array<std::array<QImage, 2>, 2> spectra_;
    Qt::MouseButtons held_;
    bool hexEdited_ = false;
    // Set by the actions that type into the hex box: they track its edits key by key.
    bool typing_ = false;
    qint64 done_ = 0;
    std::deque<QString> history_;
    QStringList messageCaptions_;
    QTimer modalWatch_;
    StrayMouseWatch stray_;
    QString modalFailure_;
    std::optional<Rgb> dialogChoice_;
    bool dialogShown_ = false;
    bool previewEnded_ = false;
    bool modalShown_ = false;
};

int run(char** argv, const Options& options)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Font fallback notes of the offscreen platform would drown the report.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false\nqt.text.font.db=false");
    int qtArgc = 1;
    Application app(qtArgc, argv);
    Application::setQuitOnLastWindowClosed(false);
    platform::setCommandLineArguments(
        {options.english ? QStringLiteral("/ENGLISH") : QStringLiteral("/SWEDISH")});
    platform::setStartupLocale(platform::LocaleEnglishUS);
    platform::setApplicationTitle(QStringLiteral("Tintwell 1.20"));

    auto main = std::make_unique<TfrmMain>();
    frmMain = main.get();
    auto test = std::make_unique<TfrmTest>();
    frmTest = test.get();
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main.get())) {
        std::fprintf(stderr, "soak_main: the main window did not become active\n");
        return 1;
    }

    int status = 0;
    {
        Soak soak(*main, options);
        try {
            soak.checkInvariants();
            if (options.memory) {
                soak.memoryRun(1000, 10000); // warm-up: caches, fonts, allocator pools
                const long start = residentKiB();
                const long end = soak.memoryRun(10000, 100000);
                std::printf("memory: VmRSS %ld KiB after the warm-up, %ld KiB after 10000 F8 "
                            "toggles and 100000 refreshes (%+ld KiB)\n",
                            start, end, end - start);
                if (start < 0 || end - start > 1024) {
                    std::fprintf(stderr, "soak_main: memory grew by more than 1 MiB\n");
                    status = 1;
                }
            } else if (options.script) {
                soak.script();
                std::printf("script: %lld actions and Quit, no invariant broken\n",
                            static_cast<long long>(soak.actionsDone()));
            } else {
                const long rssBefore = residentKiB();
                QElapsedTimer clock;
                clock.start();
                for (qint64 i = 0; i < options.actions; ++i) {
                    soak.step();
                    if (options.progressEvery > 0 && (i + 1) % options.progressEvery == 0)
                        std::printf("  %lld actions, VmRSS %ld KiB\n",
                                    static_cast<long long>(i + 1), residentKiB());
                }
                const double seconds = std::max<double>(clock.nsecsElapsed() / 1e9, 1e-9);
                std::printf("soak: %lld actions from seed %u, no invariant broken; %.0f actions/s "
                            "(%.1f s); VmRSS %ld KiB before, %ld KiB after\n",
                            static_cast<long long>(soak.actionsDone()), options.seed,
                            double(soak.actionsDone()) / seconds, seconds, rssBefore,
                            residentKiB());
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "soak_main: seed %u: %s\nlast actions:\n", options.seed, e.what());
            for (const QString& line : soak.history())
                std::fprintf(stderr, "  %s\n", qUtf8Printable(line));
            status = 1;
        }
    }
    frmTest = nullptr;
    test.reset();
    frmMain = nullptr;
    main.reset();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    return run(argv, options);
}
