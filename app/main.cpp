// Start-up: our own options, the application object, the start-up locale, the message box, the
// application title and icon, the main window and then the hidden preview window, and the event
// loop until the main window closes.
#include "Main.h"
#include "Announcer.h"
#include "Application.h"
#include "ApplicationStyle.h"
#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "CommandLinePick.h"
#include "DisplayCheck.h"
#include "MessageBoxService.h"
#include "PickerRoute.h"
#include "ScreenPicking.h"
#include "Screenshot.h"
#include "StandardStreams.h"
#include "StartupLocale.h"
#include "StartupOptions.h"
#include "StartupWarmup.h"
#include "Test.h"
#include "Texts.h"
#include "Toolz.h"
#include "Translations.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdlib>
#include <exception>
#include <memory>

namespace {

using StandardStreams::printError;

// Arguments that look like options of ours but are none are ignored, with a warning, since they
// are most likely misspelt.
void warnAboutUnknownOptions(const StartupOptions& options)
{
    if (const QString warning = unknownOptionsWarning(options.unknownOptions); !warning.isEmpty())
        printError(warning);
}

// The offscreen platform of a screenshot run says of every window feature it lacks (size hints,
// raising, grabs) that it does not support it, and a session without a runtime directory is
// reported too; none of that matters for a picture, which is often made without a session.
QtMessageHandler screenshotPreviousHandler = nullptr;

void screenshotMessageFilter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg && (text.startsWith(u"This plugin does not support") ||
                               text.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    screenshotPreviousHandler(type, context, text);
}

// The main window as it stands, menu bar included, written to the screenshot file. Returns an
// error line or nothing.
QString writeScreenshot(QWidget* window, const StartupOptions& options)
{
    window->show();
    QCoreApplication::processEvents();
    return Screenshot::write(window->grab().toImage(), options.screenshotPath,
                             options.screenshotFormat);
}

// The screen picker tells a screen reader what it has to say through an announcer of the window
// it speaks from: the overlay, or the main window after a pick.
void installPickerAnnouncer()
{
    ScreenPicking::setAnnounce([](QWidget* within, const QString& message) {
        if (!within)
            return;
        auto* announcer = within->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
        if (!announcer) {
            announcer = new Announcer(within);
            announcer->show();
        }
        announcer->announce(message);
    });
}

int run(char** argv, const StartupOptions& options)
{
    // Declared first, the application object outlives the warm-up thread.
    std::unique_ptr<Application> app;
    // The font configuration is read and the icon decoded on the second core meanwhile.
    StartupWarmup warmup;

    const bool screenshot = options.action == StartupOptions::Action::Screenshot;

    // A screenshot run hands Qt none of the arguments, so that none of them (a stray
    // "-platform", say) can undo the forced offscreen platform; the language choice still reads
    // all of them.
    // Qt reads none of the arguments after "--" either.
    int qtArgc = screenshot ? 1 : options.qtArgumentCount;
    // The menu bar is part of the fixed-size window's layout; a desktop's global menu would take
    // it out of the window (and costs a session-bus round trip before the window is shown).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    if (screenshot)
        screenshotPreviousHandler = qInstallMessageHandler(&screenshotMessageFilter);
    {
        const DisplayCheck::Environment env = DisplayCheck::environment(qtArgc, argv);
        DisplayCheck::Guard guard(env);
        app = std::make_unique<Application>(qtArgc, argv);
        // A platform that started without a screen (linuxfb without a frame buffer, say) would
        // abort at the first window; what it said on the way is in the line. It ends the program
        // as a platform that failed to start does, without tearing the platform down.
        if (QGuiApplication::screens().isEmpty()) {
            guard.dismiss();
            printError(DisplayCheck::noScreen(env));
            std::_Exit(1);
        }
    }
    warmup.applicationCreated();
    Application::setStyle(new ApplicationStyle);
    warmup.waitForFontConfiguration();
    // The language choice reads the arguments that are neither our options nor their values
    // nor, in a run that handed Qt the arguments, Qt's own options, which Qt has taken out of
    // argv by now.
    platform::setCommandLineArguments(
        screenshot ? options.otherArguments
                   : parseStartupOptions(qtArgc, argv).otherArguments + options.operands);

    platform::setStartupLocale(platform::localeIdFromName(platform::localeNameFromEnvironment()));
    // Qt's own texts (colour dialog, context menus, message-box buttons) follow the language;
    // only a Swedish run has anything to load.
    if (Toolz::UseSwedish())
        Translations::installSwedish();
    installMessageBoxService();
    installPickerAnnouncer();
    Application::setApplicationName(QStringLiteral("tintwell"));
    Application::setApplicationVersion(QString::fromUtf16(Texts::ApplicationVersion));
    Application::setDesktopFileName(QStringLiteral("tintwell"));
    platform::setApplicationTitle(Texts::text(Texts::ApplicationTitle, true));

    if (options.action == StartupOptions::Action::Pick)
        return CommandLinePick::run(options.pickFormat);

    // Both windows live until the loop has ended and are deleted before the application object.
    struct Windows
    {
        std::unique_ptr<TfrmMain> main;
        std::unique_ptr<TfrmTest> test;
        ~Windows()
        {
            frmTest = nullptr;
            test.reset();
            frmMain = nullptr;
            main.reset();
        }
    } windows;

    windows.main = std::make_unique<TfrmMain>();
    frmMain = windows.main.get();
    windows.test = std::make_unique<TfrmTest>();
    frmTest = windows.test.get();
    if (options.colour)
        frmMain->setColor(options.colour->red, options.colour->green, options.colour->blue);
    Application::setWindowIcon(warmup.applicationIcon());

    if (screenshot) {
        const QString error = writeScreenshot(frmMain, options);
        if (!error.isEmpty()) {
            printError(error);
            return 1;
        }
        return 0;
    }

    frmMain->show();
    return Application::exec();
}

// The help or version text on the standard output; a failed write is an error.
int printOutput(const QString& text)
{
    if (const QString error = StandardStreams::writeOutput(text.toUtf8()); !error.isEmpty()) {
        printError(error);
        return 1;
    }
    return 0;
}

// A scale factor of 0 leaves the window without size and the program waiting forever; a huge one
// asks for gigabytes of window. A factor Qt would take that is not within reason is named and
// left out of the environment Qt reads.
void dropUnreasonableScaleFactors()
{
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        if (const QString warning = DisplayCheck::scaleFactorWarning(name, qgetenv(name));
            !warning.isEmpty()) {
            printError(warning);
            qunsetenv(name);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    StandardStreams::reopenClosed();
    const StartupOptions options = parseStartupOptions(argc, argv);
    switch (options.action) {
    case StartupOptions::Action::Help:
        return printOutput(helpText());
    case StartupOptions::Action::Version:
        return printOutput(versionText());
    case StartupOptions::Action::UsageError:
        printError(options.error + QStringLiteral(" (see --help)"));
        return 2;
    case StartupOptions::Action::Screenshot:
        warnAboutUnknownOptions(options);
        // The picture must not depend on a display or on its scale.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_SCALE_FACTOR", "1");
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        qunsetenv("QT_FONT_DPI");
        break;
    case StartupOptions::Action::Run:
    case StartupOptions::Action::Pick:
        if (const QString problem = DisplayCheck::missingDisplay(
                DisplayCheck::environment(options.qtArgumentCount, argv));
            !problem.isEmpty()) {
            printError(problem);
            return 1;
        }
        // A way of picking that is named but does not exist is said at once, not at the first
        // pick.
        if (const ScreenPicking::ForcedRoute route = ScreenPicking::forcedRoute();
            !route.error.isEmpty()) {
            printError(route.error);
            return 1;
        }
        warnAboutUnknownOptions(options);
        dropUnreasonableScaleFactors();
        break;
    }

    try {
        return run(argv, options);
    } catch (const std::exception& e) {
        printError(QStringLiteral("start-up failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        printError(QStringLiteral("start-up failed"));
    }
    return 1;
}
