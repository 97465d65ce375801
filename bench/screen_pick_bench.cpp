// From F9 to the screen picker's overlay painted in full, against its floor: the same capture
// of every screen plus a bare frameless full-screen window painted with it. Both run side by
// side in one process on a real X server (bench/screen_pick.sh starts an Xvfb for it).
// Goal: the overlay within 1.5x the floor.
#include "Main.h"
#include "OverlayColorPicker.h"
#include "ScreenPickerOverlay.h"
#include "ScreenPicking.h"

#include "WindowTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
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

void BM_CaptureAndBareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<BareWindow>> windows;
        for (QScreen* screen : QGuiApplication::screens()) {
            QPixmap picture = screen->grabWindow(0);
            windows.push_back(std::make_unique<BareWindow>(screen, std::move(picture)));
            windows.back()->show();
        }
        const bool painted = waitFor([&] {
            for (const auto& window : windows) {
                if (!window->painted)
                    return false;
            }
            return true;
        });
        state.PauseTiming();
        if (!painted)
            state.SkipWithError("the bare window was never painted");
        windows.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!painted)
            break;
    }
}
BENCHMARK(BM_CaptureAndBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_F9ToOverlayPainted(benchmark::State& state)
{
    auto window = showWindow(English);
    if (!window) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    // The first pick makes the picker; time the picks after it, as a user's second F9.
    window->mnuMainFilePickClick();
    auto* picker = qobject_cast<OverlayColorPicker*>(window->screenPick()->picker());
    if (!picker) {
        state.SkipWithError("not the X11 overlay picker");
        return;
    }
    const auto cancel = [&] {
        for (ScreenPickerOverlay* overlay : picker->overlays())
            QTest::keyClick(overlay, Qt::Key_Escape);
        waitFor([&] { return !window->screenPick()->busy(); });
        QCoreApplication::processEvents();
    };
    waitFor([&] { return !picker->overlays().empty(); });
    cancel();
    for (auto _ : state) {
        bool shown = false;
        const auto connection =
            QObject::connect(picker, &OverlayColorPicker::shown, [&shown] { shown = true; });
        window->activateWindow();
        QTest::keyClick(window.get(), Qt::Key_F9);
        const bool painted = waitFor([&] { return shown; });
        state.PauseTiming();
        QObject::disconnect(connection);
        if (!painted)
            state.SkipWithError("the overlay was never painted");
        cancel();
        state.ResumeTiming();
        if (!painted)
            break;
    }
}
BENCHMARK(BM_F9ToOverlayPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != u"xcb") {
        std::fprintf(stderr, "screen_pick_bench: needs an X server (bench/screen_pick.sh)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
