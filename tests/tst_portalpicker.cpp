// The desktop-portal picker against a stand-in portal of our own (portal_standin.py) on the
// private session bus that CTest starts for this program (private_bus.py): a colour, a
// cancel, the portal's errors, a portal that never answers and no portal at all. The main window
// is checked through the same portal: a pick applied once, a failure told in the run's language;
// and so is the command line's pick, up to a picker left open past the time limit.
#include "CommandLinePick.h"
#include "Main.h"
#include "ScreenPicking.h"
#include "WindowTestSupport.h"
#include "x11/OverlayColorPicker.h"

#include "MessageBox.h"
#include "portal/PortalColorPicker.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace WindowTestSupport;

namespace {

const QString PortalName = QStringLiteral("org.freedesktop.portal.Desktop");

// The stand-in's arguments, written as one line.
QStringList words(const char* line)
{
    return QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
}

bool portalRegistered()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(PortalName).value();
}

// How a pick ended, as one word and the colour.
struct Outcome
{
    QString how;
    QRgb colour = 0;
    int failure = -1;
};

Outcome runPick(ScreenPicking::ScreenColorPicker& picker)
{
    Outcome outcome;
    QObject context;
    QObject::connect(&picker, &ScreenPicking::ScreenColorPicker::picked, &context,
                     [&](QRgb colour) {
                         outcome.how += QStringLiteral("picked");
                         outcome.colour = colour;
                     });
    QObject::connect(&picker, &ScreenPicking::ScreenColorPicker::cancelled, &context,
                     [&] { outcome.how += QStringLiteral("cancelled"); });
    QObject::connect(&picker, &ScreenPicking::ScreenColorPicker::failed, &context,
                     [&](ScreenPicking::PickFailure why) {
                         outcome.how += QStringLiteral("failed");
                         outcome.failure = int(why);
                     });
    picker.start();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!outcome.how.isEmpty(), 20'000); }();
    // Exactly one answer, even when the portal says more afterwards.
    QTest::qWait(50);
    return outcome;
}

// What the command line's pick ended with: the exit code and what it wrote to the standard
// output and error, each into a file of the test's while it ran.
struct CommandLineOutcome
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

CommandLineOutcome runCommandLinePick()
{
    QTemporaryFile files[2];
    int saved[2] = {-1, -1};
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < 2; ++i) {
        if (!files[i].open())
            return {};
        saved[i] = ::dup(STDOUT_FILENO + i);
        ::dup2(files[i].handle(), STDOUT_FILENO + i);
    }
    CommandLineOutcome outcome;
    outcome.code = CommandLinePick::run(ColorFormat::Pattern());
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < 2; ++i) {
        ::dup2(saved[i], STDOUT_FILENO + i);
        ::close(saved[i]);
        files[i].seek(0);
    }
    outcome.out = files[0].readAll();
    outcome.err = files[1].readAll();
    return outcome;
}

} // namespace

class tst_PortalPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void answers_data();
    void answers();
    void requestsOfEarlierPicks_data();
    void requestsOfEarlierPicks();
    void mainWindowPick();
    void captureFailureFallsBackToPortal();
    void mainWindowFailure_data();
    void mainWindowFailure();
    void commandLinePick_data();
    void commandLinePick();

private:
    bool startPortal(const QStringList& arguments);
    std::unique_ptr<QProcess> portal_;
};

void tst_PortalPicker::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "no session bus: run this test under tests/private_bus.py");
    QVERIFY(!portalRegistered());
    // Nothing installed on the machine can be started on this bus: a desktop portal that the
    // bus started on demand would answer in the stand-in's place, or where there should be none.
    const QStringList activatable =
        QDBusConnection::sessionBus().interface()->activatableServiceNames().value();
    QCOMPARE(activatable, QStringList{u"org.freedesktop.DBus"_qs});
}

void tst_PortalPicker::cleanup()
{
    if (portal_) {
        portal_->terminate();
        portal_->waitForFinished(5000);
        portal_.reset();
    }
    QTRY_VERIFY(!portalRegistered());
    ScreenPicking::setFactory({});
    platform::setMessageBoxService({});
    platform::resetCommandLineArguments();
}

bool tst_PortalPicker::startPortal(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return true;
    portal_ = std::make_unique<QProcess>();
    portal_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal_->start(QStringLiteral(TINTWELL_PYTHON),
                   QStringList{QStringLiteral(TINTWELL_PORTAL_STANDIN)} + arguments);
    if (!portal_->waitForStarted(10'000))
        return false;
    if (!portal_->waitForReadyRead(20'000))
        return false;
    return QTest::qWaitFor(portalRegistered, 10'000);
}

void tst_PortalPicker::answers_data()
{
    QTest::addColumn<QStringList>("portal");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("answerTimeout");

    // 0.5 * 255 = 127.5 rounds up; 0.2 * 255 = 51; 1/255 stays 1.
    QTest::newRow("colour") << words("color 0.5 0.2 0.00392156862745098") << "picked"
                            << qRgb(128, 51, 1) << -1 << 20'000;
    QTest::newRow("colour out of range is held to 0..255")
        << words("color 1.5 -0.25 1") << "picked" << qRgb(255, 0, 255) << -1 << 20'000;
    QTest::newRow("cancel") << words("cancel") << "cancelled" << QRgb(0) << -1 << 20'000;
    // A real portal answers 2 when its picker is closed: the user's choice, not an error.
    QTest::newRow("closed by the user")
        << words("closed") << "cancelled" << QRgb(0) << -1 << 20'000;
    QTest::newRow("success without a colour")
        << words("empty") << "failed" << QRgb(0) << int(ScreenPicking::PickFailure::PortalError)
        << 20'000;
    QTest::newRow("request path of the portal's own")
        << words("color 0 1 0 --own-path") << "picked" << qRgb(0, 255, 0) << -1 << 20'000;
    QTest::newRow("error reply") << words("error") << "failed" << QRgb(0)
                                 << int(ScreenPicking::PickFailure::PortalError) << 20'000;
    QTest::newRow("portal without PickColor")
        << words("nopick") << "failed" << QRgb(0) << int(ScreenPicking::PickFailure::NoPickColor)
        << 20'000;
    // The portal took the call and its picker stays open: the user picked nothing in time.
    QTest::newRow("nothing picked in time") << words("silent") << "failed" << QRgb(0)
                                            << int(ScreenPicking::PickFailure::NotPicked) << 500;
    QTest::newRow("no portal") << QStringList{} << "failed" << QRgb(0)
                               << int(ScreenPicking::PickFailure::NoPortal) << 20'000;
}

void tst_PortalPicker::answers()
{
    QFETCH(QStringList, portal);
    QFETCH(QString, how);
    QFETCH(QRgb, colour);
    QFETCH(int, failure);
    QFETCH(int, answerTimeout);
    QVERIFY(startPortal(portal));

    ScreenPicking::PortalColorPicker picker(nullptr, 10'000, answerTimeout);
    const Outcome outcome = runPick(picker);
    QCOMPARE(outcome.how, how);
    QCOMPARE(outcome.colour, colour);
    QCOMPARE(outcome.failure, failure);

    // The picker can be used again after any answer.
    const Outcome again = runPick(picker);
    QCOMPARE(again.how, how);
}

void tst_PortalPicker::requestsOfEarlierPicks_data()
{
    QTest::addColumn<QStringList>("portal");
    QTest::addColumn<bool>("destroyFirst");
    // The portal serves one request at a time: the next pick is answered only once the one
    // given up on has been closed, on the answer timeout or with the picker.
    QTest::newRow("closed on the answer timeout")
        << words("color 0.2 0.4 0.6 --silent-first --one-at-a-time") << false;
    QTest::newRow("closed with the picker")
        << words("color 0.2 0.4 0.6 --silent-first --one-at-a-time") << true;
    QTest::newRow("closed, own request paths")
        << words("color 0.2 0.4 0.6 --silent-first --one-at-a-time --own-path") << false;
    // The first pick's reply and a black response to it arrive while the second pick waits.
    QTest::newRow("late reply and response") << words("color 0.2 0.4 0.6 --stale-first") << false;
    QTest::newRow("late reply and response, own request paths")
        << words("color 0.2 0.4 0.6 --stale-first --own-path") << false;
}

void tst_PortalPicker::requestsOfEarlierPicks()
{
    QFETCH(QStringList, portal);
    QFETCH(bool, destroyFirst);
    QVERIFY(startPortal(portal));
    auto picker = std::make_unique<ScreenPicking::PortalColorPicker>(nullptr, 10'000, 700);
    if (destroyFirst) {
        picker->start();
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += portal_->readAll()).contains("call "), 10'000);
        picker = std::make_unique<ScreenPicking::PortalColorPicker>(nullptr, 10'000, 20'000);
    } else {
        const Outcome first = runPick(*picker);
        QCOMPARE(first.how, QStringLiteral("failed"));
        QCOMPARE(first.failure, int(ScreenPicking::PickFailure::NotPicked));
    }
    const Outcome second = runPick(*picker);
    QCOMPARE(second.how, QStringLiteral("picked"));
    QCOMPARE(second.colour, qRgb(51, 102, 153));
}

void tst_PortalPicker::mainWindowPick()
{
    QVERIFY(startPortal(words("color 0.2 0.4 0.6")));
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 10, 20, 30);
    const int refreshes = w->refreshCount();
    QTest::keyClick(w->sbR, Qt::Key_F9);
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(*w), QColor(51, 102, 153), 20'000);
    QCOMPARE(w->refreshCount(), refreshes + 1);
    QCOMPARE(w->txtHexValue->text(), QStringLiteral("#336699"));
}

// The X11 picker hands the pick to the portal when the screen cannot be captured.
void tst_PortalPicker::captureFailureFallsBackToPortal()
{
    QVERIFY(startPortal(words("color 1 0.4 0")));
    ScreenPicking::setFactory([] {
        return std::make_unique<OverlayColorPicker>(nullptr, [](QScreen*) { return QImage(); });
    });
    auto w = showWindow(English);
    QVERIFY(w);
    const int refreshes = w->refreshCount();
    QTest::keyClick(w->sbR, Qt::Key_F9);
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(*w), QColor(255, 102, 0), 20'000);
    QCOMPARE(w->refreshCount(), refreshes + 1);
    auto* picker = qobject_cast<OverlayColorPicker*>(w->screenPick()->picker());
    QVERIFY(picker);
    QVERIFY(picker->overlays().empty());
}

void tst_PortalPicker::mainWindowFailure_data()
{
    QTest::addColumn<QStringList>("portal");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("no portal, English")
        << QStringList{} << English
        << QStringLiteral("Picking a colour from the screen is not available here: no desktop "
                          "portal is running.");
    QTest::newRow("error reply, Swedish")
        << words("error") << Swedish
        << QStringLiteral("Det går inte att hämta en färg från skärmen här: skrivbordsportalen "
                          "svarade med ett fel.");
    QTest::newRow("cancel") << words("cancel") << English << QString();
}

void tst_PortalPicker::mainWindowFailure()
{
    QFETCH(QStringList, portal);
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QVERIFY(startPortal(portal));
    QStringList shown;
    platform::setMessageBoxService(
        [&](QObject*, const QString& body, const QString&) { shown << body; });
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, 10, 20, 30);
    const int refreshes = w->refreshCount();
    QTest::keyClick(w->sbR, Qt::Key_F9);
    QVERIFY(w->screenPick());
    QTRY_VERIFY_WITH_TIMEOUT(!w->screenPick()->busy(), 20'000);
    QCOMPARE(shown, text.isEmpty() ? QStringList() : QStringList{text});
    QCOMPARE(colourOf(*w), QColor(10, 20, 30));
    QCOMPARE(w->refreshCount(), refreshes);
}

void tst_PortalPicker::commandLinePick_data()
{
    QTest::addColumn<QStringList>("portal");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("picked") << words("color 0.2 0.4 0.6") << 0 << QByteArray("#336699\n")
                            << QByteArray();
    // The portal's picker stays open and nothing is picked: the time limit (its length set
    // short here, through the picker's constructor) ends the pick as a failure.
    QTest::newRow("nothing picked in the time limit")
        << words("silent") << 1 << QByteArray()
        << QByteArray("tintwell: No colour was picked from the screen in 2 minutes.\n");
    QTest::newRow("closed") << words("closed") << 1 << QByteArray()
                            << QByteArray("tintwell: no colour picked\n");
}

void tst_PortalPicker::commandLinePick()
{
    QFETCH(QStringList, portal);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QVERIFY(startPortal(portal));
    ScreenPicking::setFactory(
        [] { return std::make_unique<ScreenPicking::PortalColorPicker>(nullptr, 10'000, 700); });
    const CommandLineOutcome outcome = runCommandLinePick();
    QCOMPARE(outcome.code, code);
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.err, err);
}

QTEST_MAIN(tst_PortalPicker)
#include "tst_portalpicker.moc"
