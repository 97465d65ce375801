// Writing and reading colour codes, each format on its own. Before anything is timed, every one
// of the 16,777,216 colours is written in every format and read back: the exact formats must
// give the colour itself, the others a colour within the few steps that whole-number degrees
// and percentages allow (the largest difference found is printed). `--check-only` stops there.
#include "ColorFormat.h"
#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using ColorFormat::Format;
using ColorFormat::Rgb;

Rgb colourAt(std::uint32_t bits)
{
    return {std::uint8_t(bits >> 16), std::uint8_t(bits >> 8), std::uint8_t(bits)};
}

// Every colour in every format: false, with the first failure printed, when one does not read
// back as it must.
bool checkEveryColour()
{
    bool good = true;
    for (const Format format : ColorFormat::Formats) {
        int worst = 0;
        std::uint32_t worstAt = 0;
        for (std::uint32_t bits = 0; bits < 0x1000000; ++bits) {
            const Rgb colour = colourAt(bits);
            const QString text = ColorFormat::write(format, colour);
            const ColorFormat::ReadResult back = ColorFormat::read(text);
            if (!back.colour) {
                std::printf("%s: \"%s\" is not read\n", qPrintable(ColorFormat::nameOf(format)),
                            qPrintable(text));
                return false;
            }
            const int off = std::max({std::abs(back.colour->red - colour.red),
                                      std::abs(back.colour->green - colour.green),
                                      std::abs(back.colour->blue - colour.blue)});
            if (off > worst) {
                worst = off;
                worstAt = bits;
            }
        }
        const bool within = worst <= ColorFormat::roundTripSteps(format);
        good = good && within;
        std::printf("round trip %-8s all colours, largest difference %d step%s (at #%06X)%s\n",
                    qPrintable(ColorFormat::nameOf(format)), worst, worst == 1 ? "" : "s",
                    unsigned(worstAt), within ? "" : ": TOO LARGE");
    }
    std::fflush(stdout);
    return good;
}

// A spread of colours, so that no branch of the arithmetic is favoured.
std::vector<Rgb> sampleColours()
{
    std::vector<Rgb> colours;
    for (std::uint32_t i = 0; i < 4096; ++i)
        colours.push_back(colourAt((i * 2654435761u) & 0xFFFFFF));
    return colours;
}

void BM_Write(benchmark::State& state)
{
    const auto format = static_cast<Format>(state.range(0));
    const std::vector<Rgb> colours = sampleColours();
    std::size_t i = 0;
    for (auto _ : state) {
        QString text = ColorFormat::write(format, colours[i++ % colours.size()]);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetLabel(qPrintable(ColorFormat::nameOf(format)));
}

void BM_Read(benchmark::State& state)
{
    const auto format = static_cast<Format>(state.range(0));
    std::vector<QString> texts;
    for (const Rgb colour : sampleColours())
        texts.push_back(ColorFormat::write(format, colour));
    std::size_t i = 0;
    for (auto _ : state) {
        const ColorFormat::ReadResult result = ColorFormat::read(texts[i++ % texts.size()]);
        benchmark::DoNotOptimize(result.colour);
    }
    state.SetLabel(qPrintable(ColorFormat::nameOf(format)));
}

// A CSS name is looked up after every number form has been ruled out.
void BM_ReadName(benchmark::State& state)
{
    const QString name = QStringLiteral("lightgoldenrodyellow");
    for (auto _ : state) {
        const ColorFormat::ReadResult result = ColorFormat::read(name);
        benchmark::DoNotOptimize(result.colour);
    }
}

void BM_Template(benchmark::State& state)
{
    const auto pattern =
        ColorFormat::Pattern::fromText(QStringLiteral("{h} {s} {l} {rf},{gf},{bf}"), nullptr);
    const std::vector<Rgb> colours = sampleColours();
    std::size_t i = 0;
    for (auto _ : state) {
        QString text = pattern->write(colours[i++ % colours.size()]);
        benchmark::DoNotOptimize(text.constData());
    }
}

void everyFormat(benchmark::internal::Benchmark* b)
{
    for (const Format format : ColorFormat::Formats)
        b->Arg(static_cast<int>(format));
}

BENCHMARK(BM_Write)->Apply(everyFormat);
BENCHMARK(BM_Read)->Apply(everyFormat);
BENCHMARK(BM_ReadName);
BENCHMARK(BM_Template);

} // namespace

int main(int argc, char** argv)
{
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-only") == 0) {
            checkOnly = true;
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    }
    if (!checkEveryColour())
        return 1;
    if (checkOnly)
        return 0;
    return runBenchmarks(argc, argv);
}
