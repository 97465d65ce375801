// The application shell: an exception escaping an event handler is reported in a message box
// and the event loop goes on; the information box behind the about command; the application
// style's deferred overflow icons.
#include "Application.h"
#include "ApplicationStyle.h"
#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "ExceptionReport.h"
#include "MessageBox.h"
#include "MessageBoxService.h"

#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// The Fusion style, counting the standard icons asked of it.
class CountingStyle : public QProxyStyle
{
public:
    // Fusion is created fresh so that the icons compared later come from a known base style.
    // QProxyStyle takes ownership of the style it wraps.
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override
    {
        // The count goes up before delegating. This lets the test tell whether ApplicationStyle
        // asked its base for an icon when the icon was created or only when it was drawn.
        ++asked;
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }

    // This is mutable because standardIcon is const but still has to record each request.
    mutable int asked = 0;
};

// Throws from its event handler: a std::exception for one event type, anything else for another.
class Thrower : public QObject
{
public:
    // The types sit above QEvent::User so they never clash with Qt's own. ThrowStd and ThrowOther
    // pick which kind of exception escapes, and Count shows that dispatch kept going afterwards.
    static constexpr QEvent::Type ThrowStd = QEvent::Type(QEvent::User + 1);
    static constexpr QEvent::Type ThrowOther = QEvent::Type(QEvent::User + 2);
    static constexpr QEvent::Type Count = QEvent::Type(QEvent::User + 3);

    int counted = 0;

protected:
    // Throwing from event() sends the exception out through the event loop's dispatch, where the
    // Application under test has to catch and report it.
    bool event(QEvent* e) override
    {
        if (e->type() == ThrowStd)
            throw std::runtime_error("channel out of range");
        // An int carries no message, so the report has to fall back on a generic text of its own.
        if (e->type() == ThrowOther)
            throw 42;
        if (e->type() == Count) {
            ++counted;
            // Count is marked handled. Every other type goes to QObject::event unchanged.
            return true;
        }
        return QObject::event(e);
    }
};

// What a message box showed, seen while it was open.
struct SeenBox
{
    // Tests compare this to 1 to show that exactly one box appeared per call or escaped exception.
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    // QPointer turns null if the parent is destroyed, so reading it after the box has closed
    // cannot dangle.
    QPointer<QWidget> parent;
};

// Watches for modal message boxes, notes what they show and presses OK.
class BoxCloser : public QObject
{
public:
    SeenBox seen;

    BoxCloser()
    {
        // A timer is used because the box runs its own modal loop, and that loop keeps firing this
        // timer while the box is open.
        connect(&timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is modal yet, or it is not shown yet, the tick does nothing and
            // the next tick tries again.
            if (!box || !box->isVisible())
                return;
            ++seen.count;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            seen.format = box->textFormat();
            seen.modality = box->windowModality();
            seen.parent = box->parentWidget();
            // OK is clicked when the box has one, so the box closes through its normal accept
            // path. Any other box is rejected.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        // The timer lives as long as the closer, so a closer on a test's stack watches only during
        // that test.
        timer.start(10);
    }

private:
    QTimer timer;
};

} // namespace

class tst_Application : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void escapedExceptionIsReportedAndTheLoopGoesOn_data();
    void escapedExceptionIsReportedAndTheLoopGoesOn();
    void informationBox_data();
    void informationBox();
    void styleIcons_data();
    void styleIcons();
    void reportWithoutApplication_data();
    void reportWithoutApplication();
};

void tst_Application::initTestCase()
{
    // main has to have built an Application rather than a plain QApplication, or the exception
    // reporting under test would not exist.
    QVERIFY(qobject_cast<Application*>(QCoreApplication::instance()));
    // Every report is expected to carry this title as its window title.
    platform::setApplicationTitle(QStringLiteral("Tintwell 1.20"));
}

void tst_Application::escapedExceptionIsReportedAndTheLoopGoesOn_data()
{
    QTest::addColumn<int>("eventType");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("standard exception: its message")
        << int(Thrower::ThrowStd) << QStringList() << QStringLiteral("channel out of range");
    QTest::newRow("anything else: a message of its own")
        << int(Thrower::ThrowOther) << QStringList()
        << QStringLiteral("An unexpected error occurred.");
    // The /SWEDISH argument switches the generic message to the Swedish text expected here.
    QTest::newRow("anything else, a Swedish run")
        << int(Thrower::ThrowOther) << QStringList{QStringLiteral("/SWEDISH")}
        << QStringLiteral("Ett ov\u00e4ntat fel intr\u00e4ffade.");
}

void tst_Application::escapedExceptionIsReportedAndTheLoopGoesOn()
{
    QFETCH(int, eventType);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    platform::setCommandLineArguments(arguments);
    // The guard resets the arguments even when a QCOMPARE returns early, so later rows do not run
    // with a leftover /SWEDISH.
    const auto resetArguments = qScopeGuard([] { platform::resetCommandLineArguments(); });
    BoxCloser closer;
    Thrower thrower;
    // The throwing event is posted before Count. Count can only be handled if dispatch survives
    // the exception.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(eventType)));
    QCoreApplication::postEvent(&thrower, new QEvent(Thrower::Count));
    QTRY_COMPARE(thrower.counted, 1);
    // There should be exactly one box, so the exception was reported once and not once per nested
    // loop.
    QCOMPARE(closer.seen.count, 1);
    QCOMPARE(closer.seen.text, message);
    QCOMPARE(closer.seen.title, QStringLiteral("Tintwell 1.20"));
    QCOMPARE(closer.seen.icon, QMessageBox::Critical);
    QCOMPARE(closer.seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The first count was dispatched while the report was open, by the message box's own
    // loop; this one comes after the box has closed, through the test's loop.
    QCoreApplication::postEvent(&thrower, new QEvent(Thrower::Count));
    QTRY_COMPARE(thrower.counted, 2);
}

void tst_Application::informationBox_data()
{
    QTest::addColumn<bool>("withOwner");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("over its owner's window")
        << true << QStringLiteral("Skapat av A. Person. (https://example.org)")
        << QStringLiteral("Om Tintwell 1.20");
    QTest::newRow("markup shown as it stands")
        << true << QStringLiteral("<b>not bold</b>") << QStringLiteral("<i>About</i>");
    QTest::newRow("without an owner") << false << QStringLiteral("Body") << QStringLiteral(" ");
}

void tst_Application::informationBox()
{
    QFETCH(bool, withOwner);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    installMessageBoxService();

    QWidget window;
    // The owner passed in is a child widget, but the expected parent is its top-level window: the
    // box is placed over the owner's window.
    auto* child = new QWidget(&window);
    window.resize(377, 449);
    window.show();
    // The window must be exposed so that a window-modal box has a shown window to attach to.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    BoxCloser closer;
    // The call blocks in the box's modal loop until the closer presses OK, so the record below is
    // complete.
    platform::MessageBoxW(withOwner ? child : nullptr, text, caption);

    QCOMPARE(closer.seen.count, 1);
    QCOMPARE(closer.seen.text, text);
    QCOMPARE(closer.seen.title, caption);
    QCOMPARE(closer.seen.icon, QMessageBox::Information);
    QCOMPARE(closer.seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Plain text makes the markup row's tags appear exactly as typed.
    QCOMPARE(closer.seen.format, Qt::PlainText);
    QCOMPARE(closer.seen.parent.data(), withOwner ? &window : nullptr);
    // With an owner the box blocks only that window. Without one it blocks the whole application.
    QCOMPARE(closer.seen.modality, withOwner ? Qt::WindowModal : Qt::ApplicationModal);
}

void tst_Application::styleIcons_data()
{
    QTest::addColumn<QStyle::StandardPixmap>("which");
    QTest::addColumn<bool>("deferred");
    QTest::newRow("menu bar overflow") << QStyle::SP_ToolBarHorizontalExtensionButton << true;
    QTest::newRow("tool bar overflow") << QStyle::SP_ToolBarVerticalExtensionButton << true;
    QTest::newRow("message box") << QStyle::SP_MessageBoxInformation << false;
}

void tst_Application::styleIcons()
{
    QFETCH(QStyle::StandardPixmap, which);
    QFETCH(bool, deferred);
    auto* base = new CountingStyle;
    ApplicationStyle style(base);
    // A separate Fusion instance renders the expected pixels, so the comparison does not rely on
    // the style under test.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QImage expected = fusion->standardIcon(which).pixmap(QSize(16, 16)).toImage();
    QVERIFY(!expected.isNull());

    // A deferred icon is read only when it is drawn, and is then the base style's.
    const QIcon icon = style.standardIcon(which);
    QVERIFY(!icon.isNull());
    // A deferred icon has not asked the base yet. An ordinary one has already asked once.
    QCOMPARE(base->asked, deferred ? 0 : 1);
    QCOMPARE(icon.pixmap(QSize(16, 16)).toImage(), expected);
    // After one draw both kinds have asked exactly once: the deferred icon asked now, and the
    // ordinary one did not ask again.
    QCOMPARE(base->asked, 1);
    const QIcon copy = icon;
    QCOMPARE(copy.pixmap(QSize(16, 16)).toImage(), expected);
    // Drawing a copy does not ask the base again, so the resolved icon is shared rather than
    // fetched per copy.
    QCOMPARE(base->asked, 1);
}

void tst_Application::reportWithoutApplication_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("a message") << u"channel out of range"_qs
                               << QByteArray("tintwell: channel out of range\n");
    QTest::newRow("no message") << QString()
                                << QByteArray("tintwell: An unexpected error occurred.\n");
}

// Before the application object exists (or after it has gone) there is no message box to show:
// the report is one line on standard error, and the program goes on. Run in a process of its
// own, this program started without its application object.
void tst_Application::reportWithoutApplication()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, printed);
    QProcess child;
    QStringList arguments{u"--report-without-application"_qs};
    // The "no message" row passes no second argument at all, so the child receives a null QString
    // rather than an empty one.
    if (!message.isNull())
        arguments << message;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Standard error must hold exactly one line, program-name prefix and newline included.
    QCOMPARE(child.readAllStandardError(), printed);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("went on\n"));
}

int main(int argc, char* argv[])
{
    // This check runs before Application is constructed, so ReportException runs with no
    // application object, which is the case under test.
    if (argc >= 2 && std::strcmp(argv[1], "--report-without-application") == 0) {
        // When the argument is absent the message is null, and the expected output shows the
        // generic text in its place.
        ReportException(argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString());
        // This is printed only if ReportException returned, which proves the program went on.
        std::printf("went on\n");
        return 0;
    }
    // The Application has to exist before qExec; initTestCase checks its type.
    Application app(argc, argv);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
