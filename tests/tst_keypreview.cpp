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
#include <QShortcut>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <new>
#include <utility>
#include <vector>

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

// Holds every key as the accessibility bridge does while a screen reader looks at it: the key
// reaches the window, is kept, and a copy is posted once the reader has answered. A press that
// triggers a shortcut never gets this far, so it comes out before the keys held around it.
class ReaderHoldsKeys : public QObject
{
public:
    ReaderHoldsKeys() { QCoreApplication::instance()->installEventFilter(this); }

    ~ReaderHoldsKeys() override { answer(); }

    // The copies of the keys held so far, in the order the keys came.
    void answer()
    {
        auto keys = std::move(held);
        held.clear();
        for (auto& [target, key] : keys)
            QCoreApplication::postEvent(target, key.release());
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            event->spontaneous() && watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            held.emplace_back(
                watched, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                     key->nativeScanCode(), key->nativeVirtualKey(),
                                                     key->nativeModifiers(), key->text()));
            return true;
        }
        return false;
    }

private:
    std::vector<std::pair<QObject*, std::unique_ptr<QKeyEvent>>> held;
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
    void accessKeyUnderAReader_data();
    void accessKeyUnderAReader();
    void readersCopyWhereTheAltWas();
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

// Under a screen reader an access key's letter can overtake its Alt: the shortcut runs at once,
// and Alt comes in again when the reader has seen it. That must not leave the menu bar waiting
// for a menu key, with the focus taken from the control, whenever the reader answers. Alt alone
// still hands the keys to the menu bar.
void tst_KeyPreview::accessKeyUnderAReader_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("accessKey");
    // a/A: Alt down/up, w/W: W down/up, "|": the reader answers for the keys held so far.
    QTest::newRow("access key, answered after the keys") << u"awWA|"_qs << true;
    QTest::newRow("access key, answered before Alt goes up") << u"awW|A|"_qs << true;
    QTest::newRow("access key, answered before W goes up") << u"aw|WA|"_qs << true;
    QTest::newRow("access key, answered at each key") << u"a|w|W|A|"_qs << true;
    // xdotool lets go of Alt first.
    QTest::newRow("Alt up first, answered before it") << u"aw|AW|"_qs << true;
    QTest::newRow("Alt up first, answered after the keys") << u"awAW|"_qs << true;
    QTest::newRow("Alt up first, answered at each key") << u"a|w|A|W|"_qs << true;
    QTest::newRow("Alt alone, answered after the keys") << u"aA|"_qs << false;
    QTest::newRow("Alt alone, answered at each key") << u"a|A|"_qs << false;
}

void tst_KeyPreview::accessKeyUnderAReader()
{
    QFETCH(QString, keys);
    QFETCH(bool, accessKey);
    Window w;
    int triggered = 0;
    QShortcut shortcut(QKeySequence(Qt::ALT | Qt::Key_W), &w.window);
    connect(&shortcut, &QShortcut::activated, &w.window, [&] { ++triggered; });
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QWindow* window = w.window.windowHandle();
    w.bar->setFocus();
    {
        ReaderHoldsKeys reader;
        // As the X server reports them: the modifiers held before each key.
        for (QChar step : keys) {
            if (step == u'a')
                QTest::simulateEvent(window, true, Qt::Key_Alt, Qt::NoModifier, {}, false);
            else if (step == u'A')
                QTest::simulateEvent(window, false, Qt::Key_Alt, Qt::AltModifier, {}, false);
            else if (step == u'w')
                QTest::simulateEvent(window, true, Qt::Key_W, Qt::AltModifier, u"w"_qs, false);
            else if (step == u'W')
                QTest::simulateEvent(window, false, Qt::Key_W, Qt::AltModifier, u"w"_qs, false);
            else
                reader.answer();
        }
    }
    QCOMPARE(triggered, accessKey ? 1 : 0);
    if (!accessKey) {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.window.menuBar()));
        QTest::keyClick(w.window.menuBar(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), w.bar);
        return;
    }
    QCOMPARE(QApplication::focusWidget(), w.bar);
    w.seen.clear();
    QTest::keyClick(window, Qt::Key_F8);
    QCOMPARE(w.seen, (QList<Window::Key>{{Qt::Key_F8, Qt::NoModifier}}));
}

// The reader's copy of Alt is a new event, which may well be made where the first one was once
// that one is gone (both live on the stack). It must still be known for a copy, and the first
// one, offered to the parents of its receiver, must still go through.
void tst_KeyPreview::readersCopyWhereTheAltWas()
{
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.bar->setFocus();
    // The Alt overrides that reach the scroll bar and its parent, past the preview.
    struct Reached : QObject
    {
        QList<std::pair<QObject*, bool>> overrides; // receiver, spontaneous
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ShortcutOverride &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
                overrides.append({watched, event->spontaneous()});
            return false;
        }
    } reached;
    QWidget* parent = w.bar->parentWidget();
    w.bar->installEventFilter(&reached);
    parent->installEventFilter(&reached);

    alignas(QKeyEvent) unsigned char place[sizeof(QKeyEvent)];
    // The Alt from the X server: Qt asks the focus widget whether it overrides a shortcut,
    // then its parents, with the same event.
    auto* original = new (place) QKeyEvent(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    original->setTimestamp(4711);
    QSpontaneKeyEvent::setSpontaneous(original);
    QApplication::instance()->notify(w.bar, original);
    original->~QKeyEvent();
    // The reader has seen the key: its copy, made in the same place, carries no time.
    auto* copy = new (place) QKeyEvent(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QVERIFY(static_cast<void*>(copy) == static_cast<void*>(original));
    QCoreApplication::sendEvent(w.bar, copy);
    copy->~QKeyEvent();

    const QList<std::pair<QObject*, bool>> expected{{w.bar, true}, {parent, false}};
    QCOMPARE(reached.overrides, expected);
}

QTEST_MAIN(tst_KeyPreview)
#include "tst_keypreview.moc"
