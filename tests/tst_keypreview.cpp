// The window's key preview on a small window of its own: a line edit, a button, a scroll bar
// with a label, a menu bar with a menu on the label's access key.
#include "KeyPreview.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

struct Window
{
    Window()
    {
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        edit = new QLineEdit(central);
        button = new QPushButton(QStringLiteral("Button"), central);
        bar = new QScrollBar(Qt::Horizontal, central);
        bar->setFocusPolicy(Qt::StrongFocus);
        label = new QLabel(QStringLiteral("&Hex"), central);
        label->setBuddy(edit);
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
                           static_cast<QWidget*>(button), static_cast<QWidget*>(bar)})
            layout->addWidget(w);
        window.setCentralWidget(central);
        help = window.menuBar()->addMenu(QStringLiteral("&Help"));
        help->addAction(QStringLiteral("About"));
        preview = std::make_unique<KeyPreview>(&window, window.menuBar(),
                                               [this](int key, Qt::KeyboardModifiers modifiers) {
                                                   seen.append({key, modifiers});
                                               });
        preview->setLabels({label});
    }

    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const Key&) const = default;
    };

    QMainWindow window;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QScrollBar* bar = nullptr;
    QLabel* label = nullptr;
    QMenu* help = nullptr;
    std::unique_ptr<KeyPreview> preview;
    QList<Key> seen;
};

} // namespace

class tst_KeyPreview : public QObject
{
    Q_OBJECT

private slots:
    void eachKeyOnce_data();
    void eachKeyOnce();
    void keysOfOtherWindowsAreNotSeen();
    void menuBarKeysAreNotPreviewed();
    void typedCharacters_data();
    void typedCharacters();
    void consumedKeyNeverReachesTheEdit();
    void labelAccessKeyWinsOverMenu();
    void endsWithItsOwner();
};

void tst_KeyPreview::eachKeyOnce_data()
{
    QTest::addColumn<int>("focus"); // 0 edit, 1 scroll bar, 2 button
    QTest::addColumn<bool>("toWindow");
    QTest::newRow("edit") << 0 << false;
    QTest::newRow("scroll bar") << 1 << false;
    QTest::newRow("button") << 2 << false;
    QTest::newRow("sent to the window itself") << 0 << true;
}

// F8 is ignored by every control and climbs to the window, the same event object at each
// level: it must be previewed once. Presses in a row reuse the event's address, and each is a
// new key.
void tst_KeyPreview::eachKeyOnce()
{
    QFETCH(int, focus);
    QFETCH(bool, toWindow);
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QWidget* const controls[] = {w.edit, w.bar, w.button};
    QWidget* focused = controls[focus];
    focused->setFocus();
    QWidget* target = toWindow ? static_cast<QWidget*>(&w.window) : focused;
    for (int press = 1; press <= 3; ++press) {
        QTest::keyClick(target, Qt::Key_F8);
        QCOMPARE(w.seen.size(), press);
        QVERIFY(w.seen.last() == (Window::Key{Qt::Key_F8, Qt::NoModifier}));
    }
    // QTest presses Shift itself first, a key of its own.
    QTest::keyClick(target, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(w.seen.size(), 5);
    QCOMPARE(w.seen[3].key, int(Qt::Key_Shift));
    QVERIFY(w.seen[4] == (Window::Key{Qt::Key_F8, Qt::ShiftModifier}));
}

void tst_KeyPreview::keysOfOtherWindowsAreNotSeen()
{
    Window w;
    QLineEdit other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_F8);
    QTest::keyClick(&other, Qt::Key_X);
    QVERIFY(w.seen.isEmpty());
    QCOMPARE(other.text(), u"x"_qs);
}

void tst_KeyPreview::menuBarKeysAreNotPreviewed()
{
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTest::keyClick(w.window.menuBar(), Qt::Key_Escape);
    QVERIFY(w.seen.isEmpty());
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(w.seen.size(), 1);
}

void tst_KeyPreview::typedCharacters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QChar>("typed");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << QChar(13);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QChar(13);
    QTest::newRow("a letter") << int(Qt::Key_B) << int(Qt::NoModifier) << QChar(u'b');
}

void tst_KeyPreview::typedCharacters()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QChar, typed);
    Window w;
    QList<QChar> received;
    w.preview->setKeyPress(w.edit, [&](QChar& c) { received.append(c); });
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Keys that type nothing are not handed on.
    QTest::keyClick(w.edit, Qt::Key_F8);
    QCOMPARE(received, QList<QChar>{typed});
    // The window saw both keys first.
    QCOMPARE(w.seen.size(), 2);
    // The same keys on another control of the window are not the edit's.
    w.button->setFocus();
    QTest::keyClick(w.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(received.size(), 1);
}

void tst_KeyPreview::consumedKeyNeverReachesTheEdit()
{
    Window w;
    w.preview->setKeyPress(w.edit, [](QChar& c) {
        if (c == u'x')
            c = QChar();
    });
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setFocus();
    QTest::keyClicks(w.edit, u"axb"_qs);
    QCOMPARE(w.edit->text(), u"ab"_qs);
    QCOMPARE(w.seen.size(), 3);
}

// Alt+H is both the label's and the Help menu's. Left to Qt, the presses would alternate
// between the two; the label must win every time and the menu never open.
void tst_KeyPreview::labelAccessKeyWinsOverMenu()
{
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    for (int round = 0; round < 4; ++round) {
        w.button->setFocus();
        QTest::keyClick(&w.window, Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), w.edit);
        QVERIFY(!w.help->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
    }
    // Without the label among the preview's, the menu bar gets Alt+H at least once in a few
    // presses: the arbitration is what keeps it away.
    w.preview->setLabels({});
    bool menuOpened = false;
    for (int round = 0; round < 4 && !menuOpened; ++round) {
        w.button->setFocus();
        QTest::keyClick(&w.window, Qt::Key_H, Qt::AltModifier);
        menuOpened = QTest::qWaitFor([&] { return w.help->isVisible(); }, 200);
    }
    QVERIFY(menuOpened);
    w.help->close();
}

// The filter goes with the preview: a key after that reaches no handler.
void tst_KeyPreview::endsWithItsOwner()
{
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.preview.reset();
    QTest::keyClick(w.edit, Qt::Key_Z);
    QVERIFY(w.seen.isEmpty());
    QCOMPARE(w.edit->text(), u"z"_qs);
}

QTEST_MAIN(tst_KeyPreview)
#include "tst_keypreview.moc"
