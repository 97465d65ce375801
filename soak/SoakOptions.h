#pragma once
// The soak program's command line.
#include <QtGlobal>

struct SoakOptions
{
    qint64 actions = 100000;
    quint32 seed = 1;
    bool memory = false;
    bool script = false;
    bool english = false;
    qint64 progressEvery = 0;
};

// Prints the usage and exits 0 for --help; prints one line and exits 2 for a bad command line.
[[nodiscard]] SoakOptions parseSoakOptions(int argc, char** argv);
