// The main window for users of a screen reader, of Swedish and of the keyboard alone: the
// accessible objects of the custom-painted controls and their events, what a reader hears after
// each command (once, without the hex box saying the code again), the text of every line edit
// read by characters, words and sentences at every offset, the filter between the program and
// the platform's bridge (focus arrivals, the caret with a selection, events raised on the way),
// a password box and a scrolled text, the menus' and menu items' names and key bindings, Enter
// on a focused button, F10 walking the menus, a submenu closing, the focus mark, the
// tooltips, the Swedish texts of Qt's own dialogs and menus, the hex box's font at a large
// desktop font and the preview's accessible name.
#include "AccessibleEvents.h"
#include "Announcer.h"
#include "HexBoxFont.h"
#include "ImageControl.h"
#include "Main.h"
#include "PaintBox.h"
#include "ScreenPicking.h"
#include "Test.h"
#include "Texts.h"
#include "Translations.h"
#include "WindowTestSupport.h"

#include "CommandLine.h"
#include "ScriptedColorPicker.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

using namespace WindowTestSupport;

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// How many pixels of two pictures of the same control differ clearly (by more than 48 in a
// channel): a focus mark must be seen, not merely measured.
int clearlyDifferent(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48)
                ++count;
        }
    }
    return count;
}

QWidget* controlNamed(const TfrmMain& w, const QString& name)
{
    for (QWidget* control :
         {static_cast<QWidget*>(w.sbR), static_cast<QWidget*>(w.sbG), static_cast<QWidget*>(w.sbB),
          static_cast<QWidget*>(w.txtHexValue), static_cast<QWidget*>(w.btnWebSafe),
          static_cast<QWidget*>(w.btnColorPicker), static_cast<QWidget*>(w.btnLighter),
          static_cast<QWidget*>(w.btnDarker)}) {
        if (control->objectName() == name)
            return control;
    }
    return nullptr;
}

void nameControls(TfrmMain& w)
{
    w.sbR->setObjectName(u"sbR"_qs);
    w.sbG->setObjectName(u"sbG"_qs);
    w.sbB->setObjectName(u"sbB"_qs);
    w.txtHexValue->setObjectName(u"txtHexValue"_qs);
    w.btnWebSafe->setObjectName(u"btnWebSafe"_qs);
    w.btnColorPicker->setObjectName(u"btnColorPicker"_qs);
    w.btnLighter->setObjectName(u"btnLighter"_qs);
    w.btnDarker->setObjectName(u"btnDarker"_qs);
}

// The texts a user sees in a widget and its children: window title, labels, buttons, group
// titles; blank ones left out. The same dialog built twice gives them in the same order.
QStringList visibleTexts(QWidget* root)
{
    QStringList texts{root->windowTitle()};
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(root))
            continue;
        if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().trimmed().isEmpty())
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(child);
            button && !button->text().trimmed().isEmpty())
            texts << button->text();
    }
    return texts;
}

// The item texts of a menu without the shortcut Qt appends after a tab.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    }
    return texts;
}

// The context menu a control pops up on a right click, read while it is open and then closed.
QStringList contextMenuTexts(QWidget* control)
{
    QStringList texts;
    QTimer::singleShot(0, control, [&texts] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            texts = menuTexts(menu);
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &event);
    return texts;
}

// Everything of Qt's own that the program can show: the colour dialog, the context menus of the
// hex box, of a scroll bar and of the dialog's spin boxes, and the message box's button.
QStringList qtTexts()
{
    QStringList texts;
    {
        QColorDialog dialog;
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.show();
        texts << visibleTexts(&dialog);
        if (auto* spinBox = dialog.findChild<QSpinBox*>())
            texts << contextMenuTexts(spinBox);
    }
    QLineEdit edit;
    std::unique_ptr<QMenu> editMenu(edit.createStandardContextMenu());
    texts << menuTexts(editMenu.get());
    QScrollBar bar(Qt::Horizontal);
    bar.resize(281, 17);
    bar.show();
    texts << contextMenuTexts(&bar);
    QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok);
    texts << box.button(QMessageBox::Ok)->text();
    return texts;
}

// Stands in for the platform's bridge, below the program's filter: what reaches it, a reader
// would receive. Installed before the first window, so that the filter hands its events on here.
struct BridgeStandIn
{
    QList<QAccessible::Event> received;
    // Run once, while the next event is being delivered.
    std::function<void()> whileDelivering;
};

BridgeStandIn& bridge()
{
    static BridgeStandIn standIn;
    return standIn;
}

void deliver(QAccessibleEvent* event)
{
    bridge().received << event->type();
    if (const auto raise = std::exchange(bridge().whileDelivering, {}))
        raise();
}

} // namespace

class tst_Access : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void languages_data();
    void accessibleObjects_data() { languages_data(); }
    void accessibleObjects();
    void swatchFollowsTheColour_data();
    void swatchFollowsTheColour();
    void commandsAreAnnounced_data();
    void commandsAreAnnounced();
    void escapeSaysTheColourOnce_data();
    void escapeSaysTheColourOnce();
    void hexBoxText();
    void textBoundaries_data();
    void textBoundaries();
    void wordsOfACode();
    void hexBoxSaysTheCodeOnce();
    void eventsRaisedOnTheWayAreFiltered();
    void arrivalSelectionIsHeldBack_data();
    void arrivalSelectionIsHeldBack();
    void caretMovesReachTheReader_data();
    void caretMovesReachTheReader();
    void caretFollowsTheSelection();
    void lineEditShowsWhatTheBoxShows_data();
    void lineEditShowsWhatTheBoxShows();
    void dialogLineEditText();
    void f10OpensTheFileMenu();
    void f10WalksTheMenus_data() { languages_data(); }
    void f10WalksTheMenus();
    void menuItems_data() { languages_data(); }
    void menuItems();
    void menusAreNamed_data() { languages_data(); }
    void menusAreNamed();
    void submenuClosingSaysWhereTheFocusIs_data();
    void submenuClosingSaysWhereTheFocusIs();
    void scrollBarRestSaysTheColour();
    void cancelledPickIsSaid_data() { languages_data(); }
    void cancelledPickIsSaid();
    void tooltips_data() { languages_data(); }
    void tooltips();
    void enterClicksTheFocusedButton_data();
    void enterClicksTheFocusedButton();
    void focusIsMarked_data();
    void focusIsMarked();
    void hexBoxFontFits_data();
    void hexBoxFontFits();
    void previewIsNamed_data() { languages_data(); }
    void previewIsNamed();
    void swedishQtTexts();
};

void tst_Access::initTestCase()
{
    QAccessible::installUpdateHandler(&deliver);
}

void tst_Access::cleanup()
{
    delete frmTest;
    frmTest = nullptr;
    platform::resetCommandLineArguments();
    QApplication::setPalette(QPalette());
    QApplication::setFont(QFont());
}

void tst_Access::languages_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("swedish");
    QTest::newRow("swedish") << Swedish << true;
    QTest::newRow("english") << English << false;
}

void tst_Access::accessibleObjects()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, swedish);
    auto w = makeWindow(arguments);
    setColour(*w, 0x33, 0x66, 0xCC);

    struct Bar
    {
        PaintBox* bar;
        QScrollBar* channel;
        QLabel* label;
        QString word;
        int value;
    };
    const QList<Bar> bars{
        {w->pbR, w->sbR, w->lblR, swedish ? u"Röd"_qs : u"Red"_qs, 0x33},
        {w->pbG, w->sbG, w->lblG, swedish ? u"Grön"_qs : u"Green"_qs, 0x66},
        {w->pbB, w->sbB, w->lblB, swedish ? u"Blå"_qs : u"Blue"_qs, 0xCC},
    };
    for (const Bar& b : bars) {
        QAccessibleInterface* bar = accessible(b.bar);
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::Slider);
        QVERIFY2(bar->text(QAccessible::Name).startsWith(b.word),
                 qPrintable(bar->text(QAccessible::Name)));
        QVERIFY(!bar->text(QAccessible::Description).isEmpty());
        QAccessibleValueInterface* value = bar->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 255);
        QCOMPARE(value->currentValue().toInt(), b.value);

        // The scroll bar: the channel word alone, the number in its value, its label related.
        QAccessibleInterface* channel = accessible(b.channel);
        QCOMPARE(channel->role(), QAccessible::ScrollBar);
        QCOMPARE(channel->text(QAccessible::Name), b.word);
        // A reader names the bar by its label: the word there too, not the number again.
        QCOMPARE(accessible(b.label)->text(QAccessible::Name), b.word);
        QCOMPARE(channel->valueInterface()->currentValue().toInt(), b.value);
        bool labelled = false;
        for (const auto& [other, relation] : channel->relations(QAccessible::Label))
            labelled = labelled || other->object() == b.label;
        QVERIFY(labelled);
    }

    for (ImageControl* spectrum : {w->ImageSpectrum1, w->ImageSpectrum2}) {
        QAccessibleInterface* picture = accessible(spectrum);
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QVERIFY(!picture->text(QAccessible::Name).isEmpty());
        QVERIFY(!picture->text(QAccessible::Description).isEmpty());
        QVERIFY(picture->imageInterface());
    }
    QVERIFY(accessible(w->ImageSpectrum1)->text(QAccessible::Name) !=
            accessible(w->ImageSpectrum2)->text(QAccessible::Name));

    QAccessibleInterface* swatch = accessible(w->pbColor);
    QCOMPARE(swatch->role(), QAccessible::Graphic);
    QCOMPARE(swatch->text(QAccessible::Name), swedish ? u"Färg #3366CC"_qs : u"Colour #3366CC"_qs);
    QVERIFY(!swatch->text(QAccessible::Description).isEmpty());

    // A client that sets a channel bar's value moves the channel.
    accessible(w->pbG)->valueInterface()->setCurrentValue(200);
    QCOMPARE(w->sbG->value(), 200);
}

void tst_Access::swatchFollowsTheColour_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QString>("code");
    QTest::newRow("Web-Safe") << u"webSafe"_qs << QColor(24, 25, 229) << u"#0033FF"_qs;
    QTest::newRow("Darker") << u"darker"_qs << QColor(100, 130, 20) << u"#336600"_qs;
    QTest::newRow("Lighter") << u"lighter"_qs << QColor(100, 130, 20) << u"#99CC33"_qs;
    QTest::newRow("hex box Enter") << u"hex"_qs << QColor(0, 0, 0) << u"#FF8000"_qs;
    QTest::newRow("Esc") << u"escape"_qs << QColor(1, 2, 3) << u"#000000"_qs;
    QTest::newRow("colour dialog") << u"dialog"_qs << QColor(0, 0, 0) << u"#123456"_qs;
    QTest::newRow("pick on the red bar") << u"pick"_qs << QColor(0, 0x80, 0) << u"#FF8000"_qs;
}

// After every command that changes the colour, the swatch's accessible object is named by the
// new code. (The events that go with it need a platform bridge: tests/e2e_accessibility.py.)
void tst_Access::swatchFollowsTheColour()
{
    QFETCH(QString, command);
    QFETCH(QColor, from);
    QFETCH(QString, code);
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, from);

    if (command == u"webSafe")
        w->btnWebSafe->click();
    else if (command == u"darker")
        w->btnDarker->click();
    else if (command == u"lighter")
        w->btnLighter->click();
    else if (command == u"escape")
        QTest::keyClick(w.get(), Qt::Key_Escape);
    else if (command == u"pick") {
        w->pbRMouseDown(Qt::LeftButton, {}, w->pbR->width() - 1, 10);
        w->pbRMouseUp(Qt::LeftButton, {}, w->pbR->width() - 1, 10);
    } else if (command == u"hex") {
        w->txtHexValue->setFocus();
        w->txtHexValue->setText(u"#ff8000"_qs);
        QTest::keyClick(w->txtHexValue, Qt::Key_Return);
    } else if (command == u"dialog") {
        whenShown(w->colorDialog(), [&] {
            w->colorDialog()->setCurrentColor(QColor(0x12, 0x34, 0x56));
            w->colorDialog()->accept();
        });
        w->btnColorPicker->click();
    }

    QCOMPARE(accessible(w->pbColor)->text(QAccessible::Name), u"Colour "_qs + code);
}

void tst_Access::commandsAreAnnounced_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QColor>("from");
    // What a reader hears, and which channel bars report a new value (one event each).
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QString>("changedBars");
    const auto row = [](const char* name, const QStringList& arguments, const char* command,
                        QColor from, const QStringList& heard, const char* changed) {
        QTest::newRow(name) << arguments << QString::fromLatin1(command) << from << heard
                            << QString::fromLatin1(changed);
    };
    row("Web-Safe by Space", English, "webSafe", QColor(24, 25, 229), {u"Colour #0033FF"_qs},
        "RGB");
    row("Web-Safe, Swedish", Swedish, "webSafe", QColor(24, 25, 229), {u"Färg #0033FF"_qs}, "RGB");
    // Darker and Lighter click Web-Safe on their way: still one announcement.
    row("Darker by Enter", English, "darker", QColor(0x66, 0x99, 0x33), {u"Colour #336600"_qs},
        "RGB");
    row("Lighter by Enter", English, "lighter", QColor(0x66, 0x99, 0x33), {u"Colour #99CC66"_qs},
        "RGB");
    row("Lighter from white", English, "lighter", QColor(255, 255, 255), {u"Colour #FFFFFF"_qs},
        "");
    row("Esc with a button focused", English, "escape", QColor(1, 2, 3), {u"Colour #000000"_qs},
        "RGB");
    row("Esc at black", Swedish, "escape", QColor(0, 0, 0), {u"Färg #000000"_qs}, "");
    row("F8", English, "f8", QColor(0x12, 0x34, 0x56), {u"Web-safe view on, Colour #123456"_qs},
        "");
    row("F8 twice, Swedish", Swedish, "f8 f8", QColor(0x12, 0x34, 0x56),
        {u"Webbsäker vy på, Färg #123456"_qs, u"Webbsäker vy av, Färg #123456"_qs}, "");
    row("hex box Enter", English, "hex #ff8000", QColor(0, 0, 0), {u"Colour #FF8000"_qs}, "RG");
    row("hex box Enter, no hash sign", English, "hex 3366CC", QColor(0, 0, 0),
        {u"not a colour code"_qs}, "");
    row("hex box Enter, too short, Swedish", Swedish, "hex #123", QColor(0, 0, 0),
        {u"inte en färgkod"_qs}, "");
    row("colour dialog OK", English, "dialog OK", QColor(0, 0, 0), {u"Colour #123456"_qs}, "RGB");
    row("colour dialog Cancel", English, "dialog Cancel", QColor(0, 0, 0), {}, "");
    row("click on the red bar", English, "click pbR", QColor(0, 0x80, 0), {u"Colour #FF8000"_qs},
        "R");
    row("click on a spectrum", English, "click ImageSpectrum2", QColor(0, 0, 0),
        {u"Colour #FF0000"_qs}, "R");
    row("pick from the screen", Swedish, "F9", QColor(0, 0, 0), {u"Färg #336699"_qs}, "RGB");
}

// Every command that sets a colour tells a reader the colour it left, once, without moving the
// focus (Esc moves it to the red scroll bar first, as it always has); each channel bar whose
// value changed says so once.
void tst_Access::commandsAreAnnounced()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    QFETCH(QColor, from);
    QFETCH(QStringList, heard);
    QFETCH(QString, changedBars);
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, from);
    ScreenPicking::setFactory([] {
        auto picker = std::make_unique<ScreenPicking::ScriptedColorPicker>();
        picker->answerPick(qRgb(0x33, 0x66, 0x99));
        return picker;
    });
    AccessibleEvents events;
    QWidget* focused = w->btnDarker;
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());

    const QString argument = command.section(u' ', 1);
    if (command == u"webSafe") {
        focused = w->btnWebSafe;
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Space);
    } else if (command == u"darker" || command == u"lighter") {
        focused = command == u"darker" ? w->btnDarker : w->btnLighter;
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
    } else if (command == u"escape") {
        QTest::keyClick(focused, Qt::Key_Escape);
        focused = w->sbR;
    } else if (command.startsWith(u"f8")) {
        for (qsizetype i = 0; i < command.count(u"f8"); ++i)
            QTest::keyClick(focused, Qt::Key_F8);
    } else if (command.startsWith(u"hex")) {
        focused = w->txtHexValue;
        focused->setFocus();
        w->txtHexValue->setText(argument);
        QTest::keyClick(focused, Qt::Key_Return);
    } else if (command.startsWith(u"dialog")) {
        whenShown(w->colorDialog(), [&] {
            w->colorDialog()->setCurrentColor(QColor(0x12, 0x34, 0x56));
            if (argument == u"OK")
                w->colorDialog()->accept();
            else
                w->colorDialog()->reject();
        });
        focused = w->btnColorPicker;
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Space);
        QTRY_VERIFY(!w->colorDialog()->isVisible());
    } else if (command.startsWith(u"click")) {
        ImageView* control = argument == u"pbR" ? static_cast<ImageView*>(w->pbR)
                                                : static_cast<ImageView*>(w->ImageSpectrum2);
        const QPoint at(control->width() - 1, 0);
        QTest::mouseClick(control, Qt::LeftButton, {}, at);
    } else if (command == u"F9") {
        QTest::keyClick(focused, Qt::Key_F9);
        QTRY_COMPARE(colourOf(*w), QColor(0x33, 0x66, 0x99));
    }
    ScreenPicking::setFactory({});

    QTRY_COMPARE(w->focusWidget(), focused);
    // After a dialog the desktop gives the window the activation back, and only then is the
    // colour said; offscreen nobody does, so the test does.
    if (!w->isActiveWindow()) {
        QCOMPARE(events.announcements(), QStringList());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    QTRY_COMPARE(events.announcements(), heard);
    for (const auto& [letter, bar] :
         {std::pair{u'R', w->pbR}, std::pair{u'G', w->pbG}, std::pair{u'B', w->pbB}}) {
        QVERIFY2(events.count(QAccessible::ValueChanged, bar) ==
                     (changedBars.contains(letter) ? 1 : 0),
                 qPrintable(u"value changes of the %1 bar: %2"_qs.arg(QChar(letter))
                                .arg(events.count(QAccessible::ValueChanged, bar))));
    }
    QCOMPARE(w->announcer()->focusPolicy(), Qt::NoFocus);
}

void tst_Access::escapeSaysTheColourOnce_data()
{
    QTest::addColumn<QString>("focusedFirst");
    QTest::addColumn<int>("redValueEvents");
    QTest::newRow("focus on Darker: moves to red, which a reader reads at 0")
        << u"btnDarker"_qs << 0;
    QTest::newRow("focus on the hex box") << u"txtHexValue"_qs << 0;
    QTest::newRow("focus already on red: its value changes before a reader") << u"sbR"_qs << 1;
}

// Esc moves the focus to the red scroll bar and then sets black. A reader reads the bar when it
// takes up the focus, at 0 by then; the red bar's value change is held back so that the number
// is not said again before the colour. Where the focus does not move, the change is reported.
void tst_Access::escapeSaysTheColourOnce()
{
    QFETCH(QString, focusedFirst);
    QFETCH(int, redValueEvents);
    auto w = showWindow(English);
    QVERIFY(w);
    nameControls(*w);
    setColour(*w, 100, 2, 3);
    QWidget* focused = focusedFirst == u"sbR" ? w->sbR : controlNamed(*w, focusedFirst);
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    AccessibleEvents events;

    QTest::keyClick(focused, Qt::Key_Escape);

    QCOMPARE(w->focusWidget(), w->sbR);
    QCOMPARE(colourOf(*w), QColor(0, 0, 0));
    QCOMPARE(events.count(QAccessible::ValueChanged, w->sbR), redValueEvents);
    QCOMPARE(events.count(QAccessible::ValueChanged, w->sbG), 1);
    QCOMPARE(events.count(QAccessible::ValueChanged, w->sbB), 1);
    QCOMPARE(events.announcements(), QStringList{u"Colour #000000"_qs});
    // Afterwards the red bar reports its value changes again.
    events.clear();
    QTest::keyClick(w->sbR, Qt::Key_Right);
    QCOMPARE(events.count(QAccessible::ValueChanged, w->sbR), 1);
    QCOMPARE(accessible(w->sbR)->valueInterface()->currentValue().toInt(), 1);
}

// The hex box's text as a reader reads it: every character, in one run of attributes wherever
// it asks (a run that ends early loses the last digit in a reader that merges runs).
void tst_Access::hexBoxText()
{
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 0x33, 0x66, 0xCC);
    QAccessibleInterface* box = accessible(w->txtHexValue);
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), u"Hex Value:"_qs);
    QAccessibleTextInterface* text = box->textInterface();
    QVERIFY(text);
    for (int offset : {0, 3, 6, 7}) {
        int start = -2;
        int end = -2;
        text->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 7));
    }
    QCOMPARE(text->characterCount(), 7);
    QCOMPARE(text->text(0, 7), u"#3366CC"_qs);
    QCOMPARE(text->text(5, 99), u"CC"_qs);
    QCOMPARE(box->text(QAccessible::Value), u"#3366CC"_qs);
    QVERIFY(box->state().editable);
    int start = 0;
    int end = 0;
    QCOMPARE(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end), u"C"_qs);
    QCOMPARE(std::pair(start, end), std::pair(6, 7));

    // The selection Enter leaves is the reader's selection too.
    w->txtHexValue->setFocus();
    QTest::keyClick(w->txtHexValue, Qt::Key_Return);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, 7));

    // A character's place on the screen, and back.
    const QRect third = text->characterRect(2);
    QVERIFY(!third.isEmpty());
    QVERIFY(w->txtHexValue->rect().contains(w->txtHexValue->mapFromGlobal(third.center())));
    QCOMPARE(text->offsetAtPoint(third.center()), 2);

    // A client that edits the text edits it as typing would, within the box's seven characters.
    box->editableTextInterface()->replaceText(1, 3, u"ff"_qs);
    QCOMPARE(w->txtHexValue->text(), u"#ff66CC"_qs);
    box->editableTextInterface()->insertText(7, u"00"_qs);
    QCOMPARE(w->txtHexValue->text(), u"#ff66CC"_qs);
}

void tst_Access::textBoundaries_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    for (const char* control : {"hex box", "colour dialog's HTML field", "spin box"}) {
        for (const char* text : {"#3366CC", "", "#", "rgb(51, 102, 204). Lighter, 0.5 more.",
                                 "  two  words  ", "e\u0301\u0301 #\U0001F600x"}) {
            if (QString::fromLatin1(control) == u"hex box" && QString::fromUtf8(text).size() > 7)
                continue;
            QTest::addRow("%s: \"%s\"", control, text)
                << QString::fromLatin1(control) << QString::fromUtf8(text);
        }
    }
}

// A reader walks a text by characters, words, sentences and lines (Ctrl+Left, Ctrl+Right and
// the like). Every query answers at once, at every offset and at the ends, on every text field
// the program shows; each answer is a piece of the text, the one at an offset holds it, and
// the pieces before and after lie on either side of it.
void tst_Access::textBoundaries()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    auto w = showWindow(English);
    QVERIFY(w);
    QColorDialog* dialog = w->colorDialog();
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    QLineEdit* edit = w->txtHexValue;
    if (control != u"hex box") {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        const auto found = std::find_if(edits.cbegin(), edits.cend(), [&](QLineEdit* candidate) {
            const bool inSpinBox = qobject_cast<QSpinBox*>(candidate->parentWidget()) != nullptr;
            return inSpinBox == (control == u"spin box");
        });
        QVERIFY(found != edits.cend());
        edit = *found;
        edit->setValidator(nullptr);
    }
    edit->setText(text);
    // A spin box may rewrite what it is given: the text it keeps is the one read.
    text = edit->text();
    QAccessibleTextInterface* face = accessible(edit)->textInterface();
    QVERIFY(face);
    const int size = int(text.size());
    QCOMPARE(face->characterCount(), size);

    using Query =
        QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    const std::array<std::pair<const char*, Query>, 3> queries{
        {{"before", &QAccessibleTextInterface::textBeforeOffset},
         {"at", &QAccessibleTextInterface::textAtOffset},
         {"after", &QAccessibleTextInterface::textAfterOffset}}};
    for (QAccessible::TextBoundaryType type :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
          QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
        for (int offset = -2; offset <= size + 1; ++offset) {
            std::array<std::pair<int, int>, 3> spans{};
            for (std::size_t q = 0; q < queries.size(); ++q) {
                int start = -3;
                int end = -3;
                const QString piece = (face->*queries[q].second)(offset, type, &start, &end);
                const QString where = u"%1 %2 offset %3: %4..%5 \"%6\""_qs.arg(
                    QString::fromLatin1(queries[q].first), QString::number(type),
                    QString::number(offset), QString::number(start), QString::number(end), piece);
                if (start == -1) {
                    QVERIFY2(end == -1 && piece.isEmpty(), qPrintable(where));
                    QVERIFY2(offset < -2 || offset > size, qPrintable(where));
                    continue;
                }
                QVERIFY2(0 <= start && start <= end && end <= size, qPrintable(where));
                QVERIFY2(piece == text.mid(start, end - start), qPrintable(where));
                spans[q] = {start, end};
            }
            // -1 is the end of the text, -2 the cursor; offsets outside give nothing.
            if (offset < 0 || offset > size || type == QAccessible::NoBoundary)
                continue;
            const auto [before, at, after] = spans;
            if (offset < size || type != QAccessible::CharBoundary)
                QVERIFY2(at.first <= offset && (offset < at.second || offset == size),
                         qPrintable(u"type %1 at %2"_qs.arg(type).arg(offset)));
            QVERIFY(before.second <= at.first || before == at);
            QVERIFY(at.second <= after.first || after == at);
        }
    }
}

// A code's words: the "#", then the digits; what a reader says on Ctrl+Right.
void tst_Access::wordsOfACode()
{
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 0x33, 0x66, 0x99);
    QAccessibleTextInterface* text = accessible(w->txtHexValue)->textInterface();
    int start = -3;
    int end = -3;
    QCOMPARE(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), u"#"_qs);
    QCOMPARE(std::pair(start, end), std::pair(0, 1));
    QCOMPARE(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), u"336699"_qs);
    QCOMPARE(std::pair(start, end), std::pair(1, 7));
    QCOMPARE(text->textAfterOffset(0, QAccessible::WordBoundary, &start, &end), u"336699"_qs);
    QCOMPARE(text->textBeforeOffset(3, QAccessible::WordBoundary, &start, &end), u"#"_qs);
    QCOMPARE(text->textAtOffset(-1, QAccessible::WordBoundary, &start, &end), u"336699"_qs);
    QCOMPARE(text->textAtOffset(2, QAccessible::SentenceBoundary, &start, &end), u"#336699"_qs);
    QCOMPARE(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end), u"#336699"_qs);
}

// Each fact once: Tab into the hex box reads its label, role and code with the focus, not also
// the selection Qt makes on the way; Enter and a pick say the colour and not the code the box
// shows and selects; Tab away says nothing of the selection the box drops.
void tst_Access::hexBoxSaysTheCodeOnce()
{
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 0x33, 0x66, 0x99);
    w->sbB->setFocus();
    QTRY_VERIFY(w->sbB->hasFocus());
    ScreenPicking::setFactory([] {
        auto picker = std::make_unique<ScreenPicking::ScriptedColorPicker>();
        picker->answerPick(qRgb(0xAB, 0xCD, 0xEF));
        return picker;
    });
    AccessibleEvents events;
    const auto textEvents = [&] {
        int n = 0;
        for (QAccessible::Event type :
             {QAccessible::TextSelectionChanged, QAccessible::TextCaretMoved,
              QAccessible::TextInserted, QAccessible::TextRemoved, QAccessible::TextUpdated})
            n += events.count(type, w->txtHexValue);
        return n;
    };

    QTest::keyClick(w->sbB, Qt::Key_Tab);
    QTRY_VERIFY(w->txtHexValue->hasFocus());
    QCOMPARE(w->txtHexValue->selectedText(), u"#336699"_qs);
    QCOMPARE(events.count(QAccessible::Focus, w->txtHexValue), 1);
    QCOMPARE(textEvents(), 0);

    QTest::keyClicks(w->txtHexValue, u"#102030"_qs);
    QVERIFY(textEvents() > 0);
    events.clear();
    QTest::keyClick(w->txtHexValue, Qt::Key_Return);
    QCOMPARE(w->txtHexValue->selectedText(), u"#102030"_qs);
    QCOMPARE(textEvents(), 0);
    QTRY_COMPARE(events.announcements(), QStringList{u"Colour #102030"_qs});

    events.clear();
    QTest::keyClick(w->txtHexValue, Qt::Key_F9);
    QTRY_COMPARE(w->txtHexValue->text(), u"#ABCDEF"_qs);
    ScreenPicking::setFactory({});
    QTRY_COMPARE(events.announcements(), QStringList{u"Colour #ABCDEF"_qs});
    QCOMPARE(textEvents(), 0);

    w->txtHexValue->selectAll();
    events.clear();
    QTest::keyClick(w->txtHexValue, Qt::Key_Tab);
    QTRY_VERIFY(w->btnWebSafe->hasFocus());
    QCOMPARE(textEvents(), 0);
}

// An event raised while another is being delivered to a reader passes the filter too: here a
// caret move of the hex box, which has no focus, raised as a scroll bar's value change reaches
// the platform's bridge.
void tst_Access::eventsRaisedOnTheWayAreFiltered()
{
    auto w = showWindow(English);
    QVERIFY(w);
    w->sbG->setFocus();
    QTRY_VERIFY(w->sbG->hasFocus());
    AccessibleEvents::setActive(true);
    bridge().received.clear();
    bridge().whileDelivering = [&w] {
        QAccessibleTextCursorEvent nested(w->txtHexValue, 3);
        QAccessible::updateAccessibility(&nested);
    };
    QAccessibleValueChangeEvent outer(w->sbG, 7);
    QAccessible::updateAccessibility(&outer);
    AccessibleEvents::setActive(false);
    bridge().whileDelivering = {};
    QCOMPARE(bridge().received, QList<QAccessible::Event>{QAccessible::ValueChanged});
}

// The colour dialog (Qt's own) shown over the window, and the line edit of its HTML field or of
// its first spin box, and the control that takes the focus for it.
struct DialogField
{
    QColorDialog* dialog = nullptr;
    QLineEdit* edit = nullptr;
    QWidget* focused = nullptr;
};

DialogField showDialogField(TfrmMain& w, bool spinBox)
{
    DialogField field;
    field.dialog = w.colorDialog();
    field.dialog->setOption(QColorDialog::DontUseNativeDialog);
    field.dialog->setCurrentColor(QColor(0x33, 0x66, 0x99));
    field.dialog->show();
    field.dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(field.dialog))
        return field;
    for (QLineEdit* edit : field.dialog->findChildren<QLineEdit*>()) {
        auto* owner = qobject_cast<QSpinBox*>(edit->parentWidget());
        if ((owner != nullptr) == spinBox && !field.edit) {
            field.edit = edit;
            field.focused = owner ? static_cast<QWidget*>(owner) : edit;
        }
    }
    return field;
}

void tst_Access::arrivalSelectionIsHeldBack_data()
{
    QTest::addColumn<bool>("spinBox");
    QTest::newRow("colour dialog's HTML field") << false;
    QTest::newRow("colour dialog's spin box") << true;
}

// Tab into a field of Qt's colour dialog selects its text before Qt tells of the focus: a reader
// reads the field once, with the focus, and not first for the selection. What the user does
// next is news again.
void tst_Access::arrivalSelectionIsHeldBack()
{
    QFETCH(bool, spinBox);
    auto w = showWindow(English);
    QVERIFY(w);
    const DialogField field = showDialogField(*w, spinBox);
    QVERIFY(field.edit);
    AccessibleEvents events;

    // As Tab gives it.
    // Qt's focus follows the window's activation a moment later.
    QTRY_VERIFY(field.dialog->isActiveWindow());
    field.focused->setFocus(Qt::TabFocusReason);
    QVERIFY(field.focused->hasFocus());
    QVERIFY(!field.edit->text().isEmpty());
    QCOMPARE(field.edit->selectedText(), field.edit->text());
    QCOMPARE(events.count(QAccessible::Focus, field.focused), 1);
    QCOMPARE(events.count(QAccessible::TextSelectionChanged, field.edit), 0);
    QCOMPARE(events.count(QAccessible::TextCaretMoved, field.edit), 0);

    QTest::keyClick(field.focused, Qt::Key_End);
    QCOMPARE(events.count(QAccessible::TextSelectionChanged, field.edit), 1);
    QCOMPARE(events.lastCaret(field.edit), int(field.edit->text().size()));
    field.dialog->reject();
}

void tst_Access::caretMovesReachTheReader_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("right after the focus arrives") << u"arrival"_qs;
    QTest::newRow("the reader's focus while its window is inactive") << u"inactive"_qs;
}

// A caret move the reader can follow reaches it: one made as soon as the hex box has taken up
// the focus (the arrival ends with the focus event, not later), and one in the box the reader
// still has as its focus while another window is active.
void tst_Access::caretMovesReachTheReader()
{
    QFETCH(QString, situation);
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 0x35, 0, 0);
    QLineEdit* box = w->txtHexValue;
    QWidget other;
    AccessibleEvents events;
    box->setFocus(Qt::ShortcutFocusReason);
    QVERIFY(box->hasFocus());
    if (situation == u"inactive") {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!box->hasFocus());
    }
    box->setCursorPosition(2);
    QCOMPARE(events.lastCaret(box), 2);
}

// Keys that move the caret while text is selected, or drop the selection: after each, a reader
// has been told where the caret is (Qt tells of the selection alone then), so that it reads the
// word the caret reaches.
void tst_Access::caretFollowsTheSelection()
{
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 0x35, 0, 0);
    QLineEdit* box = w->txtHexValue;
    box->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(box->hasFocus());
    box->setCursorPosition(7);
    AccessibleEvents events;
    using Key = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    const std::array keys{Key{Qt::Key_Left, Qt::ControlModifier},
                          Key{Qt::Key_End, Qt::ShiftModifier},
                          Key{Qt::Key_End, Qt::NoModifier},
                          Key{Qt::Key_Left, Qt::ControlModifier},
                          Key{Qt::Key_Left, Qt::ControlModifier},
                          Key{Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(box, key, modifiers);
        QVERIFY2(events.lastCaret(box) == box->cursorPosition(),
                 qPrintable(u"after %1: a reader has the caret at %2, the box at %3"_qs
                                .arg(QKeySequence(QKeyCombination(modifiers, key)).toString())
                                .arg(events.lastCaret(box))
                                .arg(box->cursorPosition())));
    }
}

void tst_Access::lineEditShowsWhatTheBoxShows_data()
{
    QTest::addColumn<int>("echo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("caret");
    QTest::newRow("password") << int(QLineEdit::Password) << u"secret"_qs << 200 << 6;
    QTest::newRow("no echo") << int(QLineEdit::NoEcho) << u"secret"_qs << 200 << 6;
    QTest::newRow("text wider than the box, caret at its end")
        << int(QLineEdit::Normal) << u"rgb(51, 102, 204), hsl(220, 60%, 50%)"_qs << 80 << 38;
    QTest::newRow("text wider than the box, caret at its start")
        << int(QLineEdit::Normal) << u"rgb(51, 102, 204), hsl(220, 60%, 50%)"_qs << 80 << 0;
}

// A line edit gives a reader what it shows: a password box its mask characters, as Qt's own
// interface does, nothing of a box without echo; and each character where it stands on the
// screen, also when the text is scrolled.
void tst_Access::lineEditShowsWhatTheBoxShows()
{
    QFETCH(int, echo);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, caret);
    auto w = makeWindow(English);
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::EchoMode(echo));
    edit.setText(text);
    edit.resize(width, 23);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setCursorPosition(caret);
    // The box scrolls to the caret as it paints, before a reader can ask.
    edit.repaint();
    QAccessibleInterface* face = accessible(&edit);
    QAccessibleTextInterface* read = face->textInterface();
    QVERIFY(read);
    const QString shown = edit.displayText();
    QCOMPARE(read->characterCount(), int(shown.size()));
    QCOMPARE(read->text(0, read->characterCount()), shown);
    QCOMPARE(face->text(QAccessible::Value), shown);
    if (echo != QLineEdit::Normal) {
        QVERIFY(!read->text(0, read->characterCount()).contains(text));
        QCOMPARE(face->state().passwordEdit, true);
        return;
    }
    // Every character that the box shows lies where a click puts the caret before it.
    int inside = 0;
    for (int offset = 0; offset < text.size(); ++offset) {
        const QRect place = read->characterRect(offset);
        const QPoint centre = edit.mapFromGlobal(place.center());
        if (!edit.contentsRect().contains(centre))
            continue;
        ++inside;
        QCOMPARE(read->offsetAtPoint(place.center()), offset);
        QCOMPARE(edit.cursorPositionAt(centre - QPoint(place.width() / 2 - 1, 0)), offset);
    }
    QVERIFY2(inside >= 3, qPrintable(QString::number(inside)));
    // The character at the caret is on show.
    const int near = std::min(caret, int(text.size()) - 1);
    QVERIFY(edit.rect().contains(edit.mapFromGlobal(read->characterRect(near).center())));
}

// The colour dialog's HTML field, Qt's own line edit, reads as the hex box does: the whole code
// in one run of attributes.
void tst_Access::dialogLineEditText()
{
    auto w = showWindow(English);
    QVERIFY(w);
    QColorDialog* dialog = w->colorDialog();
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setCurrentColor(QColor(0x33, 0x66, 0x99));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QLineEdit* html = nullptr;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (edit->text() == u"#336699")
            html = edit;
    }
    QVERIFY(html);
    QAccessibleInterface* field = accessible(html);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = field->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), u"#336699"_qs);
    for (int offset : {0, 3, 6, 7}) {
        int start = -2;
        int end = -2;
        text->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 7));
    }
    dialog->reject();
}

// F10 opens the File menu, as in most desktop programs, wherever the focus is.
void tst_Access::f10OpensTheFileMenu()
{
    auto w = showWindow(English);
    QVERIFY(w);
    for (QWidget* focused :
         {static_cast<QWidget*>(w->sbG), static_cast<QWidget*>(w->txtHexValue)}) {
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        QTest::keyClick(focused, Qt::Key_F10);
        QTRY_VERIFY(w->mnuMainFile->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), w->mnuMainFile);
        QTest::keyClick(w->mnuMainFile, Qt::Key_Escape);
        QTRY_VERIFY(!w->mnuMainFile->isVisible());
        QCOMPARE(colourOf(*w), QColor(0, 0, 0));
    }
}

// F10 is the File menu's access key: the menu bar takes the keyboard, Left and Right walk the
// menus with their first item active, and the focus a reader follows never goes back to the
// control underneath on the way.
void tst_Access::f10WalksTheMenus()
{
    QFETCH(QStringList, arguments);
    auto w = showWindow(arguments);
    QVERIFY(w);
    w->sbR->setFocus();
    QTRY_VERIFY(w->sbR->hasFocus());
    AccessibleEvents events;

    QTest::keyClick(w->sbR, Qt::Key_F10);
    QTRY_VERIFY(w->mnuMainFile->isVisible());
    QCOMPARE(w->mnuMainFile->activeAction(), w->mnuMainFilePick);
    // The item that opens the menu is told first, with the menu's name; the menu's first item a
    // moment later, so that a reader does not drop the name for the newer focus.
    QCOMPARE(events.count(QAccessible::Focus, w->mnuMain), 1);
    QCOMPARE(events.count(QAccessible::Focus, w->mnuMainFile), 0);
    QTRY_COMPARE(events.count(QAccessible::Focus, w->mnuMainFile), 1);
    QTest::keyClick(w->mnuMainFile, Qt::Key_Right);
    QTRY_VERIFY(w->mnuMainHelp->isVisible());
    QVERIFY(!w->mnuMainFile->isVisible());
    QCOMPARE(w->mnuMainHelp->activeAction(), w->mnuMainHelpAbout);
    QCOMPARE(QApplication::activePopupWidget(), w->mnuMainHelp);
    QCOMPARE(events.count(QAccessible::Focus, w->mnuMain), 2);
    QCOMPARE(events.count(QAccessible::Focus, w->mnuMainHelp), 0);
    QTRY_COMPARE(events.count(QAccessible::Focus, w->mnuMainHelp), 1);
    QTest::keyClick(w->mnuMainHelp, Qt::Key_Left);
    QTRY_VERIFY(w->mnuMainFile->isVisible());
    QCOMPARE(w->mnuMainFile->activeAction(), w->mnuMainFilePick);
    QCOMPARE(events.count(QAccessible::Focus, w->sbR), 0);

    QTest::keyClick(w->mnuMainFile, Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!w->mnuMainFile->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), w->sbR);
}

// A reader hears each item with its shortcut, the submenu as one, and each code of Copy Colour
// As with the name of its format; the items show the codes alone.
void tst_Access::menuItems()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, swedish);
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, 0x66, 0x33, 0x99);
    const auto item = [](QAction* action) { return accessible(action); };
    for (const auto& [action, shortcut] :
         {std::pair{w->mnuMainFilePick, "F9"}, std::pair{w->mnuMainFilePaste, "Ctrl+Shift+V"},
          std::pair{w->mnuMainFileQuit, "Ctrl+Q"}, std::pair{w->mnuMainHelpAbout, "F1"}}) {
        QAccessibleInterface* face = item(action);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::MenuItem);
        QCOMPARE(face->text(QAccessible::Name), action->text().remove(u'&'));
        QAccessibleActionInterface* actions = face->actionInterface();
        QVERIFY(actions);
        const QStringList bindings = actions->keyBindingsForAction(actions->actionNames().value(0));
        QCOMPARE(bindings.size(), 1);
        QVERIFY2(bindings.first().endsWith(u';' + QString::fromLatin1(shortcut)),
                 qPrintable(bindings.first()));
    }
    QCOMPARE(item(w->mnuMainFileCopyAs->menuAction())->text(QAccessible::Name),
             swedish ? u"Kopiera färgen som, undermeny"_qs : u"Copy Colour As, submenu"_qs);

    w->mnuMainFileCopyAs->popup(w->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(w->mnuMainFileCopyAs->isVisible());
    QStringList shown;
    QStringList names;
    for (QAction* action : w->mnuMainFileCopyAs->actions()) {
        shown << action->text();
        names << item(action)->text(QAccessible::Name);
    }
    w->mnuMainFileCopyAs->close();
    QCOMPARE(shown.value(0), u"#663399"_qs);
    QCOMPARE(shown.value(1), u"663399"_qs);
    QCOMPARE(names.value(0), u"hex: #663399"_qs);
    QCOMPARE(names.value(1), u"hex-bare: 663399"_qs);
    QCOMPARE(names.value(3), u"hsl: "_qs + shown.value(3));
    QCOMPARE(names.last(), swedish ? u"CSS-namn: rebeccapurple"_qs : u"CSS name: rebeccapurple"_qs);
}

// Each menu is named by its title: a reader says the name as the menu opens or is reached, and
// takes a nameless menu for mere layout.
void tst_Access::menusAreNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, swedish);
    auto w = makeWindow(arguments);
    for (const auto& [menu, english, inSwedish] :
         {std::tuple{w->mnuMainFile, u"File"_qs, u"Arkiv"_qs},
          std::tuple{w->mnuMainHelp, u"Help"_qs, u"Hjälp"_qs},
          std::tuple{w->mnuMainFileCopyAs, u"Copy Colour As"_qs, u"Kopiera färgen som"_qs}}) {
        QAccessibleInterface* face = accessible(menu);
        QCOMPARE(face->role(), QAccessible::PopupMenu);
        QCOMPARE(face->text(QAccessible::Name), swedish ? inSwedish : english);
    }
}

void tst_Access::submenuClosingSaysWhereTheFocusIs_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Left") << int(Qt::Key_Left);
}

// Closing the Copy Colour As submenu by the keyboard leaves its item in the File menu active: a
// reader is told that the focus is there, and reads the item's name.
void tst_Access::submenuClosingSaysWhereTheFocusIs()
{
    QFETCH(int, key);
    auto w = showWindow(English);
    QVERIFY(w);
    QMenu* file = w->mnuMainFile;
    QMenu* copyAs = w->mnuMainFileCopyAs;
    file->popup(w->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(file->isVisible());
    file->setActiveAction(copyAs->menuAction());
    QTest::keyClick(file, Qt::Key_Right);
    QTRY_VERIFY(copyAs->isVisible());
    AccessibleEvents events;

    QTest::keyClick(copyAs, Qt::Key(key));
    QTRY_VERIFY(!copyAs->isVisible());
    QVERIFY(file->isVisible());
    const int index = int(file->actions().indexOf(copyAs->menuAction()));
    QTRY_VERIFY(std::any_of(events.events().cbegin(), events.events().cend(), [&](const auto& e) {
        return e.type == QAccessible::Focus && e.object == file && e.child == index && e.reported;
    }));
    QCOMPARE(accessible(file)->child(index)->text(QAccessible::Name),
             u"Copy Colour As, submenu"_qs);
    file->close();
}

// A scroll bar says its value at each step; once its keys rest, a reader hears the colour,
// once, and nothing when the steps left it as it was.
void tst_Access::scrollBarRestSaysTheColour()
{
    auto w = showWindow(English);
    QVERIFY(w);
    setColour(*w, 0x10, 0x20, 0x30);
    w->sbG->setFocus();
    QTRY_VERIFY(w->sbG->hasFocus());
    AccessibleEvents events;
    QTest::keyClick(w->sbG, Qt::Key_Right);
    QTest::keyClick(w->sbG, Qt::Key_PageUp);
    QTest::keyClick(w->sbG, Qt::Key_Right);
    QCOMPARE(events.announcements(), QStringList());
    QCOMPARE(events.count(QAccessible::ValueChanged, w->sbG), 3);
    QTRY_COMPARE(events.announcements(), QStringList{u"Colour #105530"_qs});

    events.clear();
    QTest::keyClick(w->sbG, Qt::Key_Left);
    QTest::keyClick(w->sbG, Qt::Key_Right);
    QTest::keyClick(w->sbG, Qt::Key_End);
    QTest::keyClick(w->sbG, Qt::Key_Home);
    QTest::keyClick(w->sbG, Qt::Key_Home);
    QTRY_COMPARE(events.announcements(), QStringList{u"Colour #100030"_qs});
    events.clear();
    QTest::keyClick(w->sbG, Qt::Key_Home);
    // Nothing to wait for: the rest, twice over (a coarse timer may run late by some percent).
    QTest::qWait(2 * TfrmMain::ChannelRestMs);
    QCOMPARE(events.announcements(), QStringList());
}

// Esc in the screen picker: "no colour picked", as the command line says it, once the window
// is back.
void tst_Access::cancelledPickIsSaid()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, swedish);
    auto w = showWindow(arguments);
    QVERIFY(w);
    ScreenPicking::setAnnounce([](QWidget* within, const QString& message) {
        if (auto* window = qobject_cast<TfrmMain*>(within))
            window->announcer()->announce(message);
    });
    ScreenPicking::setFactory([] {
        auto picker = std::make_unique<ScreenPicking::ScriptedColorPicker>();
        picker->answerCancel();
        return picker;
    });
    AccessibleEvents events;
    QTest::keyClick(w.get(), Qt::Key_F9);
    ScreenPicking::setFactory({});
    QTRY_COMPARE(events.announcements(),
                 QStringList{swedish ? u"ingen färg hämtad"_qs : u"no colour picked"_qs});
    ScreenPicking::setAnnounce({});
}

// Every control that picks, shows or commands has a tooltip in the run's language, naming the
// key that belongs to it.
void tst_Access::tooltips()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, swedish);
    auto w = makeWindow(arguments);
    auto other = makeWindow(swedish ? English : Swedish);

    const auto both = [&](auto member) { return std::pair{(*w).*member, (*other).*member}; };
    const QList<std::pair<QWidget*, QWidget*>> controls{both(&TfrmMain::sbR),
                                                        both(&TfrmMain::sbG),
                                                        both(&TfrmMain::sbB),
                                                        both(&TfrmMain::pbR),
                                                        both(&TfrmMain::pbG),
                                                        both(&TfrmMain::pbB),
                                                        both(&TfrmMain::ImageSpectrum1),
                                                        both(&TfrmMain::ImageSpectrum2),
                                                        both(&TfrmMain::pbColor),
                                                        both(&TfrmMain::txtHexValue),
                                                        both(&TfrmMain::btnWebSafe),
                                                        both(&TfrmMain::btnColorPicker),
                                                        both(&TfrmMain::btnDarker),
                                                        both(&TfrmMain::btnLighter)};
    for (const auto& [mine, theirs] : controls) {
        QVERIFY2(!mine->toolTip().isEmpty(), qPrintable(mine->accessibleName()));
        QVERIFY2(mine->toolTip() != theirs->toolTip(), qPrintable(mine->toolTip()));
    }
    for (QWidget* pickable :
         {static_cast<QWidget*>(w->pbR), static_cast<QWidget*>(w->pbG),
          static_cast<QWidget*>(w->pbB), static_cast<QWidget*>(w->ImageSpectrum1),
          static_cast<QWidget*>(w->ImageSpectrum2)})
        QVERIFY2(pickable->toolTip().contains(u"F8"), qPrintable(pickable->toolTip()));
    QVERIFY(w->pbColor->toolTip().contains(u"F12"));
    QVERIFY(w->pbColor->toolTip().contains(swedish ? u"dubbelklicka"_qs : u"double-click"_qs));
    QVERIFY(w->btnColorPicker->toolTip().contains(u"F9"));
}

void tst_Access::enterClicksTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("code");
    // From #646464: Web-Safe gives #666666, Lighter #999999, Darker #333333.
    for (const auto& [name, code] :
         {std::pair{"btnWebSafe", "#666666"}, std::pair{"btnLighter", "#999999"},
          std::pair{"btnDarker", "#333333"}}) {
        QTest::addRow("Return on %s", name) << QString::fromLatin1(name) << int(Qt::Key_Return)
                                            << int(Qt::NoModifier) << QString::fromLatin1(code);
        QTest::addRow("keypad Enter on %s", name)
            << QString::fromLatin1(name) << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
            << QString::fromLatin1(code);
        QTest::addRow("Space on %s", name) << QString::fromLatin1(name) << int(Qt::Key_Space)
                                           << int(Qt::NoModifier) << QString::fromLatin1(code);
    }
}

// Return and keypad Enter press a focused button as Space does: down while held, one click on
// release, the focus staying on the button.
void tst_Access::enterClicksTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, code);
    auto w = showWindow(English);
    QVERIFY(w);
    nameControls(*w);
    setColour(*w, 100, 100, 100);
    auto* pressed = qobject_cast<QPushButton*>(controlNamed(*w, button));
    pressed->setFocus();
    QSignalSpy clicks(pressed, &QAbstractButton::clicked);

    QTest::keyPress(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(pressed->isDown());
    QCOMPARE(clicks.count(), 0);
    QTest::keyRelease(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(clicks.count(), 1);
    QVERIFY(!pressed->isDown());
    QCOMPARE(w->txtHexValue->text(), code);
    QCOMPARE(QApplication::focusWidget(), pressed);
}

void tst_Access::focusIsMarked_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("dark");
    for (const char* name : {"sbR", "sbG", "sbB", "txtHexValue", "btnWebSafe", "btnColorPicker",
                             "btnLighter", "btnDarker"}) {
        QTest::addRow("%s, default palette", name) << QString::fromLatin1(name) << false;
        QTest::addRow("%s, dark palette", name) << QString::fromLatin1(name) << true;
    }
}

// A control looks clearly different with the focus than without it, whichever way the focus
// came (here: set by the program, as at start-up and after Esc).
void tst_Access::focusIsMarked()
{
    QFETCH(QString, control);
    QFETCH(bool, dark);
    if (dark)
        QApplication::setPalette(darkPalette());
    auto w = showWindow(English);
    QVERIFY(w);
    nameControls(*w);
    QWidget* marked = controlNamed(*w, control);
    // The text cursor blinks: keep it still so only the mark can differ.
    QApplication::setCursorFlashTime(0);

    // Without the focus: the focus on a control far from it.
    QWidget* elsewhere = marked == w->btnDarker ? static_cast<QWidget*>(w->sbR) : w->btnDarker;
    elsewhere->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    const QImage without = marked->grab().toImage();

    marked->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(marked->hasFocus());
    const QImage with = marked->grab().toImage();
    QApplication::setCursorFlashTime(1000);

    const int changed = clearlyDifferent(without, with);
    QVERIFY2(changed >= 40, qPrintable(u"%1 pixels differ clearly"_qs.arg(changed)));
}

void tst_Access::hexBoxFontFits_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("pixelSize");
    // The desktop's fixed font is whatever this machine's "monospace" is; the named families are
    // chosen here: DejaVu Sans Mono's line fits at 12 pixels, Noto Sans Mono's is taller.
    QTest::newRow("desktop fixed font, desktop at 9 points") << QString() << 9 << 0;
    QTest::newRow("desktop fixed font, desktop at 22 points") << QString() << 22 << 0;
    QTest::newRow("desktop fixed font, desktop at 40 points") << QString() << 40 << 0;
    QTest::newRow("DejaVu Sans Mono at 40 points") << u"DejaVu Sans Mono"_qs << 40 << 12;
    QTest::newRow("Noto Sans Mono at 40 points") << u"Noto Sans Mono"_qs << 40 << 0;
}

// Whatever size the desktop's fonts have and whatever family its fixed font is, "#" and six
// digits fit the hex box: its line fits the box's height, at 12 pixels where that fits and
// otherwise at the largest size that does.
void tst_Access::hexBoxFontFits()
{
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(int, pixelSize);
    QFont large = QApplication::font();
    large.setPointSize(pointSize);
    QApplication::setFont(large);
    auto w = makeWindow(English);
    QCOMPARE(w->txtHexValue->size(), QSize(281, 23));

    QFont desktopFixed =
        family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
    desktopFixed.setPointSize(pointSize);
    if (!family.isEmpty())
        QVERIFY2(
            QFontInfo(desktopFixed).family() == family,
            qPrintable(family + u" is not installed (scripts/install-deps.sh installs it)"_qs));
    QLineEdit chosen(u"#DDDDDD"_qs);
    chosen.resize(281, 23);
    setHexBoxFont(chosen, desktopFixed);
    if (pixelSize)
        QCOMPARE(chosen.font().pixelSize(), pixelSize);

    const auto fits = [](const QFont& font) {
        QLineEdit box(u"#DDDDDD"_qs);
        box.setFont(font);
        box.resize(281, 23);
        return box.minimumSizeHint().height() <= box.height() &&
               QFontMetrics(font).horizontalAdvance(box.text()) < box.width() / 2;
    };
    for (const QFont& font : {w->txtHexValue->font(), chosen.font()})
        QVERIFY2(fits(font), qPrintable(font.toString()));
    QVERIFY(chosen.font().pixelSize() <= 12);
    if (chosen.font().pixelSize() < 12) {
        QFont bigger = chosen.font();
        bigger.setPixelSize(bigger.pixelSize() + 1);
        QVERIFY2(!fits(bigger), qPrintable(bigger.toString() + u" fits as well"_qs));
    }
}

void tst_Access::previewIsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, swedish);
    auto w = showWindow(arguments);
    QVERIFY(w);
    setColour(*w, 0x33, 0x66, 0x99);
    frmTest = new TfrmTest;
    QString name;
    QString description;
    whenShown(frmTest, [&] {
        name = accessible(frmTest)->text(QAccessible::Name);
        description = accessible(frmTest)->text(QAccessible::Description);
        frmTest->done(1);
    });
    QTest::keyClick(w.get(), Qt::Key_F12);
    QTRY_COMPARE(name, swedish ? u"Helskärmsvisning, Färg #336699"_qs
                               : u"Full-screen preview, Colour #336699"_qs);
    QVERIFY(!description.isEmpty());
    QCOMPARE(frmTest->windowTitle(), u"Test"_qs);
}

// With Swedish chosen, every text of Qt's own that the program can show is Swedish: each
// differs from its English form, apart from words that are the same in both languages.
void tst_Access::swedishQtTexts()
{
    const QStringList english = qtTexts();
    QVERIFY(english.contains(u"Select Color"_qs));
    QVERIFY(english.contains(u"Cancel"_qs));

    const QList<QTranslator*> before = qApp->findChildren<QTranslator*>();
    QVERIFY(Translations::installSwedish());
    const QStringList swedish = qtTexts();
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        if (!before.contains(translator)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    QCOMPARE(swedish.size(), english.size());
    const QStringList sameInBothLanguages{u"OK"_qs};
    for (qsizetype i = 0; i < english.size(); ++i) {
        if (sameInBothLanguages.contains(english.at(i)))
            continue;
        QVERIFY2(swedish.at(i) != english.at(i), qPrintable(u"still English: "_qs + english.at(i)));
    }
    QVERIFY(swedish.contains(u"Välj färg"_qs));
    QVERIFY(swedish.contains(u"Avbryt"_qs));
}

QTEST_MAIN(tst_Access)
#include "tst_access.moc"
