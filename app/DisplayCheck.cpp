/*
 * Turns what Qt logs while its platform plugin starts into one line for the standard error.
 * environment() reads the platform and display variables. missingDisplay, noScreen and
 * scaleFactorWarning judge those variables around start-up, and failureLine reads Qt's logged
 * messages together with its fatal text. Guard installs a message handler and a category filter
 * that share one process-wide GuardState. The filter switches on hidden qt.qpa warnings, and the
 * handler holds each message under the mutex. A fatal message prints failureLine and exits at
 * once. release() restores both hooks and replays the held messages, except those of categories
 * the filter had to switch on.
 */
#include "DisplayCheck.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace DisplayCheck {

namespace {

// Appended wherever no display could be used: in missingDisplay, noScreen and failureLine.
const QString screenshotHint =
    QStringLiteral("--screenshot FILE renders the window to a file without one");

// Tells an unset variable from an empty one: DISPLAY set to "" gives `DISPLAY is ""`, not "DISPLAY
// is not set".
QString variable(const char* name, bool set, const QByteArray& value)
{
    if (!set)
        return QStringLiteral("%1 is not set").arg(QLatin1String(name));
    return QStringLiteral("%1 is \"%2\"").arg(QLatin1String(name), QString::fromLocal8Bit(value));
}

QString waylandLine(const Environment& env)
{
    return QStringLiteral("cannot reach the Wayland display: ") +
           variable("WAYLAND_DISPLAY", env.waylandDisplaySet, env.waylandDisplay);
}

QString xLine(const Environment& env)
{
    return QStringLiteral("cannot open the X display: ") +
           variable("DISPLAY", env.displaySet, env.display);
}

// The way out when a plugin cannot be loaded: for Wayland the package that holds it and the
// X11 fall-back; otherwise the plugins Qt did find, from its fatal message.
QString wayOut(const QString& plugin, const QString& fatal)
{
    // Any plugin name beginning "wayland" (such as "wayland-egl") gets the same advice.
    if (plugin.startsWith(u"wayland"))
        return QStringLiteral("install qt6-wayland, or run with QT_QPA_PLATFORM=xcb");
    // The capture stops before a final period: "Available platform plugins are: xcb, wayland."
    // captures "xcb, wayland".
    static const QRegularExpression available(QStringLiteral("Available platform plugins are: "
                                                             "([^\\n]*[^.\\n])"));
    const QRegularExpressionMatch match = available.match(fatal);
    if (match.hasMatch())
        return QStringLiteral("the plugins found are: %1").arg(match.captured(1));
    return QStringLiteral("no platform plugin was found; reinstall Qt's platform plugins");
}

QString pluginLine(const QString& plugin, const QString& reason, const QString& fatal)
{
    return QStringLiteral("cannot load the Qt platform plugin \"%1\" (%2); %3")
        .arg(plugin, reason.trimmed(), wayOut(plugin, fatal));
}

// Half-open range [from, to): the messages logged since the previous platform failure line.
bool mentionsDisplay(const QList<Message>& messages, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (messages[i].text.contains(u"display", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

Environment environment(int argc, const char* const* argv)
{
    Environment env;
    // Only the form with the name in the following argument is read, and the first one found wins;
    // i + 1 < argc guarantees that argument exists.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform") {
            env.platform = argv[i + 1];
            break;
        }
    }
    // Null means no -platform argument was found; only then does QT_QPA_PLATFORM decide.
    if (env.platform.isNull())
        env.platform = qgetenv("QT_QPA_PLATFORM");
    env.displaySet = qEnvironmentVariableIsSet("DISPLAY");
    env.display = qgetenv("DISPLAY");
    env.waylandDisplaySet = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    env.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    return env;
}

bool windowing(const QByteArray& platform)
{
    // Prefix tests, so "xcb:option" and "wayland-egl" also count; empty means Qt's default choice.
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

QString missingDisplay(const Environment& env)
{
    if (!windowing(env.platform))
        return {};
    // isEmpty, not the *Set flags: a variable set to "" counts as missing too.
    if (env.display.isEmpty() && env.waylandDisplay.isEmpty())
        return QStringLiteral("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); ") +
               screenshotHint;
    return {};
}

QString noScreen(const Environment& env)
{
    // An empty platform is reported as "xcb", and plugin options after ':' are cut off, so
    // "wayland:foo" becomes "wayland".
    const QString platform =
        QString::fromLocal8Bit(env.platform.isEmpty() ? QByteArray("xcb") : env.platform)
            .section(u':', 0, 0);
    QString wayOut;
    // DISPLAY is suggested first. With platform "wayland" and DISPLAY=":0", the advice is to run
    // with xcb for ":0", even if WAYLAND_DISPLAY is set too.
    if (!env.display.isEmpty() && !platform.startsWith(u"xcb"))
        wayOut = QStringLiteral("run with QT_QPA_PLATFORM=xcb for the X display \"%1\"")
                     .arg(QString::fromLocal8Bit(env.display));
    else if (!env.waylandDisplay.isEmpty() && !platform.startsWith(u"wayland"))
        wayOut = QStringLiteral("run with QT_QPA_PLATFORM=wayland for the Wayland display \"%1\"")
                     .arg(QString::fromLocal8Bit(env.waylandDisplay));
    else
        wayOut = screenshotHint;
    return QStringLiteral("the Qt platform \"%1\" has no screen; %2").arg(platform, wayOut);
}

QString scaleFactorWarning(const char* name, const QByteArray& value)
{
    constexpr double smallest = 0.25;
    constexpr double largest = 8;
    // Per-screen values are split on ';' and each factor is taken after its last '=':
    // "eDP-1=1.5;HDMI-1=2" yields 1.5 and 2. An entry without '=' is taken whole, since
    // lastIndexOf gives -1.
    const bool perScreen = qstrcmp(name, "QT_SCREEN_SCALE_FACTORS") == 0;
    const QList<QByteArray> factors = perScreen ? value.split(';') : QList<QByteArray>{value};
    bool reasonable = true;
    for (const QByteArray& entry : factors) {
        const QByteArray factor = perScreen ? entry.mid(entry.lastIndexOf('=') + 1) : entry;
        // Blank entries (a trailing ';', or an empty value) are skipped, so they never cause a
        // warning.
        if (factor.trimmed().isEmpty())
            continue;
        bool ok = false;
        const double number = factor.toDouble(&ok);
        // Written so that NaN is not within the range either.
        reasonable = reasonable && ok && number >= smallest && number <= largest;
    }
    if (reasonable)
        return {};
    return QStringLiteral("ignoring %1=\"%2\": a scale factor is a number from %3 to %4")
        .arg(QLatin1String(name), QString::fromLocal8Bit(value))
        .arg(smallest)
        .arg(largest);
}

QString failureLine(const Environment& env, const QList<Message>& messages, const QString& fatal)
{
    // Qt tries each platform in turn and logs one line per platform that failed, after the
    // plugin's own messages about it.
    static const QRegularExpression notFound(
        QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    static const QRegularExpression notLoaded(
        QStringLiteral("Could not load the Qt platform plugin \"([^\"]*)\""));
    // Reasons are kept in the order Qt tried the platforms, without duplicates.
    QStringList reasons;
    bool display = false;
    // Start of the messages that belong to the platform attempt now being read.
    qsizetype since = 0;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString& text = messages[i].text;
        QString reason;
        if (const QRegularExpressionMatch m = notFound.match(text); m.hasMatch()) {
            // The whole logged line is passed as the reason; pluginLine trims it.
            reason = pluginLine(m.captured(1), text, fatal);
        } else if (const QRegularExpressionMatch l = notLoaded.match(text); l.hasMatch()) {
            const QString plugin = l.captured(1);
            // If a plugin's own messages since the last failure line mention "display", a loaded
            // plugin found no display. In that case DISPLAY or WAYLAND_DISPLAY is named instead of
            // Qt's reason.
            const bool displayFailed = mentionsDisplay(messages, since, i);
            if (displayFailed && plugin.startsWith(u"wayland"))
                reason = waylandLine(env);
            else if (displayFailed && plugin.startsWith(u"xcb"))
                reason = xLine(env);
            else
                reason = pluginLine(plugin, text, fatal);
            display = display || displayFailed;
        } else {
            continue;
        }
        // The next platform's messages start after this failure line.
        since = i + 1;
        if (!reasons.contains(reason))
            reasons << reason;
    }

    if (reasons.isEmpty()) {
        // Not a platform plugin that failed, or its messages were not seen: a display that
        // could not be reached is still named where Qt was to use one.
        if (windowing(env.platform) && (mentionsDisplay(messages, 0, messages.size()) ||
                                        fatal.contains(u"display", Qt::CaseInsensitive))) {
            reasons << (env.platform.startsWith("wayland") ? waylandLine(env) : xLine(env));
            display = true;
        } else {
            // Only the first line of Qt's fatal text is kept, so the output stays one line.
            return QStringLiteral("cannot start: %1").arg(fatal.section(u'\n', 0, 0).trimmed());
        }
    }
    // For example: `cannot open the X display: DISPLAY is ":0"; --screenshot FILE renders...`.
    QString line = reasons.join(QStringLiteral("; "));
    if (display)
        line += QStringLiteral("; ") + screenshotHint;
    return line;
}

namespace {

// The handler and the filter are plain function pointers, so whatever they share has to live in
// this one static object.
struct GuardState
{
    std::mutex mutex; // Qt's threads (the session bus) may log while the guard is held
    Environment env;
    QtMessageHandler previousHandler = nullptr;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    QSet<QByteArray> hiddenCategories; // platform categories the logging rules switch off
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    // Messages in arrival order; release() replays them in the same order.
    std::vector<Held> held;
};

GuardState& state()
{
    // Constructed on first use, so it exists before any hook is installed.
    static GuardState s;
    return s;
}

void printLine(const QString& line)
{
    std::fprintf(stderr, "tintwell: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

// Platform warnings name what went wrong; they must reach the guard even where logging rules
// (QT_LOGGING_RULES=qt.qpa.*=false, say) hide them.
void revealPlatformWarnings(QLoggingCategory* category)
{
    GuardState& s = state();
    // The previous filter runs first, so this filter sees what the logging rules decided and then
    // overrides it.
    if (s.previousFilter)
        s.previousFilter(category);
    // 7 is the length of "qt.qpa.". The category is recorded as hidden so that release() can drop
    // its messages again.
    if (std::strncmp(category->categoryName(), "qt.qpa.", 7) == 0 &&
        !category->isWarningEnabled()) {
        const std::lock_guard lock(s.mutex);
        s.hiddenCategories.insert(QByteArray(category->categoryName()));
        category->setEnabled(QtWarningMsg, true);
    }
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    GuardState& s = state();
    const std::lock_guard lock(s.mutex);
    const QByteArray category(context.category ? context.category : "default");
    // The held messages become failureLine's input. _Exit ends the process without Qt's abort and
    // without atexit handlers, so nothing held is replayed.
    if (type == QtFatalMsg) {
        QList<Message> messages;
        for (const GuardState::Held& h : s.held)
            messages.append({h.category, h.text});
        printLine(failureLine(s.env, messages, text));
        std::_Exit(1);
    }
    // Every non-fatal message is held, so nothing reaches the output while the guard is active.
    s.held.push_back({type, category, text});
}

} // namespace

// Clears what an earlier guard left behind before the hooks go in, so the handler never sees a
// stale environment or stale messages.
Guard::Guard(const Environment& env)
{
    GuardState& s = state();
    {
        const std::lock_guard lock(s.mutex);
        s.env = env;
        s.held.clear();
        s.hiddenCategories.clear();
    }
    s.previousHandler = qInstallMessageHandler(&handle);
    // Installing the filter applies it to the categories that already exist as well.
    s.previousFilter = QLoggingCategory::installFilter(&revealPlatformWarnings);
    active_ = true;
}

Guard::~Guard()
{
    release();
}

// Clearing `held` first leaves release() nothing to replay.
void Guard::dismiss()
{
    {
        GuardState& s = state();
        const std::lock_guard lock(s.mutex);
        s.held.clear();
    }
    release();
}

void Guard::release()
{
    // active_ makes release idempotent: the destructor after dismiss() or release() does nothing.
    if (!active_)
        return;
    active_ = false;
    GuardState& s = state();
    // Putting the previous filter back applies it to every category again.
    QLoggingCategory::installFilter(s.previousFilter);
    // Hooks are restored before the replay, so anything logged during the replay goes to the
    // previous handler rather than into `held`.
    qInstallMessageHandler(s.previousHandler);
    // Swapped out under the lock and replayed outside it, so the previous handler can log without
    // blocking on the mutex.
    std::vector<GuardState::Held> held;
    QSet<QByteArray> hidden;
    {
        const std::lock_guard lock(s.mutex);
        std::swap(held, s.held);
        std::swap(hidden, s.hiddenCategories);
    }
    for (const GuardState::Held& message : held) {
        if (hidden.contains(message.category))
            continue;
        // The rebuilt context carries only the category, with no file, line or function.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (s.previousHandler)
            s.previousHandler(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
    // Forgotten so that a later guard cannot replay to a handler that is no longer current.
    s.previousHandler = nullptr;
}

} // namespace DisplayCheck
