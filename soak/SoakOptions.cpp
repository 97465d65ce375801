/*
 * Turns the soak program's arguments into a SoakOptions by walking argv from left to right. Each
 * flag either sets a boolean or, through a local lambda, takes the next argument as a bounded
 * whole number. An unknown word, a missing value or a number out of range ends the process through
 * usageError with status 2, and --help prints the usage and exits 0. A flag given twice keeps its
 * last value, so "--seed 3 --seed 5" leaves seed 5.
 */
#include "SoakOptions.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

// Never returns: it prints one line to stderr and exits with status 2, so callers need no error
// path.
[[noreturn]] void usageError(const QString& line)
{
    std::fprintf(stderr, "soak_main: %s (see --help)\n", qUtf8Printable(line));
    std::exit(2);
}

} // namespace

SoakOptions parseSoakOptions(int argc, char** argv)
{
    SoakOptions options;
    // Moves i onto the value it reads, so the loop's ++i then lands on the next flag: "--seed 7"
    // read at i = 1 leaves i = 2. The flag fails when it is last, when toLongLong rejects its
    // value ("12x" leaves ok false), or when the value lies outside [lo, hi].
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
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // --actions and --progress are capped at 2^40. --seed is capped at 0xFFFFFFFF, so its
        // narrowing to quint32 drops nothing.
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
    // A field that no flag set keeps its default, for example 100000 actions and seed 1.
    return options;
}
