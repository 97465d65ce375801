// The main window's commands: the four buttons, Enter in the hex box, Esc, F8 and F12, the
// swatch double-click, Copy Colour As and Paste Colour, Quit and About. Each is checked for the
// colour it leaves, the text of the hex box, the change events of the three scroll bars and the
// number of refreshes that drew.
#include "Announcer.h"
#include "FormToolz.h"
#include "ImageControl.h"
#include "Main.h"
#include "PaintBox.h"
#include "Test.h"
#include "Texts.h"
#include "WindowTestSupport.h"

#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <utility>

using namespace WindowTestSupport;

namespace {

// Formats a colour the way the hex box shows it: '#' and six upper-case hex digits. QColor(10, 20,
// 30) gives "#0A141E", the text the tests compare with the box.
QString codeOf(const QColor& colour)
{
    return colour.name(QColor::HexRgb).toUpper();
}

// Records every key press that reaches one control, together with what the window looked like
// at that moment, so a test can tell whether the window's key handler ran first.
class KeyRecorder : public QObject
{
public:
    // One key press as the control received it: the key code, and the window's colour and web-safe
    // view flag read at that same moment.
    struct Seen
    {
        int key;
        QColor colour;
        bool webSafeView;
    };

    // Installs itself as an event filter on the control, so it sees each event before the control
    // handles it. It keeps a reference to the window, which must outlive the recorder; Qt removes
    // the filter when the recorder is destroyed.
    KeyRecorder(QWidget* control, const TfrmMain& w) : w_(w) { control->installEventFilter(this); }
    QList<Seen> seen;

protected:
    // Returning false lets every event, key presses included, go on to the control unchanged, so
    // recording never alters what the test measures.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            seen.append({static_cast<QKeyEvent*>(event)->key(), colourOf(w_), WebSafeView});
        return false;
    }

private:
    const TfrmMain& w_;
};

// True when every channel of every pixel is a multiple of 51, that is one of 0, 51, 102, 153, 204
// or 255. A pixel (100, 102, 153) fails on its red channel. An image with no pixels counts as
// web-safe.
bool isWebSafe(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) % 51 || qGreen(p) % 51 || qBlue(p) % 51)
                return false;
        }
    }
    return true;
}

// The control that has the focus when a key is pressed, as a table column.
enum class Focus { HexBox, GreenBar, LighterButton };

// Maps a table value to the window's widget that gets the focus. The switch returns for each of
// the three enumerators, so the line after it is not meant to be reached.
QWidget* focusedControl(const TfrmMain& w, Focus focus)
{
    switch (focus) {
    case Focus::HexBox:
        return w.txtHexValue;
    case Focus::GreenBar:
        return w.sbG;
    case Focus::LighterButton:
        return w.btnLighter;
    }
    Q_UNREACHABLE();
}

// A button of the window as a table column.
using Button = QPushButton* TfrmMain::*;

// How a command is reached, as a table column.
enum class Way { Menu, Keys, Swatch };

// The item texts of a menu, separators left out.
QStringList itemTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// The swatch's context menu, opened by a right click on it.
QMenu* openSwatchMenu(TfrmMain& w)
{
    // The event carries the point (12, 12) both in swatch coordinates and mapped to the screen, as
    // a real right click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(12, 12),
                            w.pbColor->mapToGlobal(QPoint(12, 12)));
    // The function goes on as soon as sendEvent returns, so the menu must be shown as a popup
    // rather than run in a blocking loop; it is then found as the active popup.
    QApplication::sendEvent(w.pbColor, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Any other popup, or none, gives null, so callers fail at their QVERIFY instead of working on
    // the wrong menu.
    return menu == w.swatchMenu() ? menu : nullptr;
}

// How the colour dialog ends: accepted, rejected, or by the keys F8 and then Esc typed into
// it, which belong to the dialog and not to the main window.
enum class DialogEnding { Accept, Reject, Keys };

// What a clipboard owner in another program gives Qt, counting each question: `slow` ones take
// longer than the owner is waited for, as one that is stopped or hung does.
class ClipboardOwner : public QMimeData
{
public:
    // formats is what the owner claims to offer. slowFormats makes each formats() call sleep 1.1
    // seconds, while retrieveData always sleeps that long.
    ClipboardOwner(QStringList formats, bool slowFormats)
        : offered_(std::move(formats)), slowFormats_(slowFormats)
    {}

    // These are mutable because Qt asks through const methods; the tests read them after a paste
    // to count how often the window asked.
    mutable int formatQuestions = 0;
    mutable int dataQuestions = 0;

    QStringList formats() const override
    {
        ++formatQuestions;
        if (slowFormats_)
            QThread::msleep(1100);
        return offered_;
    }
    // Goes through formats(), so each hasFormat call also counts as a format question and, when
    // formats are slow, waits as long.
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    // Every data request sleeps and then returns an empty QVariant, whatever format was asked for,
    // so an offered text never arrives.
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        ++dataQuestions;
        QThread::msleep(1100);
        return {};
    }

private:
    QStringList offered_;
    bool slowFormats_;
};

} // namespace

// The macros stand outside the anonymous namespace, at global scope, so QTest data columns and
// QFETCH can hold these four types.
Q_DECLARE_METATYPE(Focus)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(DialogEnding)

class tst_Commands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void buttons_data();
    void buttons();
    void hexEnter_data();
    void hexEnter();
    void hexBoxTakesSevenCharacters();
    void escape_data();
    void escape();
    void keysGoOnToTheControl_data();
    void keysGoOnToTheControl();
    void keysLeavingTheMenuBarBelongToIt_data();
    void keysLeavingTheMenuBarBelongToIt();
    void webSafeViewTwice_data();
    void webSafeViewTwice();
    void preview_data();
    void preview();
    void windowGoneDuringPreview();
    void colourDialog_data();
    void colourDialog();
    void swatchDoubleClick_data();
    void swatchDoubleClick();
    void fileMenuAccessKeys_data();
    void fileMenuAccessKeys();
    void copyAs_data();
    void copyAs();
    void paste_data();
    void paste();
    void pasteWithoutAnswer_data();
    void pasteWithoutAnswer();
    void about_data();
    void about();
    void quit_data();
    void quit();
};

void tst_Commands::initTestCase()
{
    // Quit closes the window; the test program itself must go on.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Runs after every test row. It deletes the preview window a row may have made and resets the
// command line arguments, the message box service and the two global flags, so no row inherits
// another's state.
void tst_Commands::cleanup()
{
    delete frmTest;
    frmTest = nullptr;
    platform::resetCommandLineArguments();
    platform::setMessageBoxService({});
    RefreshBlocked = false;
    WebSafeView = false;
}

void tst_Commands::buttons_data()
{
    // Each row names the button to click, the start colour, the colour expected right after the
    // web-safe step, the final colour, and the counts of scroll bar change events and refreshes.
    QTest::addColumn<Button>("button");
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QColor>("webSafe");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("refreshes");

    // Web-safe rounds each channel to the nearest multiple of 51: 24 to 0, 25 to 51 and 229 to
    // 255. All three channels move, so 3 change events, in one refresh.
    QTest::newRow("web-safe") << Button(&TfrmMain::btnWebSafe) << QColor(24, 25, 229)
                              << QColor(0, 51, 255) << QColor(0, 51, 255) << 3 << 1;
    // The colour is already web-safe, so nothing changes, yet the click still refreshes once.
    QTest::newRow("web-safe, already web-safe")
        << Button(&TfrmMain::btnWebSafe) << QColor(51, 102, 153) << QColor(51, 102, 153)
        << QColor(51, 102, 153) << 0 << 1;
    // Darker first makes the colour web-safe: (100, 130, 20) becomes (102, 153, 0), with 3
    // changes. It then subtracts 51 from each channel to get (51, 102, 0). Blue is already 0 and
    // stays, so 2 more changes, 5 in all, over 2 refreshes.
    QTest::newRow("darker") << Button(&TfrmMain::btnDarker) << QColor(100, 130, 20)
                            << QColor(102, 153, 0) << QColor(51, 102, 0) << 5 << 2;
    // Lighter adds 51 after the same web-safe step, so (102, 153, 0) becomes (153, 204, 51). Each
    // channel changes in both steps, so 6 events.
    QTest::newRow("lighter") << Button(&TfrmMain::btnLighter) << QColor(100, 130, 20)
                             << QColor(102, 153, 0) << QColor(153, 204, 51) << 6 << 2;
    // Each 230 rounds up to 255 (3 changes), and lighter cannot go past 255, so nothing more
    // changes; there are still 2 refreshes.
    QTest::newRow("lighter stops at 255")
        << Button(&TfrmMain::btnLighter) << QColor(230, 230, 230) << QColor(255, 255, 255)
        << QColor(255, 255, 255) << 3 << 2;
    // At black neither step changes a channel, but both refreshes still happen; the same holds for
    // lighter at white below.
    QTest::newRow("darker at black") << Button(&TfrmMain::btnDarker) << QColor(0, 0, 0)
                                     << QColor(0, 0, 0) << QColor(0, 0, 0) << 0 << 2;
    QTest::newRow("lighter at white") << Button(&TfrmMain::btnLighter) << QColor(255, 255, 255)
                                      << QColor(255, 255, 255) << QColor(255, 255, 255) << 0 << 2;
    // 30 and 60 both round to 51 while 255 stays (2 changes). Darker then gives 0, 0 and 204 (3
    // changes): red and green stop at 0 rather than going below it.
    QTest::newRow("darker stops at 0") << Button(&TfrmMain::btnDarker) << QColor(30, 60, 255)
                                       << QColor(51, 51, 255) << QColor(0, 0, 204) << 5 << 2;
}

void tst_Commands::buttons()
{
    QFETCH(Button, button);
    QFETCH(QColor, start);
    QFETCH(QColor, webSafe);
    QFETCH(QColor, expected);
    QFETCH(int, changes);
    QFETCH(int, refreshes);

    auto w = makeWindow();
    setColour(*w, start);
    // Applies the member pointer from the table to this window to get the button to click.
    QPushButton* pressed = (*w).*button;
    // The colour after the web-safe step, seen right after its own refresh.
    QColor afterWebSafe;
    QString hexAfterWebSafe;
    // The lambda records colour and hex text whenever the web-safe button is clicked. The darker
    // and lighter rows expect their web-safe colour here too, so those buttons must take that step
    // through the same button.
    connect(w->btnWebSafe, &QPushButton::clicked, w.get(), [&] {
        afterWebSafe = colourOf(*w);
        hexAfterWebSafe = w->txtHexValue->text();
    });
    // Made after setColour, so the changes made while preparing the colour are not counted; the
    // refresh count below is taken as a difference for the same reason.
    const ChangeCounter changeEvents(*w);
    const int before = w->refreshCount();

    pressed->click();

    QCOMPARE(afterWebSafe, webSafe);
    QCOMPARE(hexAfterWebSafe, codeOf(webSafe));
    QCOMPARE(colourOf(*w), expected);
    QCOMPARE(w->txtHexValue->text(), codeOf(expected));
    QCOMPARE(changeEvents.count(), changes);
    QCOMPARE(w->refreshCount() - before, refreshes);
    QVERIFY(!RefreshBlocked);
    // The bars are redrawn for the new colour: green and blue of the red bar are the new ones.
    QCOMPARE(QColor(w->pbR->image().pixel(0, 0)), QColor(0, expected.green(), expected.blue()));
}

void tst_Commands::hexEnter_data()
{
    // Columns: the text typed, which Enter key ends it, the start colour, the colour and box text
    // expected after Enter, the counts of change events and refreshes, and whether the whole box
    // text must be selected afterwards.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enterKey");
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<bool>("wholeSelected");

    const QColor shown(10, 20, 30);
    const QColor grey(9, 9, 9);
    // From black, #ff8000 gives (255, 128, 0). Red and green change and blue stays 0, so 2 events;
    // the box text is rewritten in upper case.
    QTest::newRow("lower case") << "#ff8000" << int(Qt::Key_Return) << QColor(0, 0, 0)
                                << QColor(255, 128, 0) << "#FF8000" << 2 << 1 << false;
    // An unreadable pair reads as 0: GG gives red 0, 00 gives green 0 and 10 gives blue 16.
    // Starting from (9, 9, 9), all three channels change.
    QTest::newRow("unreadable pair") << "#GG0010" << int(Qt::Key_Return) << grey << QColor(0, 0, 16)
                                     << "#000010" << 3 << 1 << false;
    // With every pair unreadable the result is black, still with one refresh and 3 changes from
    // grey.
    QTest::newRow("every pair unreadable") << "#x!z?-+" << int(Qt::Key_Return) << grey
                                           << QColor(0, 0, 0) << "#000000" << 3 << 1 << false;
    // The code already shown, typed again: no change events, one refresh, and the whole text ends
    // up selected.
    QTest::newRow("code already shown")
        << "#0A141E" << int(Qt::Key_Return) << shown << shown << "#0A141E" << 0 << 1 << true;
    QTest::newRow("code already shown, keypad Enter")
        << "#0A141E" << int(Qt::Key_Enter) << shown << shown << "#0A141E" << 0 << 1 << true;
    // The lower-case code of the shown colour changes nothing, but the box text is rewritten as
    // "#0A141E".
    QTest::newRow("colour already shown, lower case")
        << "#0a141e" << int(Qt::Key_Return) << shown << shown << "#0A141E" << 0 << 1 << false;
    // In this row and those below, the text is not seven characters starting with '#'. Enter
    // leaves both the colour and the text as they are and draws nothing.
    QTest::newRow("six characters")
        << "#12345" << int(Qt::Key_Return) << grey << grey << "#12345" << 0 << 0 << false;
    QTest::newRow("seven characters without #")
        << "FF80001" << int(Qt::Key_Return) << grey << grey << "FF80001" << 0 << 0 << false;
    QTest::newRow("# not first") << "F#F8000" << int(Qt::Key_Enter) << grey << grey << "F#F8000"
                                 << 0 << 0 << false;
    QTest::newRow("empty") << "" << int(Qt::Key_Return) << grey << grey << "" << 0 << 0 << false;
}

void tst_Commands::hexEnter()
{
    QFETCH(QString, typed);
    QFETCH(int, enterKey);
    QFETCH(QColor, start);
    QFETCH(QColor, expected);
    QFETCH(QString, text);
    QFETCH(int, changes);
    QFETCH(int, refreshes);
    QFETCH(bool, wholeSelected);

    auto w = showWindow();
    QVERIFY(w);
    setColour(*w, start);
    w->txtHexValue->setFocus();
    // Select all and then Delete empties the box, so the typed text replaces the current code
    // instead of being added to it.
    w->txtHexValue->selectAll();
    QTest::keyClick(w->txtHexValue, Qt::Key_Delete);
    QTest::keyClicks(w->txtHexValue, typed);
    QCOMPARE(w->txtHexValue->text(), typed);
    // Typing alone changes nothing.
    QCOMPARE(colourOf(*w), start);

    const ChangeCounter changeEvents(*w);
    // The recorder, spies and counters are made after typing, so they see only the Enter key.
    const KeyRecorder box(w->txtHexValue, *w);
    QSignalSpy returnPressed(w->txtHexValue, &QLineEdit::returnPressed);
    QSignalSpy editingFinished(w->txtHexValue, &QLineEdit::editingFinished);
    const int before = w->refreshCount();
    // Qt::Key_Enter is the keypad's Enter, so it is sent with the keypad modifier, as a real
    // keypad sends it.
    const Qt::KeyboardModifiers keypad =
        enterKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

    QTest::keyClick(w->txtHexValue, Qt::Key(enterKey), keypad);

    QCOMPARE(colourOf(*w), expected);
    QCOMPARE(w->txtHexValue->text(), text);
    QCOMPARE(changeEvents.count(), changes);
    QCOMPARE(w->refreshCount() - before, refreshes);
    QVERIFY(!RefreshBlocked);
    // The Enter is consumed whatever the text: the box never sees it.
    QVERIFY(box.seen.isEmpty());
    // Neither returnPressed nor editingFinished is emitted. The line edit emits them when it
    // handles Enter itself.
    QCOMPARE(returnPressed.count(), 0);
    QCOMPARE(editingFinished.count(), 0);
    // The focus stays in the hex box after Enter.
    QCOMPARE(QApplication::focusWidget(), w->txtHexValue);
    // Only the rows that type the shown code with the same digits expect the whole text to be
    // selected.
    if (wholeSelected)
        QCOMPARE(w->txtHexValue->selectedText(), text);
}

void tst_Commands::hexBoxTakesSevenCharacters()
{
    auto w = showWindow();
    QVERIFY(w);
    w->txtHexValue->setFocus();
    w->txtHexValue->selectAll();
    // The box keeps at most seven characters: the eighth typed, "0", is dropped, and a later "9"
    // is dropped too.
    QTest::keyClicks(w->txtHexValue, u"#ABCDEF0"_qs);
    QCOMPARE(w->txtHexValue->text(), u"#ABCDEF"_qs);
    QTest::keyClick(w->txtHexValue, Qt::Key_9);
    QCOMPARE(w->txtHexValue->text(), u"#ABCDEF"_qs);
    QTest::keyClick(w->txtHexValue, Qt::Key_Return);
    // The seven characters kept form a valid code, so Enter applies (0xAB, 0xCD, 0xEF), that is
    // (171, 205, 239).
    QCOMPARE(colourOf(*w), QColor(0xAB, 0xCD, 0xEF));
}

void tst_Commands::escape_data()
{
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QColor>("start");
    QTest::addColumn<int>("changes");

    // Esc sets black whatever the modifiers. The change count is the number of channels that were
    // not 0: (1, 2, 3) gives 3, (0, 200, 0) gives 1, white gives 3 and black gives 0.
    QTest::newRow("from the hex box")
        << Focus::HexBox << int(Qt::NoModifier) << QColor(1, 2, 3) << 3;
    QTest::newRow("from the hex box at black")
        << Focus::HexBox << int(Qt::NoModifier) << QColor(0, 0, 0) << 0;
    QTest::newRow("shift, from a scroll bar")
        << Focus::GreenBar << int(Qt::ShiftModifier) << QColor(0, 200, 0) << 1;
    QTest::newRow("ctrl, from a button")
        << Focus::LighterButton << int(Qt::ControlModifier) << QColor(255, 255, 255) << 3;
    QTest::newRow("at black, from a button")
        << Focus::LighterButton << int(Qt::NoModifier) << QColor(0, 0, 0) << 0;
}

void tst_Commands::escape()
{
    QFETCH(Focus, focus);
    QFETCH(int, modifiers);
    QFETCH(QColor, start);
    QFETCH(int, changes);

    auto w = showWindow();
    QVERIFY(w);
    setColour(*w, start);
    QWidget* focused = focusedControl(*w, focus);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);
    const ChangeCounter changeEvents(*w);
    const int before = w->refreshCount();

    // After the key the colour is black, the box shows "#000000", there is one refresh even when
    // the colour was already black, and the focus has moved to the red bar.
    QTest::keyClick(focused, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(colourOf(*w), QColor(0, 0, 0));
    QCOMPARE(w->txtHexValue->text(), u"#000000"_qs);
    QCOMPARE(changeEvents.count(), changes);
    QCOMPARE(w->refreshCount() - before, 1);
    QCOMPARE(QApplication::focusWidget(), w->sbR);
    QVERIFY(!RefreshBlocked);
}

void tst_Commands::keysGoOnToTheControl_data()
{
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<int>("key");

    // Three controls times three keys give nine rows, named for example "F8 to sbG".
    const std::pair<Focus, const char*> controls[] = {{Focus::HexBox, "txtHexValue"},
                                                      {Focus::GreenBar, "sbG"},
                                                      {Focus::LighterButton, "btnLighter"}};
    for (const auto& [focus, name] : controls) {
        QTest::addRow("Esc to %s", name) << focus << int(Qt::Key_Escape);
        QTest::addRow("F8 to %s", name) << focus << int(Qt::Key_F8);
        // A is an ordinary key, which the window's handler leaves to the control.
        QTest::addRow("A to %s", name) << focus << int(Qt::Key_A);
    }
}

// The window's key handler sees every key first, whichever control has the focus, and the key
// then reaches that control, once.
void tst_Commands::keysGoOnToTheControl()
{
    QFETCH(Focus, focus);
    QFETCH(int, key);

    auto w = showWindow();
    QVERIFY(w);
    setColour(*w, QColor(1, 2, 3));
    QWidget* focused = focusedControl(*w, focus);
    focused->setFocus();
    const KeyRecorder control(focused, *w);

    QTest::keyClick(focused, Qt::Key(key));

    // Exactly one recorded press shows the key was neither swallowed by the window nor delivered
    // twice.
    QCOMPARE(control.seen.size(), 1);
    QCOMPARE(control.seen.front().key, key);
    // What the window's handler does is done before the control sees the key.
    const QColor expected = key == Qt::Key_Escape ? QColor(0, 0, 0) : QColor(1, 2, 3);
    QCOMPARE(control.seen.front().colour, expected);
    QCOMPARE(control.seen.front().webSafeView, key == Qt::Key_F8);
    // The flag is still set after the key, so the control's own handling did not switch the view
    // back.
    QCOMPARE(WebSafeView, key == Qt::Key_F8);
}

void tst_Commands::keysLeavingTheMenuBarBelongToIt_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("F8") << int(Qt::Key_F8);
}

// Alt+F opens the File menu; Esc closes it and leaves the menu bar in keyboard mode, where a
// second key ends that mode. Those keys are the menu bar's, not commands of the window.
void tst_Commands::keysLeavingTheMenuBarBelongToIt()
{
    QFETCH(int, key);

    // English is passed so that Alt+F matches the File menu's access key in that language.
    auto w = showWindow(English);
    QVERIFY(w);
    const QColor colour(51, 102, 204);
    setColour(*w, colour);
    w->txtHexValue->setFocus();
    QTest::keyClick(w->txtHexValue, Qt::Key_F, Qt::AltModifier);
    // QTRY_VERIFY processes events until the menu's popup appears, because opening it is not
    // immediate.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Closing the popup with Esc leaves the focus on the menu bar, not back in the hex box.
    QCOMPARE(QApplication::focusWidget(), w->mnuMain);

    // This second key goes to the menu bar. The colour and the web-safe view must stay as they
    // were, so the window's handler did not act on it.
    QTest::keyClick(w->mnuMain, Qt::Key(key));

    QCOMPARE(colourOf(*w), colour);
    QVERIFY(!WebSafeView);
}

void tst_Commands::webSafeViewTwice_data()
{
    // The modifiers do not matter: F8 with Ctrl or Shift toggles the view too.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F8") << int(Qt::NoModifier);
    QTest::newRow("Ctrl+F8") << int(Qt::ControlModifier);
    QTest::newRow("Shift+F8") << int(Qt::ShiftModifier);
}

void tst_Commands::webSafeViewTwice()
{
    QFETCH(int, modifiers);

    auto w = showWindow();
    QVERIFY(w);
    const QColor start(10, 100, 200);
    setColour(*w, start);
    // The pictured controls are in the same order as the images returned by pictures, so their
    // accessible names label a failing check.
    const QList<const ImageView*> pictured{w->pbR, w->pbG, w->pbB, w->ImageSpectrum1,
                                           w->ImageSpectrum2};
    const auto pictures = [&] {
        return QList<QImage>{w->pbR->image(), w->pbG->image(), w->pbB->image(),
                             w->ImageSpectrum1->picture(), w->ImageSpectrum2->picture()};
    };
    // The pictures drawn in exact colours before the first F8 are kept to compare with both later
    // states.
    const QList<QImage> exact = pictures();
    const QImage swatch = w->pbColor->image();
    const ChangeCounter changeEvents(*w);

    int before = w->refreshCount();
    QTest::keyClick(w->sbG, Qt::Key_F8, Qt::KeyboardModifiers(modifiers));
    QVERIFY(WebSafeView);
    QCOMPARE(w->refreshCount() - before, 1);
    const QList<QImage> webSafe = pictures();
    // Each of the five pictures must differ from its exact form and contain only web-safe pixels.
    for (qsizetype i = 0; i < webSafe.size(); ++i) {
        QVERIFY2(webSafe[i] != exact[i], qPrintable(pictured[i]->accessibleName()));
        QVERIFY2(isWebSafe(webSafe[i]), qPrintable(pictured[i]->accessibleName()));
    }
    // The exact colour stays in the swatch and the hex box.
    QCOMPARE(w->pbColor->image(), swatch);
    QCOMPARE(w->txtHexValue->text(), codeOf(start));

    before = w->refreshCount();
    QTest::keyClick(w->sbG, Qt::Key_F8, Qt::KeyboardModifiers(modifiers));
    QVERIFY(!WebSafeView);
    QCOMPARE(w->refreshCount() - before, 1);
    const QList<QImage> back = pictures();
    // After the second F8, each picture is again identical, pixel for pixel, to its exact form.
    for (qsizetype i = 0; i < back.size(); ++i)
        QVERIFY2(back[i] == exact[i], qPrintable(pictured[i]->accessibleName()));

    QCOMPARE(colourOf(*w), start);
    // Toggling the view never touches the colour, so no scroll bar change events are counted.
    QCOMPARE(changeEvents.count(), 0);
}

void tst_Commands::preview_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("withPreview");
    QTest::newRow("F12") << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl+F12") << int(Qt::ControlModifier) << true;
    QTest::newRow("Shift+F12") << int(Qt::ShiftModifier) << true;
    // Without a preview window frmTest stays null, and F12 shows nothing.
    QTest::newRow("no preview window") << int(Qt::NoModifier) << false;
}

void tst_Commands::preview()
{
    QFETCH(int, modifiers);
    QFETCH(bool, withPreview);

    auto w = showWindow();
    QVERIFY(w);
    const QColor colour(12, 34, 56);
    setColour(*w, colour);
    w->txtHexValue->setFocus();
    const QImage bar = w->pbG->image();
    const QImage spectrum = w->ImageSpectrum1->picture();
    // frmTest is the global preview window that F12 shows; cleanup deletes it after the row.
    if (withPreview)
        frmTest = new TfrmTest;

    bool shown = false;
    TColor previewColour = clBlack;
    QRect previewGeometry;
    if (frmTest) {
        // When the preview shows, the lambda records its colour and geometry and then calls
        // FormKeyDown, which must end it with result 1.
        whenShown(frmTest, [&] {
            shown = true;
            previewColour = frmTest->Color();
            previewGeometry = frmTest->geometry();
            frmTest->FormKeyDown();
        });
        // A preview nothing ends must not hang the test.
        QTimer::singleShot(10000, frmTest, [] { frmTest->done(-1); });
    }

    QTest::keyClick(w->txtHexValue, Qt::Key_F12, Qt::KeyboardModifiers(modifiers));

    // QTRY_COMPARE waits for the preview to show; with no preview window, false matches at once.
    QTRY_COMPARE(shown, withPreview);
    if (withPreview) {
        QTRY_VERIFY(!frmTest->isVisible());
        // Result 1 comes from FormKeyDown; the guard timer would have ended the preview with -1.
        QCOMPARE(frmTest->result(), 1);
        // The preview shows the current colour, (12, 34, 56), and covers the whole screen the main
        // window is on.
        QCOMPARE(previewColour, RGBColor(12, 34, 56));
        QCOMPARE(previewGeometry, w->screen()->geometry());
    }
    // After the preview the window is as it was before: colour, text, bar and spectrum are
    // unchanged and neither flag is left set.
    QCOMPARE(colourOf(*w), colour);
    QCOMPARE(w->txtHexValue->text(), codeOf(colour));
    QCOMPARE(w->pbG->image(), bar);
    QCOMPARE(w->ImageSpectrum1->picture(), spectrum);
    QVERIFY(!WebSafeView);
    QVERIFY(!RefreshBlocked);
}

// The preview is shown after F12 has been delivered: the window that had the key, deleted while
// the preview is up, is not handed the key afterwards (which would crash).
void tst_Commands::windowGoneDuringPreview()
{
    auto w = showWindow();
    QVERIFY(w);
    w->txtHexValue->setFocus();
    // The QPointer becomes null when the line edit is deleted with the window, so the key click
    // and the last check never use a dangling pointer.
    QPointer<QLineEdit> box = w->txtHexValue;
    frmTest = new TfrmTest;
    // The window is destroyed from inside the preview's show handling, and then the preview is
    // ended the usual way.
    whenShown(frmTest, [&] {
        w.reset();
        frmTest->FormKeyDown();
    });
    QTimer::singleShot(10000, frmTest, [] { frmTest->done(-1); });

    QTest::keyClick(box, Qt::Key_F12);
    // QTRY_VERIFY waits until the preview has run and reset the window pointer.
    QTRY_VERIFY(!w);
    QTRY_VERIFY(!frmTest->isVisible());
    QCOMPARE(frmTest->result(), 1);
    // The line edit, a child of the window, was deleted along with it.
    QVERIFY(!box);
}

void tst_Commands::colourDialog_data()
{
    QTest::addColumn<DialogEnding>("ending");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("changes");

    const QColor shown(10, 20, 30);
    // A cancelled dialog discards the chosen (1, 2, 3), and the shown colour stays.
    QTest::newRow("cancelled") << DialogEnding::Reject << QColor(1, 2, 3) << shown << 0;
    // F8 inside the dialog must not toggle the main window's web-safe view; Esc then cancels, as
    // reject does.
    QTest::newRow("cancelled with Esc") << DialogEnding::Keys << QColor(1, 2, 3) << shown << 0;
    QTest::newRow("confirmed, colour already shown") << DialogEnding::Accept << shown << shown << 0;
    // All three channels differ from (10, 20, 30), so 3 changes; in the next row only blue goes
    // from 30 to 31, so 1 change.
    QTest::newRow("confirmed, new colour")
        << DialogEnding::Accept << QColor(200, 100, 50) << QColor(200, 100, 50) << 3;
    QTest::newRow("confirmed, one channel differs")
        << DialogEnding::Accept << QColor(10, 20, 31) << QColor(10, 20, 31) << 1;
}

void tst_Commands::colourDialog()
{
    QFETCH(DialogEnding, ending);
    QFETCH(QColor, chosen);
    QFETCH(QColor, expected);
    QFETCH(int, changes);

    auto w = showWindow();
    QVERIFY(w);
    setColour(*w, QColor(10, 20, 30));
    const ChangeCounter changeEvents(*w);
    const int before = w->refreshCount();

    // The lambda below runs while the dialog is shown and stores what it sees in these locals.
    // refreshesWhileOpen starts at -1, so a lambda that never ran cannot pass as 0.
    bool opened = false;
    bool blockedWhileOpen = false;
    QColor offered;
    int refreshesWhileOpen = -1;
    bool endedAtOnce = false;
    whenShown(w->colorDialog(), [&] {
        opened = true;
        // While the dialog is open, RefreshBlocked must be true, and the dialog must start at the
        // window's current colour.
        blockedWhileOpen = RefreshBlocked;
        offered = w->colorDialog()->currentColor();
        // A repaint of the main window while the dialog is open draws no refresh.
        w->client()->repaint();
        refreshesWhileOpen = w->refreshCount() - before;
        w->colorDialog()->setCurrentColor(chosen);
        switch (ending) {
        case DialogEnding::Accept:
            w->colorDialog()->accept();
            break;
        case DialogEnding::Reject:
            w->colorDialog()->reject();
            break;
        case DialogEnding::Keys:
            QTest::keyClick(w->colorDialog(), Qt::Key_F8);
            QTest::keyClick(w->colorDialog(), Qt::Key_Escape);
            break;
        }
        // The dialog must already be hidden right after the ending step, not later.
        endedAtOnce = !w->colorDialog()->isVisible();
    });
    QTimer::singleShot(10000, w->colorDialog(), [&] { w->colorDialog()->reject(); });

    // The checks follow the click without waiting, so the dialog must be opened, ended and applied
    // within the click.
    w->btnColorPicker->click();

    QVERIFY(opened);
    QVERIFY(endedAtOnce);
    QVERIFY(!WebSafeView);
    QVERIFY(blockedWhileOpen);
    QCOMPARE(offered, QColor(10, 20, 30));
    QCOMPARE(refreshesWhileOpen, 0);
    QVERIFY(!RefreshBlocked);
    QCOMPARE(colourOf(*w), expected);
    QCOMPARE(w->txtHexValue->text(), codeOf(expected));
    QCOMPARE(changeEvents.count(), changes);
    // Whatever the ending, exactly one refresh is drawn, after the dialog has closed.
    QCOMPARE(w->refreshCount() - before, 1);
}

void tst_Commands::swatchDoubleClick_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("copied");
    // An empty typed value means nothing is typed, and the shown colour's code is copied.
    // Otherwise the text left unapplied in the box is copied as it stands, even when it is not a
    // valid code.
    QTest::newRow("code of the colour") << ""
                                        << "#0A141E";
    QTest::newRow("unapplied #12") << "#12"
                                   << "#12";
    QTest::newRow("unapplied lower case") << "#abcdef"
                                          << "#abcdef";
}

void tst_Commands::swatchDoubleClick()
{
    QFETCH(QString, typed);
    QFETCH(QString, copied);

    auto w = showWindow();
    QVERIFY(w);
    setColour(*w, QColor(10, 20, 30));
    if (!typed.isEmpty()) {
        w->txtHexValue->setFocus();
        w->txtHexValue->selectAll();
        QTest::keyClicks(w->txtHexValue, typed);
    }
    // The focus is moved away from the box, so the double-click has to bring it back.
    w->btnLighter->setFocus();
    // Text typed but not applied survives the repaints of the box and of a hovered button.
    QTest::mouseMove(w->btnDarker);
    w->btnDarker->repaint();
    w->txtHexValue->repaint();
    QCOMPARE(w->txtHexValue->text(), typed.isEmpty() ? u"#0A141E"_qs : typed);
    // The clipboard is first set to a different known text, so the check afterwards shows that the
    // double-click wrote it.
    QGuiApplication::clipboard()->setText(u"before"_qs);
    const int before = w->refreshCount();

    QTest::mouseDClick(w->pbColor, Qt::LeftButton, {}, QPoint(12, 12));

    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    // The focus goes to the hex box with its whole text selected, while the colour and the refresh
    // count stay unchanged.
    QCOMPARE(QApplication::focusWidget(), w->txtHexValue);
    QCOMPARE(w->txtHexValue->text(), copied);
    QCOMPARE(w->txtHexValue->selectedText(), copied);
    QCOMPARE(colourOf(*w), QColor(10, 20, 30));
    QCOMPARE(w->refreshCount(), before);
}

void tst_Commands::fileMenuAccessKeys_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("items");
    // The Swedish access keys are h, s, k and a and the English ones p, a, c and q: four different
    // keys in each language.
    QTest::newRow("swedish") << Swedish
                             << QStringList{u"&Hämta från skärmen"_qs, u"Kopiera färgen &som"_qs,
                                            u"&Klistra in färg"_qs, u"&Avsluta!"_qs};
    QTest::newRow("english") << English
                             << QStringList{u"&Pick from Screen"_qs, u"Copy Colour &As"_qs,
                                            u"Paste &Colour"_qs, u"&Quit!"_qs};
}

// No two items of the File menu share an access key, so each key reaches its item at once.
void tst_Commands::fileMenuAccessKeys()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, items);
    auto w = makeWindow(arguments);
    QCOMPARE(itemTexts(w->mnuMainFile), items);
    QSet<QChar> keys;
    for (const QString& item : std::as_const(items))
        keys.insert(item.at(item.indexOf(u'&') + 1).toLower());
    // A set drops duplicates, so its size equals the item count only if every key is different.
    QCOMPARE(keys.size(), items.size());
    // Paste also has the shortcut Ctrl+Shift+V, which the paste test uses.
    QCOMPARE(w->mnuMainFilePaste->shortcut(), QKeySequence(u"Ctrl+Shift+V"_qs));
}

void tst_Commands::copyAs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("announced");
    // Both languages reach Copy As through the File menu by keys, and English also through the
    // swatch's right-click menu. announced is what the announcer says after the HSL code is
    // copied.
    QTest::newRow("swedish, File menu by its access keys")
        << Swedish << Way::Keys << u"Kopierat: hsl(270, 50%, 40%)"_qs;
    QTest::newRow("english, File menu by its access keys")
        << English << Way::Keys << u"Copied: hsl(270, 50%, 40%)"_qs;
    QTest::newRow("english, swatch context menu")
        << English << Way::Swatch << u"Copied: hsl(270, 50%, 40%)"_qs;
}

// The items are the current colour's codes; choosing one copies it and changes nothing else.
void tst_Commands::copyAs()
{
    QFETCH(QStringList, arguments);
    QFETCH(Way, way);
    QFETCH(QString, announced);

    auto w = showWindow(arguments);
    QVERIFY(w);
    // (0x66, 0x33, 0x99) is (102, 51, 153), the colour the expected codes below are worked from.
    setColour(*w, QColor(0x66, 0x33, 0x99));
    w->txtHexValue->setFocus();
    // The clipboard gets a known text first, so the copy is seen to replace it. The refresh count
    // shows that copying draws nothing.
    QGuiApplication::clipboard()->setText(u"before"_qs);
    const int before = w->refreshCount();

    QMenu* menu = nullptr;
    if (way == Way::Keys) {
        const bool swedish = arguments == Swedish;
        // Alt+A in Swedish or Alt+F in English opens the File menu. Then S or A, the access key of
        // Copy As in each language, opens its submenu.
        QTest::keyClick(w->txtHexValue, swedish ? Qt::Key_A : Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), w->mnuMainFile);
        QTest::keyClick(w->mnuMainFile, swedish ? Qt::Key_S : Qt::Key_A);
        QTRY_COMPARE(QApplication::activePopupWidget(), w->mnuMainFileCopyAs);
        menu = w->mnuMainFileCopyAs;
    } else {
        menu = openSwatchMenu(*w);
        QVERIFY(menu);
    }
    // For (102, 51, 153), the highest channel 0.6 and lowest 0.2 give lightness 0.4, saturation
    // 0.4 / 0.8 = 50% and hue 270, since blue is highest. HSV value is 60% and saturation 0.4 /
    // 0.6 = 67%. CMYK key is 40% and cyan (1 - 0.4 - 0.4) / 0.6 = 33%. The fractions are each
    // channel divided by 255.
    const QStringList codes{u"#663399"_qs,
                            u"663399"_qs,
                            u"rgb(102, 51, 153)"_qs,
                            u"hsl(270, 50%, 40%)"_qs,
                            u"hsv(270, 67%, 60%)"_qs,
                            u"cmyk(33%, 67%, 0%, 40%)"_qs,
                            u"0.400, 0.200, 0.600"_qs,
                            u"0x663399"_qs,
                            u"rebeccapurple"_qs};
    QStringList expected = codes;
    // The swatch's menu holds the same codes with the paste item at its end.
    if (way == Way::Swatch)
        expected << w->mnuMainFilePaste->text();
    QCOMPARE(itemTexts(menu), expected);

    // Index 3 is the hsl() item. trigger() does not close the menu, so it is closed here.
    menu->actions().at(3)->trigger();
    menu->close();

    QCOMPARE(QGuiApplication::clipboard()->text(), u"hsl(270, 50%, 40%)"_qs);
    QCOMPARE(w->announcer()->lastMessage(), announced);
    QCOMPARE(colourOf(*w), QColor(0x66, 0x33, 0x99));
    QCOMPARE(w->refreshCount(), before);

    // Opened again for another colour, the items follow it.
    setColour(*w, QColor(1, 2, 3));
    // The menu is rebuilt for (1, 2, 3), so its first item reads "#010203".
    menu = openSwatchMenu(*w);
    QVERIFY(menu);
    QCOMPARE(menu->actions().at(0)->text(), u"#010203"_qs);
    menu->close();
}

void tst_Commands::paste_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QString>("message"); // empty when the colour is taken

    // For hsl(220deg 60% 50%), chroma is 0.6, so the highest channel is 0.8 and the lowest 0.2.
    // Hue 220 puts blue highest and green at 0.4, which gives (51, 102, 204) = #3366CC. The spaces
    // before it and the trailing newline are ignored.
    QTest::newRow("hsl() by Ctrl+Shift+V") << Swedish << Way::Keys << u"  hsl(220deg 60% 50%)\n"_qs
                                           << QColor(0x33, 0x66, 0xCC) << QString();
    // CSS names are read without regard to case.
    QTest::newRow("CSS name from the menu item")
        << English << Way::Menu << u"RebeccaPurple"_qs << QColor(0x66, 0x33, 0x99) << QString();
    // The three-digit #36c doubles each digit, giving #3366CC.
    QTest::newRow("#rgb from the swatch's menu")
        << English << Way::Swatch << u"#36c"_qs << QColor(0x33, 0x66, 0xCC) << QString();
    QTest::newRow("swedish, not a colour")
        << Swedish << Way::Keys << u"hello"_qs << QColor(10, 20, 30)
        << u"Texten i urklippet är ingen färgkod: \"hello\"."_qs;
    // Here the quoted text keeps its first 39 characters, up to "lazy", followed by an ellipsis.
    QTest::newRow("english, long text shortened")
        << English << Way::Menu << u"The quick brown fox jumps over the lazy dog\nand again"_qs
        << QColor(10, 20, 30)
        << u"The text on the clipboard is not a colour code: "
           u"\"The quick brown fox jumps over the lazy…\"."_qs;
    // The alpha pair 80 makes the code rejected with its own message instead of being read without
    // its alpha.
    QTest::newRow("english, transparency")
        << English << Way::Keys << u"#3366CC80"_qs << QColor(10, 20, 30)
        << u"The colour on the clipboard is partly transparent and cannot be shown here: "
           u"\"#3366CC80\"."_qs;
    // An empty QString on the clipboard counts as no text.
    QTest::newRow("swedish, empty clipboard")
        << Swedish << Way::Menu << QString() << QColor(10, 20, 30)
        << u"Urklippet innehåller ingen text."_qs;
}

// A pasted code sets the colour in one refresh; anything else changes nothing and is named.
void tst_Commands::paste()
{
    QFETCH(QStringList, arguments);
    QFETCH(Way, way);
    QFETCH(QString, clipboard);
    QFETCH(QColor, expected);
    QFETCH(QString, message);

    QStringList shown;
    QStringList captions;
    // The service takes the place of the message box. It records the text and caption instead of
    // showing a dialog, so a row can check what would be shown without blocking; cleanup restores
    // the default service.
    platform::setMessageBoxService([&](QObject*, const QString& text, const QString& caption) {
        shown << text;
        captions << caption;
    });
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, QColor(10, 20, 30));
    w->txtHexValue->setFocus();
    QGuiApplication::clipboard()->setText(clipboard);
    const int before = w->refreshCount();

    if (way == Way::Keys) {
        QTest::keyClick(w->txtHexValue, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (way == Way::Menu) {
        w->mnuMainFilePaste->trigger();
    } else {
        QMenu* menu = openSwatchMenu(*w);
        QVERIFY(menu);
        // Paste is the last item of the swatch's menu.
        menu->actions().constLast()->trigger();
        menu->close();
    }

    QCOMPARE(colourOf(*w), expected);
    // A rejected paste leaves (10, 20, 30), so the box still shows "#0A141E".
    QCOMPARE(w->txtHexValue->text(), codeOf(expected));
    if (message.isEmpty()) {
        QCOMPARE(shown, QStringList());
        // A colour that is taken: no message, one refresh, and the announcer says "Pasted: " or
        // "Inklistrat: " followed by the code.
        QCOMPARE(w->refreshCount() - before, 1);
        const QString word = arguments == Swedish ? u"Inklistrat"_qs : u"Pasted"_qs;
        QCOMPARE(w->announcer()->lastMessage(), word + u": "_qs + codeOf(expected));
    } else {
        // A rejected text: exactly one message, captioned with the application title in the
        // window's language, and no refresh.
        QCOMPARE(shown, QStringList{message});
        QCOMPARE(captions, QStringList{Texts::text(Texts::ApplicationTitle, arguments == Swedish)});
        QCOMPARE(w->refreshCount(), before);
    }
}

void tst_Commands::pasteWithoutAnswer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<bool>("slowFormats");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dataQuestions");

    // In the dataQuestions column, -1 means the count is not checked.
    const QString noAnswer =
        u"The clipboard did not answer: the program that copied to it does not respond."_qs;
    // Formats are slow and nothing is offered: the no-answer message, and no data is asked for.
    QTest::newRow("no answer at all") << English << QStringList() << true << noAnswer << 0;
    QTest::newRow("no answer at all, Swedish")
        << Swedish << QStringList() << true
        << u"Urklippet svarade inte: programmet som kopierade dit svarar inte."_qs << 0;
    // Text is offered at once, but its data never arrives in time: still the no-answer message,
    // not the no-text one.
    QTest::newRow("offers text, never sends it")
        << English << QStringList{u"text/plain;charset=utf-8"_qs} << false << noAnswer << -1;
    // Only an image is offered, and the answer comes at once: the plain no-text message and no
    // data question.
    QTest::newRow("answers at once, without text")
        << English << QStringList{u"image/png"_qs} << false << u"The clipboard holds no text."_qs
        << 0;
}

// An owner that does not answer costs one wait for it, not one per question, and the message
// says that it did not answer rather than that there was no text.
void tst_Commands::pasteWithoutAnswer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, formats);
    QFETCH(bool, slowFormats);
    QFETCH(QString, message);
    QFETCH(int, dataQuestions); // -1: any

    QStringList shown;
    platform::setMessageBoxService(
        [&](QObject*, const QString& text, const QString&) { shown << text; });
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, QColor(10, 20, 30));
    // setMimeData hands the owner to the clipboard, which owns it from then on.
    auto* owner = new ClipboardOwner(formats, slowFormats);
    QGuiApplication::clipboard()->setMimeData(owner);
    // If the clipboard gives back a copy, the owner's counters would never be asked, so the row is
    // skipped.
    if (QGuiApplication::clipboard()->mimeData() != owner)
        QSKIP("this platform's clipboard copies what it is given");

    w->mnuMainFilePaste->trigger();
    QCOMPARE(shown, QStringList{message});
    QCOMPARE(colourOf(*w), QColor(10, 20, 30));
    // Exactly one format question, even though hasFormat also goes through formats(). When formats
    // are slow each question waits 1.1 seconds, so more questions would mean more waits.
    QCOMPARE(owner->formatQuestions, 1);
    if (dataQuestions >= 0)
        QCOMPARE(owner->dataQuestions, dataQuestions);
    // Clearing the clipboard drops the owner, so later rows do not ask it again.
    QGuiApplication::clipboard()->clear();
}

void tst_Commands::about_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("swedish, F1") << Swedish << u"Om Tintwell 1.20"_qs
                                 << u"Skapat av Tintwell Project. (https://tintwell.example.org)"_qs
                                 << true;
    QTest::newRow("english, menu item")
        << English << u"About Orvo-Tintwell 1.20"_qs
        << u"Created by Tintwell Project. (https://tintwell.example.org)"_qs << false;
}

void tst_Commands::about()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, caption);
    QFETCH(QString, body);
    QFETCH(bool, byShortcut);

    int shown = 0;
    QObject* shownOwner = nullptr;
    QString shownCaption;
    QString shownBody;
    platform::setMessageBoxService([&](QObject* owner, const QString& text, const QString& cap) {
        ++shown;
        shownOwner = owner;
        shownBody = text;
        shownCaption = cap;
    });
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, QColor(1, 2, 3));
    w->txtHexValue->setFocus();
    const int before = w->refreshCount();

    // F1 from the hex box, through the menu's shortcut, or the menu item itself.
    if (byShortcut)
        QTest::keyClick(w->txtHexValue, Qt::Key_F1);
    else
        w->mnuMainHelpAbout->trigger();

    // Exactly one box, owned by the main window, with the caption and body in the row's language;
    // About changes no colour and draws nothing.
    QCOMPARE(shown, 1);
    QCOMPARE(shownOwner, w.get());
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownBody, body);
    QCOMPARE(colourOf(*w), QColor(1, 2, 3));
    QCOMPARE(w->refreshCount(), before);
}

void tst_Commands::quit_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("menu item") << false;
    QTest::newRow("Ctrl+Q from the hex box") << true;
}

void tst_Commands::quit()
{
    QFETCH(bool, byShortcut);

    auto w = showWindow();
    QVERIFY(w);
    w->txtHexValue->setFocus();
    if (byShortcut)
        QTest::keyClick(w->txtHexValue, Qt::Key_Q, Qt::ControlModifier);
    else
        w->mnuMainFileQuit->trigger();
    // Both ways hide the window, and the check comes at once, without waiting for events.
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
