// The tail of every benchmark program's main, once its application object exists and its
// result has been checked: Google Benchmark's own argument handling and run.
#pragma once

#include <benchmark/benchmark.h>

[[nodiscard]] inline int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
