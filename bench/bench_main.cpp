// The main window's refresh: one RefreshDisplay through the real window, and one scroll-bar step
// with the repaint it causes. Runs offscreen; needs a QApplication, created before the runs.
#include "Main.h"
#include "MainLayout.h"
#include "PaintBox.h"

#include "RunBenchmarks.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace WindowTestSupport;

namespace {

void BM_RefreshDisplay(benchmark::State& state)
{
    auto window = makeWindow(English);
    window->sbG->setValue(100);
    for (auto _ : state) {
        window->RefreshDisplay();
        benchmark::DoNotOptimize(window->pbR->image().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshDisplay);

// A thumb drag: every step changes the red channel, refreshes and repaints the window.
void BM_ScrollBarStepWithRepaint(benchmark::State& state)
{
    auto window = makeWindow(English);
    window->show();
    QCoreApplication::processEvents();
    int value = 0;
    for (auto _ : state) {
        value = (value + 1) % 256;
        window->sbR->setValue(value);
        window->repaint();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScrollBarStepWithRepaint);

// The check before timing: a step really changes what the bars show.
bool refreshWorks()
{
    auto window = makeWindow(English);
    window->sbG->setValue(128);
    const int last = MainLayout::pbR.width() - 1;
    return window->pbR->image().pixel(0, 0) == qRgb(0, 128, 0) &&
           window->pbR->image().pixel(last, 0) == qRgb(255, 128, 0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!refreshWorks()) {
        std::fprintf(stderr, "bench_main: the refresh draws the wrong bars\n");
        return 1;
    }
    return runBenchmarks(argc, argv);
}
