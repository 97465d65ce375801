// The start-up display check: the line made of what Qt said while failing, and the real program
// started where the platform plugin, the Wayland socket or the X display is not there.
#include "DisplayCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Registering both types lets QTest::addColumn and QFETCH carry Environment and Message values
// through the data rows below.
Q_DECLARE_METATYPE(DisplayCheck::Environment)
Q_DECLARE_METATYPE(DisplayCheck::Message)

using DisplayCheck::Environment;
using DisplayCheck::Message;

namespace {

// Text handed to failureLine as the fatal argument in the plugin and display rows, where the
// expected line is built from the held messages rather than from this text; the "unknown plugin
// named" row reads the plugin list from its last line.
const QString fatalText = u"This application failed to start because no Qt platform plugin could "
                          u"be initialized. Reinstalling the application may fix this problem.\n\n"
                          u"Available platform plugins are: offscreen, xcb, wayland.\n"_qs;
// Appended only where the program cannot get a display or screen; the plugin-loading lines and the
// generic "cannot start" lines are expected without it.
const QString hint = u"; --screenshot FILE renders the window to a file without one"_qs;

// A null pointer means the variable is unset, while "" means set but empty, so rows can tell the
// two apart.
Environment env(const QByteArray& platform, const char* display, const char* wayland)
{
    Environment e;
    e.platform = platform;
    // The set flag is kept apart from the value because missingDisplay still treats a set but
    // empty variable as absent, as the "both set but empty" row shows.
    e.displaySet = display != nullptr;
    e.display = display;
    e.waylandDisplaySet = wayland != nullptr;
    e.waylandDisplay = wayland;
    return e;
}

// Wraps text in the qt.qpa.plugin category, which the plugin rows use for Qt's "could not find"
// and "could not load" messages.
Message plugin(const QString& text)
{
    return {"qt.qpa.plugin", text};
}

} // namespace

// Checks the pure text builders of DisplayCheck against fixed inputs, then starts the built
// program in controlled environments and checks its one-line error on stderr.
class tst_DisplayCheck : public QObject
{
    Q_OBJECT

private slots:
    void failureLine_data();
    void failureLine();
    void missingDisplay_data();
    void missingDisplay();
    void noScreen_data();
    void noScreen();
    void scaleFactorWarning_data();
    void scaleFactorWarning();
    void realProgram_data();
    void realProgram();
};

// Each row gives the environment, the messages held while Qt started, the fatal text and the
// single line expected back.
void tst_DisplayCheck::failureLine_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QList<Message>>("messages");
    QTest::addColumn<QString>("fatal");
    QTest::addColumn<QString>("expected");

    const Message waylandFailed{"default",
                                u"Failed to create wl_display (No such file or directory)"_qs};
    const Message waylandFound =
        plugin(u"Could not load the Qt platform plugin \"wayland\" in \"\" even though it was "
               u"found."_qs);
    const Message xFailed{"qt.qpa.xcb", u"could not connect to display :99999"_qs};
    const Message xFound = plugin(
        u"Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."_qs);

    QTest::newRow("wayland plugin missing")
        << env("wayland", ":0", "wayland-0")
        << QList<Message>{plugin(u"Could not find the Qt platform plugin \"wayland\" in \"\""_qs)}
        << fatalText
        << u"cannot load the Qt platform plugin \"wayland\" (Could not find the Qt platform plugin "
           u"\"wayland\" in \"\"); install qt6-wayland, or run with QT_QPA_PLATFORM=xcb"_qs;
    // Only the qt.qpa.plugin message is quoted in the line; the "Cannot load library" message in
    // the default category is left out.
    QTest::newRow("wayland plugin found but broken")
        << env("wayland", ":0", "wayland-0")
        << QList<Message>{{"default", u"Cannot load library libqwayland-generic.so"_qs},
                          waylandFound}
        << fatalText
        << u"cannot load the Qt platform plugin \"wayland\" (Could not load the Qt platform plugin "
           u"\"wayland\" in \"\" even though it was found.); install qt6-wayland, or run with "
           u"QT_QPA_PLATFORM=xcb"_qs;
    // For a platform other than wayland, the advice lists the plugins from the fatal text's
    // "Available platform plugins are:" line, with its closing period dropped.
    QTest::newRow("unknown plugin named")
        << env("nosuch", ":0", nullptr)
        << QList<Message>{plugin(u"Could not find the Qt platform plugin \"nosuch\" in \"\""_qs)}
        << fatalText
        << u"cannot load the Qt platform plugin \"nosuch\" (Could not find the Qt platform plugin "
           u"\"nosuch\" in \"\"); the plugins found are: offscreen, xcb, wayland"_qs;
    // The wl_display failure beside the plugin message turns the report from a plugin problem into
    // a socket problem naming WAYLAND_DISPLAY.
    QTest::newRow("wayland socket unreachable")
        << env("wayland", nullptr, "wayland-77") << QList<Message>{waylandFailed, waylandFound}
        << fatalText
        << u"cannot reach the Wayland display: WAYLAND_DISPLAY is \"wayland-77\""_qs + hint;
    // With WAYLAND_DISPLAY unset the line says so rather than quoting a value; DISPLAY being ":0"
    // does not change the Wayland report.
    QTest::newRow("wayland socket, variable unset")
        << env("wayland", ":0", nullptr) << QList<Message>{waylandFailed, waylandFound} << fatalText
        << u"cannot reach the Wayland display: WAYLAND_DISPLAY is not set"_qs + hint;
    QTest::newRow("X display cannot be opened")
        << env("", ":99999", nullptr) << QList<Message>{xFailed, xFound} << fatalText
        << u"cannot open the X display: DISPLAY is \":99999\""_qs + hint;
    // With no platform named, both the Wayland and X failures are reported, joined by "; ", with
    // the hint added once at the end.
    QTest::newRow("wayland session falls back to X, both fail")
        << env("", ":99999", "nosuch")
        << QList<Message>{waylandFailed, waylandFound, xFailed, xFound} << fatalText
        << u"cannot reach the Wayland display: WAYLAND_DISPLAY is \"nosuch\"; "
           u"cannot open the X display: DISPLAY is \":99999\""_qs +
               hint;
    // A message in an unrelated category such as qt.core is ignored and does not change the X
    // report.
    QTest::newRow("other messages held alongside")
        << env("xcb", ":5", nullptr)
        << QList<Message>{{"qt.core", u"unrelated"_qs}, xFailed, xFound} << fatalText
        << u"cannot open the X display: DISPLAY is \":5\""_qs + hint;
    // With no held messages, a fatal text naming the display still gives the X report, and the
    // quoted value comes from the environment's DISPLAY.
    QTest::newRow("fatal naming the display")
        << env("xcb", ":7", nullptr) << QList<Message>{}
        << u"Could not connect to display :7\nmore"_qs
        << u"cannot open the X display: DISPLAY is \":7\""_qs + hint;
    // Any other failure falls back to "cannot start: " plus only the first line of the fatal text;
    // "second line" is dropped.
    QTest::newRow("other platform, other failure")
        << env("vnc", nullptr, nullptr) << QList<Message>{}
        << u"the display port is taken\nsecond line"_qs
        << u"cannot start: the display port is taken"_qs;
    // Setting DISPLAY is not enough for the X report: without a display message the generic
    // fallback is used.
    QTest::newRow("windowing platform, not about the display")
        << env("", ":0", nullptr) << QList<Message>{{"qt.core", u"something"_qs}}
        << u"out of memory\nsecond line"_qs << u"cannot start: out of memory"_qs;
}

void tst_DisplayCheck::failureLine()
{
    QFETCH(Environment, environment);
    QFETCH(QList<Message>, messages);
    QFETCH(QString, fatal);
    QFETCH(QString, expected);
    QCOMPARE(DisplayCheck::failureLine(environment, messages, fatal), expected);
}

// An empty platform, xcb or wayland needs a display; offscreen needs none, and a set but empty
// variable counts as unset.
void tst_DisplayCheck::missingDisplay_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<bool>("missing");

    QTest::newRow("neither set") << env("", nullptr, nullptr) << true;
    QTest::newRow("both set but empty") << env("", "", "") << true;
    QTest::newRow("xcb named, neither set") << env("xcb", nullptr, nullptr) << true;
    QTest::newRow("wayland named, neither set") << env("wayland", nullptr, nullptr) << true;
    QTest::newRow("X display set") << env("", ":0", nullptr) << false;
    QTest::newRow("Wayland display set") << env("", nullptr, "wayland-0") << false;
    QTest::newRow("offscreen needs none") << env("offscreen", nullptr, nullptr) << false;
}

void tst_DisplayCheck::missingDisplay()
{
    QFETCH(Environment, environment);
    QFETCH(bool, missing);
    const QString line = DisplayCheck::missingDisplay(environment);
    // An empty string means nothing is missing, so the comparison checks both that rows without a
    // problem give no text and that failing rows give some.
    QCOMPARE(!line.isEmpty(), missing);
    if (missing)
        QCOMPARE(line, u"no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)"_qs + hint);
}

// The platform name is reported without its options, and another platform is suggested when
// DISPLAY or WAYLAND_DISPLAY is set.
void tst_DisplayCheck::noScreen_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QString>("expected");

    QTest::newRow("X display to use instead")
        << env("linuxfb", ":3", nullptr)
        << u"the Qt platform \"linuxfb\" has no screen; run with QT_QPA_PLATFORM=xcb for the X "
           u"display \":3\""_qs;
    QTest::newRow("platform options left out, Wayland display to use")
        << env("linuxfb:fb=/dev/fb7", nullptr, "wayland-1")
        << u"the Qt platform \"linuxfb\" has no screen; run with QT_QPA_PLATFORM=wayland for the "
           u"Wayland display \"wayland-1\""_qs;
    // DISPLAY is set but empty here, so no display is offered and the hint is added instead of a
    // suggestion.
    QTest::newRow("no display to use")
        << env("eglfs", "", nullptr) << u"the Qt platform \"eglfs\" has no screen"_qs + hint;
    // With no platform named the name reported is xcb, and X is not suggested as its own
    // replacement even though DISPLAY is ":3".
    QTest::newRow("X itself without a screen")
        << env("", ":3", nullptr) << u"the Qt platform \"xcb\" has no screen"_qs + hint;
}

void tst_DisplayCheck::noScreen()
{
    QFETCH(Environment, environment);
    QFETCH(QString, expected);
    QCOMPARE(DisplayCheck::noScreen(environment), expected);
}

// Values from 0.25 to 8 inclusive pass, spaces around a value are allowed, and "1,5", nan and inf
// warn; per-screen lists split on ";", an entry may carry a "name=" prefix and an empty trailing
// entry passes, but one bad entry warns for the whole value.
void tst_DisplayCheck::scaleFactorWarning_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("warned");

    const QByteArray one = "QT_SCALE_FACTOR";
    const QByteArray each = "QT_SCREEN_SCALE_FACTORS";
    // An empty value is treated as the variable being unset and gives no warning.
    QTest::newRow("empty is unset") << one << QByteArray() << false;
    QTest::newRow("whole") << one << QByteArray("2") << false;
    QTest::newRow("fraction, spaces around") << one << QByteArray(" 1.5 ") << false;
    QTest::newRow("smallest") << one << QByteArray("0.25") << false;
    QTest::newRow("largest") << one << QByteArray("8") << false;
    QTest::newRow("zero") << one << QByteArray("0") << true;
    QTest::newRow("negative") << one << QByteArray("-1") << true;
    QTest::newRow("too small") << one << QByteArray("0.1") << true;
    QTest::newRow("too large") << one << QByteArray("1e6") << true;
    QTest::newRow("not a number") << one << QByteArray("nan") << true;
    QTest::newRow("infinite") << one << QByteArray("inf") << true;
    QTest::newRow("a word") << one << QByteArray("big") << true;
    QTest::newRow("decimal comma") << one << QByteArray("1,5") << true;
    QTest::newRow("per screen, named and not") << each << QByteArray("DP-1=2;1.25;") << false;
    QTest::newRow("per screen, one zero") << each << QByteArray("DP-1=2;HDMI-1=0") << true;
    QTest::newRow("per screen, one huge") << each << QByteArray("100") << true;
}

void tst_DisplayCheck::scaleFactorWarning()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, warned);
    const QString warning = DisplayCheck::scaleFactorWarning(name.constData(), value);
    if (!warned) {
        QCOMPARE(warning, QString());
        return;
    }
    // The warning quotes the whole raw value as passed, for example "DP-1=2;HDMI-1=0", not only
    // the bad entry.
    QCOMPARE(warning, u"ignoring %1=\"%2\": a scale factor is a number from 0.25 to 8"_qs.arg(
                          QString::fromLatin1(name), QString::fromLatin1(value)));
}

// Each row lists NAME=value settings added to a cleaned environment, whether to hide Qt's platform
// plugins, and the whole expected stderr line with the program's "tintwell: " prefix.
void tst_DisplayCheck::realProgram_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("withoutPlugins");
    QTest::addColumn<QString>("expected");

    // Qt's platform warnings are hidden by the test environment's logging rules; the lines must
    // still name what went wrong.
    QTest::newRow("X display cannot be opened")
        << QStringList{u"DISPLAY=:99999"_qs} << false
        << u"tintwell: cannot open the X display: DISPLAY is \":99999\""_qs + hint;
    QTest::newRow("Wayland socket cannot be reached")
        << QStringList{u"QT_QPA_PLATFORM=wayland"_qs,
                       u"WAYLAND_DISPLAY=tintwell-test-no-such-socket"_qs}
        << false
        << u"tintwell: cannot reach the Wayland display: "
           u"WAYLAND_DISPLAY is \"tintwell-test-no-such-socket\""_qs +
               hint;
    QTest::newRow("Wayland plugin missing")
        << QStringList{u"QT_QPA_PLATFORM=wayland"_qs, u"WAYLAND_DISPLAY=wayland-0"_qs} << true
        << u"tintwell: cannot load the Qt platform plugin \"wayland\" (Could not find the Qt "
           u"platform plugin \"wayland\" in \"\"); install qt6-wayland, or run with "
           u"QT_QPA_PLATFORM=xcb"_qs;
    // The platform starts, but finds no frame buffer and so no screen; the first window would
    // abort the program.
    QTest::newRow("platform without a screen")
        << QStringList{u"QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0"_qs} << false
        << u"tintwell: the Qt platform \"linuxfb\" has no screen"_qs + hint;
}

void tst_DisplayCheck::realProgram()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, withoutPlugins);
    QFETCH(QString, expected);

    // The temporary folder is the child's XDG_RUNTIME_DIR and, for the plugin row, holds the
    // copied program and its qt.conf; it is removed when the test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString program = QStringLiteral(TINTWELL_BINARY);
    if (withoutPlugins) {
        // A copy of the program beside a qt.conf whose plugin folder is empty: Qt finds no
        // platform plugin at all, as on a machine without the package that holds it.
        program = dir.filePath(u"tintwell"_qs);
        QVERIFY(QFile::copy(QStringLiteral(TINTWELL_BINARY), program));
        // Owner read and execute are set on the copy so the child process can be started from it.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QDir(dir.path()).mkpath(u"plugins/platforms"_qs));
        QFile conf(dir.filePath(u"qt.conf"_qs));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Qt reads a qt.conf beside the program; its Plugins path points at a folder whose
        // platforms folder is empty, so no platform plugin can be found.
        conf.write("[Paths]\nPlugins=" + QFile::encodeName(dir.filePath(u"plugins"_qs)) + "\n");
        conf.close();
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removes every variable from the tester's own session that could pick a display, platform,
    // session type or plugin folder, so only the row's variables decide the outcome.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"})
        environment.remove(QString::fromLatin1(name));
    // Wayland socket names are looked up under XDG_RUNTIME_DIR, so pointing it at the empty folder
    // keeps any real compositor socket out of reach.
    environment.insert(u"XDG_RUNTIME_DIR"_qs, dir.path());
    for (const QString& variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    // Sixty seconds is the limit; a program still waiting on a display fails the row here rather
    // than hanging the run.
    QVERIFY2(process.waitForFinished(60000), "the program did not end");
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // The whole of stderr must equal the one expected line and its newline, so any further output
    // fails the row.
    QCOMPARE(err, expected + u'\n');
}

// The guiless main starts no GUI application, so the test process itself needs no display; only
// the started program tries to reach one.
QTEST_GUILESS_MAIN(tst_DisplayCheck)
#include "tst_displaycheck.moc"
