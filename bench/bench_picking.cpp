// A drag over a pickable control through the real event path: every pointer move enters the
// window as the platform delivers it, reaches the control through Qt's implicit grab, picks,
// refreshes the display and repaints what changed before the next move. Goal: at least 2000
// picks a second (under 0.5 ms each). Runs offscreen; the QApplication is created in main.
//
// Beside them, in the same run, one pointer move and one arrow-key step over the screen picker's
// overlay with the repaint of its loupe: each must cost no more than one pick in the window.
#include "ClientArea.h"
#include "ImageControl.h"
#include "Loupe.h"
#include "Main.h"
#include "MainLayout.h"
#include "PaintBox.h"
#include "x11/ScreenPickerOverlay.h"

#include "RunBenchmarks.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace WindowTestSupport;

namespace {

// Shown and exposed (not waited on for activation), with green 100 and blue 200.
std::unique_ptr<TfrmMain> showExposedWindow()
{
    auto window = makeWindow(English);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    window->sbG->setValue(100);
    window->sbB->setValue(200);
    QCoreApplication::processEvents();
    return window;
}

// Counts the calls of the window's paint handler, so the report shows how many repaints of the
// client area a pick causes besides the repaints of the controls.
std::shared_ptr<int> countPaints(TfrmMain& window)
{
    auto paints = std::make_shared<int>(0);
    auto* client = qobject_cast<ClientArea*>(window.client());
    if (client) {
        client->setPaintHandler([&window, paints](QPainter& canvas) {
            ++*paints;
            window.FormPaint(canvas);
        });
    }
    return paints;
}

// Drags along the control's gradient, one pixel per move, back and forth.
void drag(benchmark::State& state, TfrmMain& window, ImageView* control)
{
    QWindow* handle = window.windowHandle();
    const bool across = control->width() > control->height();
    const int extent = across ? control->width() : control->height();
    const auto pointAt = [&](int i) {
        return across ? QPoint(i, control->height() / 2) : QPoint(control->width() / 2, i);
    };
    const auto paints = countPaints(window);
    // Every control of the window: the repaints each pick causes.
    const PaintCounter controlPaints(&window, PaintCounter::ChildrenOnly);
    QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(control, pointAt(0)));
    const int refreshesBefore = window.refreshCount();
    int i = 0;
    int step = 1;
    for (auto _ : state) {
        if (i + step < 0 || i + step >= extent)
            step = -step;
        i += step;
        // Delivers the move and then processes the events it causes, the repaint included.
        QTest::mouseMove(handle, inWindow(control, pointAt(i)));
    }
    const auto picks = double(state.iterations());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(control, pointAt(i)));
    state.SetItemsProcessed(state.iterations());
    state.counters["refreshes_per_pick"] = (window.refreshCount() - refreshesBefore) / picks;
    state.counters["client_repaints_per_pick"] = *paints / picks;
    state.counters["paint_events_per_pick"] = controlPaints.count / picks;
}

void BM_DragOverRedBar(benchmark::State& state)
{
    auto window = showExposedWindow();
    if (!window) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    drag(state, *window, window->pbR);
}
BENCHMARK(BM_DragOverRedBar)->Unit(benchmark::kMicrosecond);

void BM_DragOverVerticalSpectrum(benchmark::State& state)
{
    auto window = showExposedWindow();
    if (!window) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    drag(state, *window, window->ImageSpectrum2);
}
BENCHMARK(BM_DragOverVerticalSpectrum)->Unit(benchmark::kMicrosecond);

// A screen of known colours, as the overlay's capture.
QImage screenCapture(QScreen* screen)
{
    const QSize size = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    return image;
}

// Moves back and forth across the overlay, one pixel a move, each move followed by the repaint
// of the loupe's old and new places.
void BM_OverlayPointerMove(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ScreenPickerOverlay overlay(screen, screenCapture(screen));
    overlay.show();
    if (!QTest::qWaitForWindowExposed(&overlay)) {
        state.SkipWithError("the overlay was not exposed");
        return;
    }
    int paints = 0;
    QObject::connect(&overlay, &ScreenPickerOverlay::painted, [&paints] { ++paints; });
    QWindow* handle = overlay.windowHandle();
    const int extent = overlay.width();
    const int y = overlay.height() / 2;
    int x = extent / 4;
    int step = 1;
    QTest::mouseMove(handle, QPoint(x, y));
    paints = 0;
    for (auto _ : state) {
        if (x + step < 0 || x + step >= extent)
            step = -step;
        x += step;
        QTest::mouseMove(handle, QPoint(x, y));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["paints_per_move"] = paints / double(state.iterations());
}
BENCHMARK(BM_OverlayPointerMove)->Unit(benchmark::kMicrosecond);

// One arrow-key step on the overlay, back and forth, each followed by the repaint of the loupe's
// old and new places. Run with QT_SCALE_FACTOR=2 to time it at scale 2.
void BM_OverlayArrowKey(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ScreenPickerOverlay overlay(screen, screenCapture(screen));
    overlay.show();
    if (!QTest::qWaitForWindowExposed(&overlay)) {
        state.SkipWithError("the overlay was not exposed");
        return;
    }
    int paints = 0;
    QObject::connect(&overlay, &ScreenPickerOverlay::painted, [&paints] { ++paints; });
    overlay.setHotSpot(QPoint(overlay.width() / 4, overlay.height() / 2));
    QCoreApplication::processEvents();
    paints = 0;
    int steps = 0;
    for (auto _ : state) {
        QTest::keyClick(&overlay, steps++ % 64 < 32 ? Qt::Key_Right : Qt::Key_Left);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["paints_per_step"] = paints / double(state.iterations());
    state.counters["scale"] = overlay.devicePixelRatioF();
}
BENCHMARK(BM_OverlayArrowKey)->Unit(benchmark::kMicrosecond);

// The loupe's picture alone, at the screen's scale: what each step draws before the repaint.
void BM_LoupePicture(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage capture = screenCapture(screen);
    const qreal scale = screen->devicePixelRatio();
    int x = 100;
    for (auto _ : state) {
        x = x < 400 ? x + 1 : 100;
        benchmark::DoNotOptimize(Loupe::picture(capture, QPoint(x, 200), Loupe::DefaultZoom, scale,
                                                QStringLiteral("#123456")));
    }
    state.counters["scale"] = scale;
}
BENCHMARK(BM_LoupePicture)->Unit(benchmark::kMicrosecond);

// The check before timing: a move during a drag picks the colour under the pointer.
bool dragPicks()
{
    auto window = showExposedWindow();
    if (!window)
        return false;
    QWindow* handle = window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(window->pbR, QPoint(10, 5)));
    QTest::mouseMove(handle, inWindow(window->pbR, QPoint(MainLayout::pbR.width() - 1, 5)));
    const bool red = window->currentColor() == RGBColor(255, 100, 200);
    QTest::mouseMove(handle, inWindow(window->ImageSpectrum2, QPoint(10, 0)));
    const bool clamped = window->currentColor() == RGBColor(255, 100, 200);
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        inWindow(window->ImageSpectrum2, QPoint(10, 0)));
    QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(window->ImageSpectrum2, QPoint(10, 31)));
    const bool spectrum = window->currentColor() == RGBColor(255, 128, 0);
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        inWindow(window->ImageSpectrum2, QPoint(10, 31)));
    return red && clamped && spectrum;
}

// The check before timing the overlay: a move puts the hot spot on the pixel under the pointer.
bool overlayFollows()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage capture = screenCapture(screen);
    ScreenPickerOverlay overlay(screen, capture);
    overlay.show();
    if (!QTest::qWaitForWindowExposed(&overlay))
        return false;
    QTest::mouseMove(overlay.windowHandle(), QPoint(37, 21));
    const qreal scale = overlay.devicePixelRatioF();
    return overlay.hotSpot() == QPoint(qRound(37 * scale), qRound(21 * scale));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!overlayFollows()) {
        std::fprintf(stderr, "bench_picking: the overlay's hot spot does not follow the pointer\n");
        return 1;
    }
    if (!dragPicks()) {
        std::fprintf(stderr, "bench_picking: a drag does not pick the colour under the pointer\n");
        return 1;
    }
    return runBenchmarks(argc, argv);
}
