// The gradient and spectrum images at the sizes the main window uses, each against a floor:
// making an image of the same size and format and filling it with one colour. After the run the
// time of each routine is printed as a multiple of its floor.
#include "FormToolz.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr TColor Red = 0x0000FF;

void BM_Floor(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    for (auto _ : state) {
        QImage image(w, h, QImage::Format_BGR888);
        image.fill(QColor(255, 0, 0));
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Gradient(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const bool webSafe = state.range(2) != 0;
    for (auto _ : state) {
        QImage image = FormToolz::CreateGradientBitmap(w, h, clBlack, Red, false, webSafe);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Spectrum(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const bool vertical = state.range(2) != 0;
    for (auto _ : state) {
        std::optional<QImage> image = FormToolz::CreateSpectrumBitmap(w, h, vertical, false);
        benchmark::DoNotOptimize(image->constBits());
    }
}

// Each routine runs right after its floor, so a change of load on a shared machine touches
// both alike; the smallest of several repetitions is kept, since load only ever adds time.
void setUp(benchmark::internal::Benchmark* b)
{
    b->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_Floor)->Args({279, 24})->Apply(setUp);
BENCHMARK(BM_Gradient)->Args({279, 24, 0})->Args({279, 24, 1})->Apply(setUp);
BENCHMARK(BM_Floor)->Args({276, 32})->Apply(setUp);
BENCHMARK(BM_Spectrum)->Args({276, 32, 0})->Apply(setUp);
BENCHMARK(BM_Floor)->Args({32, 383})->Apply(setUp);
BENCHMARK(BM_Spectrum)->Args({32, 383, 1})->Apply(setUp);

struct Pixel
{
    int r, g, b;
};

Pixel pixelAt(const QImage& image, int x, int y)
{
    const uchar* p = image.constScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

bool expect(const char* what, const QImage& image, int x, int y, Pixel want)
{
    if (image.isNull() || image.format() != QImage::Format_BGR888 || x >= image.width() ||
        y >= image.height()) {
        std::fprintf(stderr, "bench_images: %s: no usable image\n", what);
        return false;
    }
    const Pixel got = pixelAt(image, x, y);
    if (got.r == want.r && got.g == want.g && got.b == want.b)
        return true;
    std::fprintf(stderr, "bench_images: %s: pixel (%d, %d) is %d, %d, %d, expected %d, %d, %d\n",
                 what, x, y, got.r, got.g, got.b, want.r, want.g, want.b);
    return false;
}

// Known pixels of each image timed, so a fast but wrong routine is never measured.
bool outputIsRight()
{
    const QImage plain = FormToolz::CreateGradientBitmap(279, 24, clBlack, Red, false, false);
    const QImage webSafe = FormToolz::CreateGradientBitmap(279, 24, clBlack, Red, false, true);
    const QImage horizontal =
        FormToolz::CreateSpectrumBitmap(276, 32, false, false).value_or(QImage());
    const QImage vertical =
        FormToolz::CreateSpectrumBitmap(32, 383, true, false).value_or(QImage());
    return expect("gradient", plain, 139, 23, {128, 0, 0}) &&
           expect("gradient", plain, 278, 0, {255, 0, 0}) &&
           expect("web-safe gradient", webSafe, 26, 5, {0, 0, 0}) &&
           expect("web-safe gradient", webSafe, 27, 5, {51, 0, 0}) &&
           expect("web-safe gradient", webSafe, 250, 5, {255, 0, 0}) &&
           expect("horizontal spectrum", horizontal, 23, 31, {255, 130, 0}) &&
           expect("horizontal spectrum", horizontal, 252, 0, {255, 0, 130}) &&
           expect("vertical spectrum", vertical, 31, 31, {255, 128, 0}) &&
           expect("vertical spectrum", vertical, 0, 349, {255, 0, 126});
}

// Keeps the console output and remembers each benchmark's smallest CPU time per iteration: on a
// shared machine that is steadier than the wall clock.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                times[run.run_name.function_name + '/' + run.run_name.args] =
                    run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    if (!outputIsRight())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter(isatty(fileno(stdout)) ? RecordingReporter::OO_ColorTabular
                                                      : RecordingReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    struct Goal
    {
        const char* label;
        const char* routine;
        const char* floor;
        double limit;
    };
    const Goal goals[] = {
        {"gradient 279x24", "BM_Gradient/279/24/0", "BM_Floor/279/24", 3.0},
        {"gradient 279x24 web-safe", "BM_Gradient/279/24/1", "BM_Floor/279/24", 3.0},
        {"spectrum 276x32 horizontal", "BM_Spectrum/276/32/0", "BM_Floor/276/32", 4.0},
        {"spectrum 32x383 vertical", "BM_Spectrum/32/383/1", "BM_Floor/32/383", 4.0},
    };
    std::printf("\n%-28s %10s %8s\n", "routine / floor", "ratio", "goal");
    for (const Goal& goal : goals) {
        const auto routine = reporter.times.find(goal.routine);
        const auto floor = reporter.times.find(goal.floor);
        if (routine == reporter.times.end() || floor == reporter.times.end() || floor->second <= 0)
            continue; // filtered out of this run
        const double ratio = routine->second / floor->second;
        std::printf("%-28s %9.2fx %7.1fx %s\n", goal.label, ratio, goal.limit,
                    ratio <= goal.limit ? "met" : "MISSED");
    }
    return 0;
}
