// A long random session against the real main window, offscreen: scroll-bar moves, picks and
// drags on the five pickable controls, every key and button command, text typed and pasted into
// the hex box. After every action each view is checked against the colour state (the three
// scroll-bar positions), and the drag marks against a model of the press/move/release rules.
//
// --memory measures the resident size around 10,000 F8 toggles and 100,000 refreshes instead;
// --script runs a short fixed session ending with Quit, for the leak check under Valgrind.
#include "Application.h"
#include "Main.h"
#include "SoakActions.h"
#include "SoakOptions.h"
#include "StartupLocale.h"
#include "Test.h"
#include "WindowModel.h"
#include "WindowTestSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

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

// Returns the exit status; a broken invariant is reported with the last actions.
int soak(WindowModel& model, const SoakOptions& options)
{
    SoakActions actions(model, options.seed);
    try {
        model.checkInvariants();
        if (options.memory) {
            actions.memoryRun(1000, 10000); // warm-up: caches, fonts, allocator pools
            const long start = residentKiB();
            actions.memoryRun(10000, 100000);
            const long end = residentKiB();
            std::printf("memory: VmRSS %ld KiB after the warm-up, %ld KiB after 10000 F8 "
                        "toggles and 100000 refreshes (%+ld KiB)\n",
                        start, end, end - start);
            if (start < 0 || end - start > 1024) {
                std::fprintf(stderr, "soak_main: memory grew by more than 1 MiB\n");
                return 1;
            }
        } else if (options.script) {
            actions.script();
            std::printf("script: %lld actions and Quit, no invariant broken\n",
                        static_cast<long long>(model.actionsDone));
        } else {
            const long rssBefore = residentKiB();
            QElapsedTimer clock;
            clock.start();
            for (qint64 i = 0; i < options.actions; ++i) {
                actions.step();
                if (options.progressEvery > 0 && (i + 1) % options.progressEvery == 0)
                    std::printf("  %lld actions, VmRSS %ld KiB\n", static_cast<long long>(i + 1),
                                residentKiB());
            }
            const double seconds = std::max<double>(clock.nsecsElapsed() / 1e9, 1e-9);
            std::printf("soak: %lld actions from seed %u, no invariant broken; %.0f actions/s "
                        "(%.1f s); VmRSS %ld KiB before, %ld KiB after\n",
                        static_cast<long long>(model.actionsDone), options.seed,
                        double(model.actionsDone) / seconds, seconds, rssBefore, residentKiB());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_main: seed %u: %s\nlast actions:\n", options.seed, e.what());
        for (const QString& line : model.history())
            std::fprintf(stderr, "  %s\n", qUtf8Printable(line));
        return 1;
    }
    return 0;
}

int run(char** argv, const SoakOptions& options)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Font fallback notes of the offscreen platform would drown the report.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false\nqt.text.font.db=false");
    int qtArgc = 1;
    Application app(qtArgc, argv);
    Application::setQuitOnLastWindowClosed(false);
    platform::setStartupLocale(platform::LocaleEnglishUS);

    auto main = WindowTestSupport::showWindow(options.english ? WindowTestSupport::English
                                                              : WindowTestSupport::Swedish);
    if (!main) {
        std::fprintf(stderr, "soak_main: the main window did not become active\n");
        return 1;
    }
    frmMain = main.get();
    auto test = std::make_unique<TfrmTest>();
    frmTest = test.get();

    int status = 0;
    {
        WindowModel model(*main, options.english);
        status = soak(model, options);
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
    const SoakOptions options = parseSoakOptions(argc, argv);
    return run(argv, options);
}
