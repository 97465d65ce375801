// Start-up: our own options, the application object, the start-up locale, the message box, the
// application title and icon, the main window and then the hidden preview window, and the event
// loop until the main window closes.
#include "Main.h"
#include "Application.h"
#include "ApplicationStyle.h"
#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "MessageBoxService.h"
#include "ScreenPicking.h"
#include "Screenshot.h"
#include "StartupLocale.h"
#include "StartupOptions.h"
#include "StartupWarmup.h"
#include "Test.h"
#include "Texts.h"
#include "Toolz.h"
#include "Translations.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

void printError(const QString& line)
{
    std::fprintf(stderr, "tintwell: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

// Arguments that look like options of ours but are none are ignored, with a warning, since they
// are most likely misspelt.
void warnAboutUnknownOptions(const StartupOptions& options)
{
    if (const QString warning = unknownOptionsWarning(options.unknownOptions); !warning.isEmpty())
        printError(warning);
}

// The platform Qt will ask for: "-platform NAME" on the command line, else QT_QPA_PLATFORM.
QByteArray requestedPlatform(int argc, const char* const* argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            return argv[i + 1];
    }
    return qgetenv("QT_QPA_PLATFORM");
}

// Qt aborts with a core dump when it finds no display. Where there plainly is none, say so in
// one line instead. A platform named explicitly (offscreen, vnc, eglfs...) is left to Qt.
QString missingDisplay(int argc, const char* const* argv)
{
    const QByteArray platform = requestedPlatform(argc, argv);
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return {};
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                              "--screenshot FILE renders the window to a file without one");
    return {};
}

// While the application object is being created, a display that cannot be opened makes Qt
// print a few lines and abort. This turns that into one clear line and exit code 1. Other
// messages of that moment are held back and passed on once the application object exists.
class PlatformFailureGuard
{
public:
    // `windowing`: Qt is to use X11 or Wayland, so a failure to start is about the display.
    explicit PlatformFailureGuard(bool windowing)
    {
        windowingPlatform() = windowing;
        previous_ = qInstallMessageHandler(&PlatformFailureGuard::handle);
    }
    ~PlatformFailureGuard() { release(); }
    PlatformFailureGuard(const PlatformFailureGuard&) = delete;
    PlatformFailureGuard& operator=(const PlatformFailureGuard&) = delete;

    void release()
    {
        if (!previous_)
            return;
        qInstallMessageHandler(previous_);
        std::vector<Held> held;
        {
            const std::lock_guard lock(heldMutex());
            std::swap(held, heldMessages());
        }
        for (const Held& message : held) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
            previous_(message.type, context, message.text);
        }
        previous_ = nullptr;
    }

private:
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static std::vector<Held>& heldMessages()
    {
        static std::vector<Held> messages;
        return messages;
    }

    static bool& windowingPlatform()
    {
        static bool windowing = false;
        return windowing;
    }

    // Qt's threads (the session bus) may log while the application object is being made.
    static std::mutex& heldMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        const std::lock_guard lock(heldMutex());
        if (type == QtFatalMsg) {
            // Qt names the display it could not reach in a warning before the fatal message,
            // unless logging rules hide that warning.
            bool display = windowingPlatform();
            for (const Held& message : heldMessages())
                display = display || message.text.contains(u"display", Qt::CaseInsensitive);
            if (display) {
                const QString name = qEnvironmentVariable("DISPLAY");
                printError(
                    QStringLiteral("cannot open the display%1; --screenshot FILE "
                                   "renders the window to a file without one")
                        .arg(name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name)));
            } else {
                printError(
                    QStringLiteral("cannot start: %1").arg(text.section(u'\n', 0, 0).trimmed()));
            }
            std::_Exit(1);
        }
        heldMessages().push_back({type, QByteArray(context.category), text});
    }

    QtMessageHandler previous_ = nullptr;
};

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

// --pick: the picker alone, no window. The colour goes to standard output; a cancel or a
// failure ends with exit code 1, a failure with its reason on standard error.
int pickFromScreen()
{
    const std::unique_ptr<platform::ScreenColorPicker> picker = ScreenPicking::makePicker();
    QObject::connect(picker.get(), &platform::ScreenColorPicker::picked, [](QRgb colour) {
        std::printf("#%02X%02X%02X\n", qRed(colour), qGreen(colour), qBlue(colour));
        std::fflush(stdout);
        Application::exit(0);
    });
    QObject::connect(picker.get(), &platform::ScreenColorPicker::cancelled,
                     [] { Application::exit(1); });
    QObject::connect(picker.get(), &platform::ScreenColorPicker::failed,
                     [](platform::PickFailure why) {
                         printError(ScreenPicking::unavailableText(why));
                         Application::exit(1);
                     });
    picker->start();
    return Application::exec();
}

int run(int argc, char** argv, const StartupOptions& options)
{
    // Declared first, the application object outlives the warm-up thread.
    std::unique_ptr<Application> app;
    // The font configuration is read and the icon decoded on the second core meanwhile.
    StartupWarmup warmup;

    const bool screenshot = options.action == StartupOptions::Action::Screenshot;

    // A screenshot run hands Qt none of the arguments, so that none of them (a stray
    // "-platform", say) can undo the forced offscreen platform; the language choice still reads
    // all of them.
    int qtArgc = screenshot ? 1 : argc;
    // The menu bar is part of the fixed-size window's layout; a desktop's global menu would take
    // it out of the window (and costs a session-bus round trip before the window is shown).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    if (screenshot)
        screenshotPreviousHandler = qInstallMessageHandler(&screenshotMessageFilter);
    {
        const QByteArray platform = requestedPlatform(argc, argv);
        PlatformFailureGuard guard(
            !screenshot &&
            (platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland")));
        app = std::make_unique<Application>(qtArgc, argv);
    }
    warmup.applicationCreated();
    Application::setStyle(new ApplicationStyle);
    warmup.waitForFontConfiguration();
    if (screenshot) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        platform::setCommandLineArguments(arguments);
    }

    platform::setStartupLocale(platform::localeIdFromName(platform::localeNameFromEnvironment()));
    // Qt's own texts (colour dialog, context menus, message-box buttons) follow the language;
    // only a Swedish run has anything to load.
    if (Toolz::UseSwedish())
        Translations::installSwedish();
    installMessageBoxService();
    Application::setApplicationName(QStringLiteral("tintwell"));
    Application::setApplicationVersion(QString::fromUtf16(Texts::ApplicationVersion));
    Application::setDesktopFileName(QStringLiteral("tintwell"));
    platform::setApplicationTitle(Texts::text(Texts::ApplicationTitle, true));

    if (options.action == StartupOptions::Action::Pick)
        return pickFromScreen();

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

} // namespace

int main(int argc, char* argv[])
{
    const StartupOptions options = parseStartupOptions(argc, argv);
    switch (options.action) {
    case StartupOptions::Action::Help:
        std::fputs(qUtf8Printable(helpText()), stdout);
        return 0;
    case StartupOptions::Action::Version:
        std::fputs(qUtf8Printable(versionText()), stdout);
        return 0;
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
        if (const QString problem = missingDisplay(argc, argv); !problem.isEmpty()) {
            printError(problem);
            return 1;
        }
        warnAboutUnknownOptions(options);
        break;
    }

    try {
        return run(argc, argv, options);
    } catch (const std::exception& e) {
        printError(QStringLiteral("start-up failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        printError(QStringLiteral("start-up failed"));
    }
    return 1;
}
