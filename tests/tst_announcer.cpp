// The announcer: what a screen reader receives from it, and that it is never seen, focused or
// clicked.
#include "AccessibleEvents.h"
#include "Announcer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace {

// A window whose presses are counted, to see that the announcer lets them through.
class Surface : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class tst_Announcer : public QObject
{
    Q_OBJECT

private slots:
    void reachesReadersAsNotification();
    void announcesEveryMessage();
    void waitsForItsWindow();
    void saysNothingAgainOnActivation();
    void focusedBoxSaysTheWaitingCode();
    void staysOutOfTheWay();
};

void tst_Announcer::reachesReadersAsNotification()
{
    AccessibleEvents events;
    QWidget window;
    auto* announcer = new Announcer(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(announcer);
    QVERIFY(notification);
    QCOMPARE(notification->role(), QAccessible::Notification);
    // A reader drops what comes from an invisible object.
    QVERIFY(!notification->state().invisible);
    QVERIFY(!notification->state().focusable);
    QCOMPARE(notification->parent()->object(), &window);

    announcer->announce(u"Colour #336699"_qs);
    QCOMPARE(events.announcements(), QStringList{u"Colour #336699"_qs});
    QCOMPARE(notification->text(QAccessible::Name), u"Colour #336699"_qs);
}

// Every call is heard once, a repeated message too (Esc at black still says the colour).
void tst_Announcer::announcesEveryMessage()
{
    AccessibleEvents events;
    QWidget window;
    auto* announcer = new Announcer(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QStringList messages{u"Colour #000000"_qs, u"Colour #000000"_qs, u"Färg #FFCC00"_qs,
                               u"inte en färgkod"_qs};
    for (const QString& message : messages)
        announcer->announce(message);
    QCOMPARE(events.announcements(), messages);
    QCOMPARE(announcer->lastMessage(), messages.last());
}

// While another window is active (a dialog still closing, the screen picker), a message waits
// for its own window to come back, so that a reader's presentation of that window does not cut
// it short; of several, the newest is heard, once.
void tst_Announcer::waitsForItsWindow()
{
    AccessibleEvents events;
    QWidget window;
    auto* announcer = new Announcer(&window);
    QWidget other;
    window.show();
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    announcer->announce(u"Colour #111111"_qs);
    announcer->announce(u"Colour #222222"_qs);
    QCOMPARE(events.announcements(), QStringList());

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(events.announcements(), QStringList{u"Colour #222222"_qs});
    QTest::qWait(20);
    QCOMPARE(events.announcements(), QStringList{u"Colour #222222"_qs});
}

// A message is heard once: the window coming back (after a dialog, the picker, another
// program) does not say the last one again, however often it comes back.
void tst_Announcer::saysNothingAgainOnActivation()
{
    AccessibleEvents events;
    QWidget window;
    auto* announcer = new Announcer(&window);
    QWidget other;
    window.show();
    other.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    announcer->announce(u"Colour #336699"_qs);
    QCOMPARE(events.announcements(), QStringList{u"Colour #336699"_qs});

    // Also after a message that had to wait for the window.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    announcer->announce(u"Colour #112233"_qs);
    const QStringList heard{u"Colour #336699"_qs, u"Colour #112233"_qs};
    for (int round = 0; round < 3; ++round) {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(events.announcements(), heard);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The announcer's deferred send runs from the event loop: give it every chance to.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(events.announcements(), heard);
}

// A message that waited for its window is not given when the window comes back with the focus
// on a line edit that shows its code (the hex box after a pick): a reader reads the box, code
// and all, as the window comes back. A box that shows another code does not stand in for it.
void tst_Announcer::focusedBoxSaysTheWaitingCode()
{
    AccessibleEvents events;
    QWidget window;
    auto* announcer = new Announcer(&window);
    auto* box = new QLineEdit(u"#350000"_qs, &window);
    QWidget other;
    window.show();
    other.show();
    box->setFocus();
    for (const auto& [message, heard] :
         {std::pair{u"Colour #350000"_qs, QStringList()},
          std::pair{u"Colour #FF0000"_qs, QStringList{u"Colour #FF0000"_qs}}}) {
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        announcer->announce(message);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), box);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(events.announcements(), heard);
    }
}

// Nothing of the window's picture, focus chain or pointer handling changes with an announcer in
// its corner.
void tst_Announcer::staysOutOfTheWay()
{
    Surface window;
    window.setFixedSize(60, 40);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x99, 0x34));
    window.setPalette(palette);
    auto* first = new QLineEdit(&window);
    first->setGeometry(10, 10, 40, 10);
    auto* second = new QLineEdit(&window);
    second->setGeometry(10, 25, 40, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage before = window.grab().toImage();

    auto* announcer = new Announcer(&window);
    announcer->show();
    announcer->announce(u"Colour #336699"_qs);
    QVERIFY(announcer->isVisible());
    QCOMPARE(window.grab().toImage(), before);

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);

    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(0, 0));
    QCOMPARE(window.presses, 1);
}

QTEST_MAIN(tst_Announcer)
#include "tst_announcer.moc"
