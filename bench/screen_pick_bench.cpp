// From F9 to the screen picker's overlays painted in full, against its floor: a plain Qt program
// that grabs each screen with QScreen::grabWindow and paints it in one bare frameless
// full-screen window per monitor. Both run in one process on a real X server
// (bench/screen_pick.sh starts an Xvfb for it), interleaved, so that a busy machine slows both
// alike. Reported: the median of each (ms) and their ratio. Goal: the overlay within 1.5x the
// floor.
//
// With --peak=floor or --peak=pick it does one of them once instead, in a fresh process, and
// prints the process's peak memory (VmHWM, KiB) once every window is painted: the pick (main
// window, F9, the overlays) must stay within the floor's peak + 50 MiB.
#include "Main.h"
#include "ScreenPicking.h"
#include "x11/OverlayColorPicker.h"
#include "x11/ScreenPickerOverlay.h"

#include "RunBenchmarks.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace WindowTestSupport;

namespace {

// The floor: a window showing a picture and nothing else.
class BareWindow : public QWidget
{
public:
    BareWindow(QScreen* screen, QPixmap picture)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint),
          picture_(std::move(picture))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(QPointF(0, 0), picture_);
        painted = true;
    }

private:
    QPixmap picture_;
};

template <typename Condition> bool waitFor(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Capture and a bare window, until it is painted; -1 when it never is.
double floorMs()
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<BareWindow>> windows;
    for (QScreen* screen : QGuiApplication::screens()) {
        windows.push_back(std::make_unique<BareWindow>(screen, screen->grabWindow(0)));
        windows.back()->show();
    }
    const bool painted = waitFor([&] {
        return std::all_of(windows.begin(), windows.end(),
                           [](const auto& window) { return window->painted; });
    });
    const double ms = timer.nsecsElapsed() / 1e6;
    windows.clear();
    QCoreApplication::processEvents();
    return painted ? ms : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_F9ToOverlayPainted(benchmark::State& state)
{
    auto window = showWindow(English);
    if (!window) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    // The first pick makes the picker; the timed ones are the picks after it.
    window->mnuMainFilePickClick();
    auto* picker = qobject_cast<OverlayColorPicker*>(window->screenPick()->picker());
    if (!picker) {
        state.SkipWithError("not the X11 overlay picker");
        return;
    }
    // Ends the pick and gives the main window the keyboard back, ready for the next F9.
    const auto cancel = [&] {
        for (ScreenPickerOverlay* overlay : picker->overlays())
            QTest::keyClick(overlay, Qt::Key_Escape);
        waitFor([&] { return !window->screenPick()->busy(); });
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    };
    waitFor([&] { return !picker->overlays().empty(); });
    if (!cancel()) {
        state.SkipWithError("the main window did not get the keyboard back");
        return;
    }

    // The main window active again and every event of the last measurement handled.
    const auto settle = [&] {
        window->activateWindow();
        const bool active = QTest::qWaitForWindowActive(window.get());
        QCoreApplication::processEvents();
        return active;
    };
    // F9 until the overlay is painted, then Esc; -1 when it is never painted.
    const auto overlayMs = [&]() -> double {
        bool shown = false;
        const auto connection =
            QObject::connect(picker, &OverlayColorPicker::shown, [&shown] { shown = true; });
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(window.get(), Qt::Key_F9);
        const bool painted = waitFor([&] { return shown; });
        const double ms = timer.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);
        cancel();
        return painted ? ms : -1;
    };

    std::vector<double> overlay;
    std::vector<double> floor;
    bool overlayFirst = true;
    for (auto _ : state) {
        double overlayTime = -1;
        double floorTime = -1;
        // Each goes first every other time, so neither always follows the other's clean-up.
        for (int turn = 0; turn < 2; ++turn) {
            if (!settle())
                break;
            if ((turn == 0) == overlayFirst)
                overlayTime = overlayMs();
            else
                floorTime = floorMs();
        }
        overlayFirst = !overlayFirst;
        if (overlayTime < 0 || floorTime < 0) {
            state.SkipWithError(overlayTime < 0 ? "the overlay was never painted"
                                                : "the bare window was never painted");
            break;
        }
        state.SetIterationTime(overlayTime / 1000);
        overlay.push_back(overlayTime);
        floor.push_back(floorTime);
    }
    state.counters["overlay_median_ms"] = median(overlay);
    state.counters["floor_median_ms"] = median(floor);
    state.counters["ratio"] = median(floor) > 0 ? median(overlay) / median(floor) : 0;
}
BENCHMARK(BM_F9ToOverlayPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(25);

// The process's peak resident memory so far, in KiB; -1 when unknown.
long peakKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// One floor or one pick in this process; prints "peak_kib N".
int peakRun(const char* what)
{
    bool painted = false;
    std::vector<std::unique_ptr<BareWindow>> windows;
    std::unique_ptr<TfrmMain> window;
    if (std::strcmp(what, "floor") == 0) {
        for (QScreen* screen : QGuiApplication::screens()) {
            windows.push_back(std::make_unique<BareWindow>(screen, screen->grabWindow(0)));
            windows.back()->show();
        }
        painted = waitFor([&] {
            return std::all_of(windows.begin(), windows.end(),
                               [](const auto& bare) { return bare->painted; });
        });
    } else if (std::strcmp(what, "pick") == 0) {
        window = showWindow(English);
        if (!window)
            return 1;
        window->mnuMainFilePickClick();
        auto* picker = qobject_cast<OverlayColorPicker*>(window->screenPick()->picker());
        if (!picker)
            return 1;
        bool shown = false;
        QObject::connect(picker, &OverlayColorPicker::shown, [&shown] { shown = true; });
        painted = waitFor([&] { return shown; });
    } else {
        std::fprintf(stderr, "screen_pick_bench: --peak=floor or --peak=pick\n");
        return 1;
    }
    if (!painted) {
        std::fprintf(stderr, "screen_pick_bench: never painted\n");
        return 1;
    }
    std::printf("peak_kib %ld\n", peakKib());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != u"xcb") {
        std::fprintf(stderr, "screen_pick_bench: needs an X server (bench/screen_pick.sh)\n");
        return 1;
    }
    if (argc == 2 && std::strncmp(argv[1], "--peak=", 7) == 0)
        return peakRun(argv[1] + 7);
    return runBenchmarks(argc, argv);
}
