/*
 * Tests of the main colour window. Each test builds a fresh window through the support helpers,
 * either shown and active or only made, and checks one behaviour against the layout table, the
 * text table, or the window's own pictures. The globals RefreshBlocked and WebSafeView, plus the
 * platform's command-line and message-box services, are state shared between tests; cleanup puts
 * them back after every test, so a test that sets them need not undo them. Pixel checks read the
 * controls' images, a grab of the client area, or a grab of the whole window whose device pixel
 * ratio ties pointer positions to screen pixels.
 */
#include "FormToolz.h"
#include "ImageControl.h"
#include "Main.h"
#include "MainLayout.h"
#include "PaintBox.h"
#include "Texts.h"
#include "WindowTestSupport.h"

#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "MessageBox.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

using namespace WindowTestSupport;

namespace {

// Rebuilds a QRgb from a TColor's three channels, so that a pick read through a control can be
// compared with a pixel of a grabbed QImage.
QRgb rgbOf(TColor color)
{
    return qRgb(FormToolz::RedOf(color), FormToolz::GreenOf(color), FormToolz::BlueOf(color));
}

// Waits until `counter` has seen no paint for a while: the paints already asked for are done.
bool waitUntilQuiet(const PaintCounter& counter)
{
    // Starts at -1 so that the first poll, which has no earlier count to compare with, only
    // records the count and does not count as quiet.
    int last = -1;
    // qWaitFor polls the lambda, processing events between polls, until it returns true or 5000 ms
    // pass. Quiet means the count did not change between two polls in a row. The result is false
    // if paints keep coming for the whole span.
    return QTest::qWaitFor(
        [&] {
            const bool quiet = counter.count == last;
            last = counter.count;
            return quiet;
        },
        5000);
}

QString hexOf(const TfrmMain& w)
{
    // The hex field's text, for example "#FF8000" after setColour(255, 128, 0).
    return w.txtHexValue->text();
}

// Closes `dialog` as soon as it shows, so a modal command returns.
void rejectWhenShown(QDialog* dialog)
{
    // Set up before the click that may open the colour dialog, so that a modal command does not
    // leave the test waiting.
    whenShown(dialog, [dialog] { dialog->reject(); });
}

// A button of the window as a table column.
using Button = QPushButton* TfrmMain::*;

} // namespace

// Registers the pointer-to-member type with the meta-type system so a QTest data column can hold
// it; a null value means no button.
Q_DECLARE_METATYPE(Button)

class tst_Main : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void windowIsFixed();
    void geometry();
    void texts_data();
    void texts();
    void startState();
    void scrollBarMoveUpdatesEveryView();
    void positionSetterClampsAndRefreshesOnChange();
    void webSafeViewChangesPicturesNotState();
    void decoration_data();
    void decoration();
    void blockedRepaintKeepsDecoration();
    void accessKeys_data();
    void accessKeys();
    void accessKeysClickButtons_data();
    void accessKeysClickButtons();
    void menuShortcutsWorkFromAnyControl();
    void tabOrder();
    void spectraAreStable();
    void idleWindowDoesNotRepaint();
    void pickCoordinatesAreClamped();
    void pickMatchesScreen();
};

// QtTest runs this after each test function, and it restores everything a test may have changed
// globally, even when the test stopped early on a failed check.
void tst_Main::cleanup()
{
    platform::resetCommandLineArguments();
    platform::setMessageBoxService({});
    RefreshBlocked = false;
    WebSafeView = false;
}

void tst_Main::windowIsFixed()
{
    auto w = showWindow();
    QVERIFY(w);
    // The client area has exactly the table's size and sits right under the menu bar. Equal
    // minimum and maximum sizes stop the user from resizing the window.
    QCOMPARE(w->client()->size(), MainLayout::Client);
    QCOMPARE(w->client()->mapTo(w.get(), QPoint(0, 0)), QPoint(0, w->mnuMain->height()));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->size(), MainLayout::Client + QSize(0, w->mnuMain->height()));
    // The title bar offers minimise and close but not maximise.
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The red bar holds the focus at start; tabOrder starts its cycle from here.
    QCOMPARE(QApplication::focusWidget(), w->sbR);
}

// Every control lies where the layout table puts it, and the table itself is sound: every
// control inside the client area and no two overlapping.
void tst_Main::geometry()
{
    auto w = makeWindow();
    // Pairs each place in the layout table with its control. The size check below fails if the
    // table gains an entry that is not paired here.
    const std::pair<MainLayout::Place, QWidget*> placed[] = {
        {MainLayout::lblR, w->lblR},
        {MainLayout::sbR, w->sbR},
        {MainLayout::pbR, w->pbR},
        {MainLayout::lblG, w->lblG},
        {MainLayout::sbG, w->sbG},
        {MainLayout::pbG, w->pbG},
        {MainLayout::lblB, w->lblB},
        {MainLayout::sbB, w->sbB},
        {MainLayout::pbB, w->pbB},
        {MainLayout::lblHexValue, w->lblHexValue},
        {MainLayout::txtHexValue, w->txtHexValue},
        {MainLayout::btnColorPicker, w->btnColorPicker},
        {MainLayout::btnWebSafe, w->btnWebSafe},
        {MainLayout::pbColor, w->pbColor},
        {MainLayout::btnDarker, w->btnDarker},
        {MainLayout::btnLighter, w->btnLighter},
        {MainLayout::ImageSpectrum1, w->ImageSpectrum1},
        {MainLayout::ImageSpectrum2, w->ImageSpectrum2}};
    // This array and MainLayout::Controls must have the same length, so a control added to one
    // must also be added to the other.
    QCOMPARE(std::size(placed), MainLayout::Controls.size());
    // The window's list of pickable controls follows the table's.
    const auto pickables = w->pickables();
    QCOMPARE(pickables.size(), MainLayout::Pickable.size());
    for (std::size_t i = 0; i < pickables.size(); ++i)
        QCOMPARE(pickables[i]->geometry(), MainLayout::Pickable[i].bounds);
    // The window has no control that the table leaves out.
    QCOMPARE(w->client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
             qsizetype(std::size(placed)));
    // Client coordinates with the origin at the top-left, which match the widget geometries
    // because every control is a direct child of client().
    const QRect client(QPoint(0, 0), MainLayout::Client);
    for (const auto& [place, widget] : placed) {
        // The name is read by pointer and length rather than as a terminated string.
        const QString name = QString::fromLatin1(place.name.data(), qsizetype(place.name.size()));
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->parentWidget(), w->client());
        // Labels that size themselves keep only the table's corner. Their width follows their
        // text, which changes with the language and the channel value, and their height may exceed
        // the table's. They are also left out of the overlap check below, because a longer text
        // can run past the table's box.
        if (place.sizesItself) {
            auto* label = qobject_cast<QLabel*>(widget);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(widget->pos(), place.topLeft());
            QCOMPARE(widget->width(), label->sizeHint().width());
            QVERIFY(widget->height() >= place.height());
        } else {
            QVERIFY2(widget->geometry() == place.bounds, qPrintable(name));
        }
        QVERIFY2(client.contains(widget->geometry()), qPrintable(name));
        // Checks every pair of fixed-size controls, each pair from both sides.
        for (const auto& [other, otherWidget] : placed) {
            if (otherWidget != widget && !place.sizesItself && !other.sizesItself)
                QVERIFY2(!widget->geometry().intersects(otherWidget->geometry()),
                         qPrintable(
                             name + u" overlaps "_qs +
                             QString::fromLatin1(other.name.data(), qsizetype(other.name.size()))));
        }
    }
}

void tst_Main::texts_data()
{
    // arguments is the command line given to makeWindow; swedish picks which language of the text
    // table the window must show.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("swedish");
    QTest::newRow("swedish") << Swedish << true;
    QTest::newRow("english") << English << false;
}

void tst_Main::texts()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, swedish);
    auto w = makeWindow(arguments);
    // Looks each text up in the same language the window was started with.
    const auto t = [swedish](Texts::Id id) { return Texts::text(id, swedish); };

    QCOMPARE(platform::ApplicationTitle(), t(Texts::ApplicationTitle));
    QCOMPARE(w->windowTitle(), t(Texts::ApplicationTitle));
    QCOMPARE(w->mnuMainFile->title(), t(Texts::MenuFile));
    QCOMPARE(w->mnuMainFileQuit->text(), t(Texts::MenuFileQuit));
    QCOMPARE(w->mnuMainHelp->title(), t(Texts::MenuHelp));
    QCOMPARE(w->mnuMainHelpAbout->text(), t(Texts::MenuHelpAbout));
    QCOMPARE(w->lblHexValue->text(), t(Texts::HexValueLabel));
    QCOMPARE(w->btnColorPicker->text(), t(Texts::ColorPickerButton));
    QCOMPARE(w->btnWebSafe->text(), t(Texts::WebSafeButton));
    QCOMPARE(w->btnDarker->text(), t(Texts::DarkerButton));
    QCOMPARE(w->btnLighter->text(), t(Texts::LighterButton));
    // A channel label joins the colour word with the current value, which is 0 at start.
    QCOMPARE(w->lblR->text(), Texts::channelLabel(t(Texts::RedWord), u"0"_qs));
    QCOMPARE(w->lblG->text(), Texts::channelLabel(t(Texts::GreenWord), u"0"_qs));
    QCOMPARE(w->lblB->text(), Texts::channelLabel(t(Texts::BlueWord), u"0"_qs));
    QCOMPARE(w->pbR->accessibleName(), t(Texts::RedBarName));
    QCOMPARE(w->pbB->accessibleDescription(), t(Texts::BlueBarDescription));
    QCOMPARE(w->pbColor->accessibleName(), Texts::swatchName(t(Texts::SwatchWord), u"#000000"_qs));
    QCOMPARE(w->ImageSpectrum2->accessibleName(), t(Texts::VerticalSpectrumName));
    // The shortcuts are the same in both languages.
    QCOMPARE(w->mnuMainFileQuit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(w->mnuMainHelpAbout->shortcut(), QKeySequence(Qt::Key_F1));
    // A literal check on top of the table lookups, so that a table building both labels wrongly in
    // the same way would still fail.
    if (swedish)
        QCOMPARE(w->lblR->text(), u"&Röd: (0)"_qs);
    else
        QCOMPARE(w->lblR->text(), u"&Red: (0)"_qs);
}

void tst_Main::startState()
{
    auto w = makeWindow();
    // Building the window refreshes the display exactly once. The other tests measure from
    // refreshCount() rather than assuming this number.
    QCOMPARE(w->refreshCount(), 1);
    QCOMPARE(w->currentColor(), clBlack);
    QCOMPARE(hexOf(*w), u"#000000"_qs);
    // Seven characters: '#' and six hex digits.
    QCOMPARE(w->txtHexValue->maxLength(), 7);
    for (QScrollBar* bar : {w->sbR, w->sbG, w->sbB}) {
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 255);
        QCOMPARE(bar->singleStep(), 1);
        // A page step of 51 is a fifth of the 0–255 range.
        QCOMPARE(bar->pageStep(), 51);
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QVERIFY(!bar->invertedControls());
    }
    // The red bar is 279 pixels wide, columns 0 to 278. It shades from red 0 to red 255 with the
    // other channels at the current colour, here 0.
    QCOMPARE(w->pbR->image().size(), QSize(279, 24));
    QCOMPARE(w->pbR->image().pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(w->pbR->image().pixel(278, 23), qRgb(255, 0, 0));
    QCOMPARE(w->pbColor->image().size(), QSize(24, 24));
    QCOMPARE(w->pbColor->image().pixel(23, 23), qRgb(0, 0, 0));
    QCOMPARE(w->ImageSpectrum1->picture().size(), QSize(276, 32));
    QCOMPARE(w->ImageSpectrum2->picture().size(), QSize(32, 383));
    // Both spectra begin with pure red at their top-left.
    QCOMPARE(w->ImageSpectrum1->picture().pixel(0, 0), qRgb(255, 0, 0));
    for (ImageView* control :
         {static_cast<ImageView*>(w->pbR), static_cast<ImageView*>(w->ImageSpectrum2)})
        QCOMPARE(control->Tag, 0);
}

void tst_Main::scrollBarMoveUpdatesEveryView()
{
    auto w = makeWindow();
    setColour(*w, 255, 128, 0);
    // With no language argument the labels come out in Swedish.
    QCOMPARE(w->lblR->text(), u"&Röd: (255)"_qs);
    QCOMPARE(w->lblG->text(), u"&Grön: (128)"_qs);
    QCOMPARE(w->lblB->text(), u"&Blå: (0)"_qs);
    QCOMPARE(hexOf(*w), u"#FF8000"_qs);
    // Each bar varies only its own channel, from 0 at column 0 to 255 at column 278, and keeps the
    // other two at the current colour. The red bar therefore runs from (0,128,0) to (255,128,0),
    // and the blue bar from (255,128,0) to (255,128,255).
    QCOMPARE(w->pbR->image().pixel(0, 5), qRgb(0, 128, 0));
    QCOMPARE(w->pbR->image().pixel(278, 5), qRgb(255, 128, 0));
    QCOMPARE(w->pbG->image().pixel(0, 5), qRgb(255, 0, 0));
    QCOMPARE(w->pbG->image().pixel(278, 5), qRgb(255, 255, 0));
    QCOMPARE(w->pbB->image().pixel(0, 5), qRgb(255, 128, 0));
    QCOMPARE(w->pbB->image().pixel(278, 5), qRgb(255, 128, 255));
    QCOMPARE(w->pbColor->image().pixel(12, 12), qRgb(255, 128, 0));
    // pixel() is the pick read through the control, as a TColor, and it must agree with the image.
    QCOMPARE(w->pbColor->pixel(0, 23), RGBColor(255, 128, 0));

    // The labels grow with their text and keep their corner.
    QCOMPARE(w->lblR->pos(), QPoint(24, 24));
    QCOMPARE(w->lblR->width(), w->lblR->sizeHint().width());
}

void tst_Main::positionSetterClampsAndRefreshesOnChange()
{
    auto w = makeWindow();
    // Counts are taken relative to this point, so the refresh made during construction does not
    // matter.
    const int before = w->refreshCount();
    // Setting the value the bar already has (0) is no change and must not refresh.
    w->sbR->setValue(0);
    QCOMPARE(w->refreshCount(), before);
    // 300 is clamped to the maximum of 255; that is a real change, so there is one refresh.
    w->sbR->setValue(300);
    QCOMPARE(w->sbR->value(), 255);
    QCOMPARE(w->refreshCount(), before + 1);
    // -51 is clamped to the minimum of 0, again a change and a refresh.
    w->sbR->setValue(-51);
    QCOMPARE(w->sbR->value(), 0);
    QCOMPARE(w->refreshCount(), before + 2);

    // The keyboard on a focused bar: arrows by 1, pages by 51, Home and End to the ends.
    w->sbG->setFocus();
    // Right adds the single step of 1: 0 becomes 1.
    QTest::keyClick(w->sbG, Qt::Key_Right);
    QCOMPARE(w->sbG->value(), 1);
    // PageUp adds the page step of 51 on this horizontal bar: 1 becomes 52.
    QTest::keyClick(w->sbG, Qt::Key_PageUp);
    QCOMPARE(w->sbG->value(), 52);
    QTest::keyClick(w->sbG, Qt::Key_End);
    QCOMPARE(w->sbG->value(), 255);
    // End moved the bar to 255; Left takes off 1, giving 254.
    QTest::keyClick(w->sbG, Qt::Key_Left);
    QCOMPARE(w->sbG->value(), 254);
    QTest::keyClick(w->sbG, Qt::Key_Home);
    QCOMPARE(w->sbG->value(), 0);
}

void tst_Main::webSafeViewChangesPicturesNotState()
{
    auto w = makeWindow();
    // 10, 20 and 30 are not multiples of 51, so the web-safe pictures must differ from the exact
    // ones.
    setColour(*w, 10, 20, 30);
    const QImage exactSpectrum = w->ImageSpectrum1->picture();
    const QImage exactBar = w->pbR->image();
    // F8 toggles the web-safe view. The window's key handler is called directly, with no event.
    w->FormKeyDown(Qt::Key_F8);
    QVERIFY(WebSafeView);
    // The colour itself stays exact: the hex field and the swatch still show 10, 20, 30.
    QCOMPARE(hexOf(*w), u"#0A141E"_qs);
    QCOMPARE(w->pbColor->image().pixel(3, 3), qRgb(10, 20, 30));
    const QImage bar = w->pbR->image();
    // On row 0 of the red bar, green 20 comes out as 0 and blue 30 as 51, the nearest multiples of
    // 51, and every red value is a multiple of 51.
    for (int x = 0; x < bar.width(); ++x) {
        const QRgb p = bar.pixel(x, 0);
        QCOMPARE(qGreen(p), 0);
        QCOMPARE(qBlue(p), 51);
        QCOMPARE(qRed(p) % 51, 0);
    }
    // Column 5 of the vertical spectrum is checked on every row; all three channels must be
    // multiples of 51.
    const QImage spectrum = w->ImageSpectrum2->picture();
    for (int y = 0; y < spectrum.height(); ++y) {
        const QRgb p = spectrum.pixel(5, y);
        QVERIFY(qRed(p) % 51 == 0 && qGreen(p) % 51 == 0 && qBlue(p) % 51 == 0);
    }
    // A second F8 turns the view off and must restore the exact pictures bit for bit. The stored
    // colour never changed.
    w->FormKeyDown(Qt::Key_F8);
    QVERIFY(!WebSafeView);
    QCOMPARE(w->ImageSpectrum1->picture(), exactSpectrum);
    QCOMPARE(w->pbR->image(), exactBar);
    QCOMPARE(w->currentColor(), RGBColor(10, 20, 30));
}

void tst_Main::decoration_data()
{
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    // In each row, light is the face plus 40 and dark the face minus 40 in every channel, clamped
    // to 0–255. For example, 250,10,128 gives light 255,50,168 and dark 210,0,88.
    QTest::newRow("grey 240") << QColor(240, 240, 240) << QColor(255, 255, 255)
                              << QColor(200, 200, 200);
    QTest::newRow("mixed") << QColor(250, 10, 128) << QColor(255, 50, 168) << QColor(210, 0, 88);
    QTest::newRow("near black") << QColor(20, 20, 20) << QColor(60, 60, 60) << QColor(0, 0, 0);
}

void tst_Main::decoration()
{
    QFETCH(QColor, face);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    // The palette is changed for the whole application before the window is built, so the window
    // draws with this face colour. It is put back right after the grab, before any check can end
    // the test early, so later tests see the original.
    const QPalette original = QApplication::palette();
    QPalette palette = original;
    palette.setColor(QPalette::Window, face);
    QApplication::setPalette(palette);
    auto w = makeWindow();
    // The client area is rendered into a pixmap and read back as an image of exactly the client
    // size.
    const QImage shot = w->client()->grab().toImage();
    QApplication::setPalette(original);
    QCOMPARE(shot.size(), MainLayout::Client);

    const auto at = [&shot](int x, int y) { return QColor(shot.pixel(x, y)); };
    const QColor black(0, 0, 0);
    for (QWidget* control :
         {static_cast<QWidget*>(w->pbR), static_cast<QWidget*>(w->pbG),
          static_cast<QWidget*>(w->pbB), static_cast<QWidget*>(w->pbColor),
          static_cast<QWidget*>(w->ImageSpectrum1), static_cast<QWidget*>(w->ImageSpectrum2)}) {
        // Each picture control sits in a one-pixel black frame, and around that a one-pixel sunken
        // bevel. The frame is the control's rectangle grown by 1, the bevel by 2.
        const QRect frame = control->geometry().adjusted(-1, -1, 1, 1);
        const QRect bevel = control->geometry().adjusted(-2, -2, 2, 2);
        for (int x = frame.left(); x <= frame.right(); ++x) {
            QCOMPARE(at(x, frame.top()), black);
            QCOMPARE(at(x, frame.bottom()), black);
        }
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            QCOMPARE(at(frame.left(), y), black);
            QCOMPARE(at(frame.right(), y), black);
        }
        // Sunken: dark top and left, light bottom and right; only the top-left corner dark.
        for (int x = bevel.left(); x < bevel.right(); ++x)
            QCOMPARE(at(x, bevel.top()), dark);
        for (int y = bevel.top(); y < bevel.bottom(); ++y)
            QCOMPARE(at(bevel.left(), y), dark);
        for (int x = bevel.left() + 1; x <= bevel.right(); ++x)
            QCOMPARE(at(x, bevel.bottom()), light);
        for (int y = bevel.top(); y <= bevel.bottom(); ++y)
            QCOMPARE(at(bevel.right(), y), light);
        // The two corners where dark and light meet, bottom-left and top-right, belong to light.
        QCOMPARE(at(bevel.left(), bevel.bottom()), light);
        QCOMPARE(at(bevel.right(), bevel.top()), light);
        // Just outside the bevel is the window's own colour.
        QCOMPARE(at(bevel.left() - 1, bevel.center().y()), face);
        QCOMPARE(at(bevel.right() + 1, bevel.center().y()), face);
    }
    // Each separator is an etched line two rows high: dark on row y and light on row y+1 over the
    // columns [left, right). The face colour lies just past each end and on the rows above and
    // below.
    for (const MainLayout::Separator& line : MainLayout::Separators) {
        const int row = line.y;
        for (int x = line.left; x < line.right; ++x) {
            QCOMPARE(at(x, row), dark);
            QCOMPARE(at(x, row + 1), light);
        }
        QCOMPARE(at(line.left - 1, row), face);
        QCOMPARE(at(line.right, row), face);
        QCOMPARE(at(100, row - 1), face);
        QCOMPARE(at(100, row + 2), face);
    }
    // The paint boxes are painted over their whole area.
    const QRect redBar = MainLayout::pbR.bounds;
    // Column 0 of the red bar is black and its last column full red, so the fill reaches both
    // edges of the control.
    QCOMPARE(at(redBar.left(), redBar.top()), black);
    QCOMPARE(at(redBar.right(), redBar.bottom()), QColor(255, 0, 0));
}

void tst_Main::blockedRepaintKeepsDecoration()
{
    auto w = makeWindow();
    setColour(*w, 0, 0, 200);
    const int before = w->refreshCount();
    // With RefreshBlocked set, the grab must still show the frames, labels and pictures already
    // made, without running a refresh; the count check confirms that none ran.
    RefreshBlocked = true;
    const QImage shot = w->client()->grab().toImage();
    // Cleared right after the grab; cleanup clears it as well if a check ends the test first.
    RefreshBlocked = false;
    QCOMPARE(w->refreshCount(), before);
    // The frame one pixel outside the red bar.
    const QPoint frame = MainLayout::pbR.topLeft() - QPoint(1, 1);
    QCOMPARE(QColor(shot.pixel(frame)), QColor(0, 0, 0));
    QCOMPARE(w->lblB->text(), u"&Blå: (200)"_qs);
    // Column 74 of the horizontal spectrum lies in its second band, yellow to green.
    const QPoint spectrum = MainLayout::ImageSpectrum1.topLeft() + QPoint(74, 8);
    // The screen matches the spectrum's own picture at that point, so blocking refresh does not
    // leave the control unpainted.
    QCOMPARE(QColor(shot.pixel(spectrum)), QColor(w->ImageSpectrum1->picture().pixel(74, 8)));
}

void tst_Main::accessKeys_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("swedish") << Swedish;
    QTest::newRow("english") << English;
}

void tst_Main::accessKeys()
{
    QFETCH(QStringList, arguments);
    auto w = showWindow(arguments);
    QVERIFY(w);
    // Qt would alternate an ambiguous Alt+H between the label and the Help menu: press it
    // several times.
    for (int round = 0; round < 4; ++round) {
        // The focus is moved away before each press, so that every round the press itself must
        // bring the focus to the hex field.
        w->sbB->setFocus();
        QTest::keyClick(w.get(), Qt::Key_H, Qt::AltModifier);
        // Retried until the focus arrives or the default timeout passes.
        QTRY_COMPARE(QApplication::focusWidget(), w->txtHexValue);
        QVERIFY(!w->mnuMainHelp->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
    }
    // The channel labels' letters G, B and R are the same in both languages, and each moves the
    // focus to its bar.
    QTest::keyClick(w.get(), Qt::Key_G, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), w->sbG);
    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), w->sbB);
    QTest::keyClick(w.get(), Qt::Key_R, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), w->sbR);
}

void tst_Main::accessKeysClickButtons_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("key");
    QTest::addColumn<Button>("button"); // null: no button, the File menu opens
    // Access keys differ by language. F picks the colour picker in Swedish but opens the File menu
    // in English, where the picker uses C.
    QTest::newRow("swedish Alt+F colour picker")
        << Swedish << int(Qt::Key_F) << Button(&TfrmMain::btnColorPicker);
    QTest::newRow("english Alt+C colour picker")
        << English << int(Qt::Key_C) << Button(&TfrmMain::btnColorPicker);
    QTest::newRow("english Alt+F file menu") << English << int(Qt::Key_F) << Button(nullptr);
    QTest::newRow("swedish Alt+L lighter")
        << Swedish << int(Qt::Key_L) << Button(&TfrmMain::btnLighter);
    QTest::newRow("english Alt+D darker")
        << English << int(Qt::Key_D) << Button(&TfrmMain::btnDarker);
}

void tst_Main::accessKeysClickButtons()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, key);
    QFETCH(Button, button);
    auto w = showWindow(arguments);
    QVERIFY(w);
    // There is one spy per button, so the check can tell that only the expected button was
    // clicked.
    std::vector<std::pair<QPushButton*, std::unique_ptr<QSignalSpy>>> clicks;
    for (QPushButton* each : {w->btnWebSafe, w->btnColorPicker, w->btnLighter, w->btnDarker})
        clicks.emplace_back(each, std::make_unique<QSignalSpy>(each, &QPushButton::clicked));
    // The colour picker may open the colour dialog modally; rejecting it as soon as it shows lets
    // the key click return.
    rejectWhenShown(w->colorDialog());
    QTest::keyClick(w.get(), Qt::Key(key), Qt::AltModifier);
    // A null button means the key belongs to the File menu. The test waits for the menu to open,
    // then closes it so no popup is left behind.
    if (!button) {
        QTRY_VERIFY(w->mnuMainFile->isVisible());
        w->mnuMainFile->close();
    }
    // Applies the pointer-to-member to the window; the result is null for the menu row.
    QPushButton* target = button ? (*w).*button : nullptr;
    for (const auto& [each, spy] : clicks) {
        // The expected button's click is retried until it is counted; every other button must show
        // none.
        if (each == target)
            QTRY_COMPARE(spy->count(), 1);
        else
            QCOMPARE(spy->count(), 0);
    }
}

void tst_Main::menuShortcutsWorkFromAnyControl()
{
    int shown = 0;
    // Replaces the message box with a counter, so F1 (About) returns at once instead of waiting on
    // a dialog. cleanup restores the default service.
    platform::setMessageBoxService([&](QObject*, const QString&, const QString&) { ++shown; });
    auto w = showWindow();
    QVERIFY(w);
    // F1 is pressed on the text field and Ctrl+Q on a button, showing that both menu shortcuts
    // reach the window whichever control has the focus.
    w->txtHexValue->setFocus();
    QTest::keyClick(w->txtHexValue, Qt::Key_F1);
    QCOMPARE(shown, 1);
    w->btnDarker->setFocus();
    QTest::keyClick(w->btnDarker, Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q closes the window; the test waits until it is hidden.
    QTRY_VERIFY(!w->isVisible());
}

void tst_Main::tabOrder()
{
    auto w = showWindow();
    QVERIFY(w);
    // The Tab order from the red bar, which has the focus at start. The list ends back at sbR, so
    // the order is a closed cycle; labels, paint boxes and spectra are not in it.
    const QList<QWidget*> expected{
        w->sbG,        w->sbB,       w->txtHexValue, w->btnWebSafe, w->btnColorPicker,
        w->btnLighter, w->btnDarker, w->sbR};
    QCOMPARE(QApplication::focusWidget(), w->sbR);
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void tst_Main::spectraAreStable()
{
    auto w = makeWindow();
    const QImage first1 = w->ImageSpectrum1->picture();
    const QImage first2 = w->ImageSpectrum2->picture();
    // Regenerating five more times must give identical images, so the spectra depend on no state
    // that changes between calls.
    for (int i = 0; i < 5; ++i)
        w->RegenerateSpectra();
    QCOMPARE(w->ImageSpectrum1->picture(), first1);
    QCOMPARE(w->ImageSpectrum2->picture(), first2);
    QCOMPARE(w->ImageSpectrum2->picture().pixel(0, 0), qRgb(255, 0, 0));
}

void tst_Main::idleWindowDoesNotRepaint()
{
    auto w = showWindow();
    QVERIFY(w);
    // Counts paints of the window from this point on.
    PaintCounter counter(w.get());
    setColour(*w, 40, 80, 120);
    // The paints the colour change asked for; then a second of looking at an idle window, the
    // span over which "never repaints" is judged.
    QVERIFY(waitUntilQuiet(counter));
    const int idleFrom = counter.count;
    const int refreshes = w->refreshCount();
    // One whole second must pass with no paint and no refresh.
    QTest::qWait(1000);
    QCOMPARE(counter.count, idleFrom);
    QCOMPARE(w->refreshCount(), refreshes);

    // A repaint refreshes the display once and paints the boxes no more than once, then stops.
    w->client()->repaint();
    // repaint() paints synchronously, so the refresh count is already one higher when it returns.
    QCOMPARE(w->refreshCount(), refreshes + 1);
    QVERIFY(waitUntilQuiet(counter));
    // Everything painted from the idle point until quiet must stay under 20 paints; a count that
    // kept rising would already have failed waitUntilQuiet.
    QVERIFY2(counter.count - idleFrom < 20, qPrintable(QString::number(counter.count)));
    const int settled = counter.count;
    QTest::qWait(500);
    // Another half second with no paint shows that the repaint did not start a loop of paints.
    QCOMPARE(counter.count, settled);
}

void tst_Main::pickCoordinatesAreClamped()
{
    auto w = makeWindow();
    setColour(*w, 0, 10, 20);
    // Positions outside the red bar, which is 279 wide, are clamped: x 400 picks the last column,
    // red 255, and y -7 counts as row 0. The press also confines the drag to the bar.
    w->pbRMouseDown(Qt::LeftButton, {}, 400, -7);
    QCOMPARE(w->confinement().control(), w->pbR);
    QCOMPARE(w->currentColor(), RGBColor(255, 10, 20));
    // During the drag, x -30 clamps to column 0, giving red 0; green and blue stay at 10 and 20.
    w->pbRMouseMove({}, -30, 100);
    QCOMPARE(w->currentColor(), RGBColor(0, 10, 20));
    // The release at 1000,1000 still picks, clamped to red 255, and then ends the confinement.
    w->pbRMouseUp(Qt::LeftButton, {}, 1000, 1000);
    QCOMPARE(w->currentColor(), RGBColor(255, 10, 20));
    QVERIFY(!w->confinement().control());

    // The bottom-right corner of the horizontal spectrum is red again.
    w->ImageSpectrum1MouseDown(Qt::LeftButton, {}, 276, 32);
    QCOMPARE(w->currentColor(), RGBColor(255, 0, 0));
    w->ImageSpectrum1MouseUp(Qt::LeftButton, {}, 276, 32);
    QVERIFY(!w->confinement().control());
}

// Also run at every QT_SCALE_FACTOR that tests/CMakeLists.txt lists for it (fractional and
// whole): the pixel a pointer position picks is the pixel shown under it.
void tst_Main::pickMatchesScreen()
{
    auto w = showWindow();
    QVERIFY(w);
    setColour(*w, 0, 100, 200);
    const QImage shot = w->grab().toImage();
    // Device pixels per logical pixel in the grab: 1 without scaling, a fraction such as 1.5 under
    // a fractional QT_SCALE_FACTOR.
    const qreal ratio = shot.devicePixelRatio();
    for (ImageView* control :
         {static_cast<ImageView*>(w->pbR), static_cast<ImageView*>(w->ImageSpectrum1),
          static_cast<ImageView*>(w->ImageSpectrum2)}) {
        const QPoint origin = control->mapTo(w.get(), QPoint(0, 0));
        // Only device pixels lying wholly inside the control are checked. The left and top edges
        // are rounded up and the right and bottom edges down, so pixels shared with the frame are
        // left out. At ratio 1.5 with origin x 24 and width 279, that gives columns 36 through
        // 453.
        const QRect device(
            QPoint(int(std::ceil(origin.x() * ratio)), int(std::ceil(origin.y() * ratio))),
            QPoint(int(std::floor((origin.x() + control->width()) * ratio)) - 1,
                   int(std::floor((origin.y() + control->height()) * ratio)) - 1));
        int checked = 0;
        // Every third row but every column, to keep the run short.
        for (int dy = device.top(); dy <= device.bottom(); dy += 3) {
            for (int dx = device.left(); dx <= device.right(); ++dx) {
                // A pointer on device pixel (dx, dy) has this logical position in the control.
                const QPointF local(dx / ratio - origin.x(), dy / ratio - origin.y());
                const int x = int(std::floor(local.x()));
                const int y = int(std::floor(local.y()));
                const QRgb shown = shot.pixel(dx, dy);
                // Compares what the screen shows with the control's own pick, and reports the
                // first mismatch with both positions.
                if (shown != rgbOf(control->pixel(x, y))) {
                    QFAIL(qPrintable(QStringLiteral("%1: device %2,%3 shows %4, pick reads %5,%6")
                                         .arg(control->accessibleName())
                                         .arg(dx)
                                         .arg(dy)
                                         .arg(QColor(shown).name())
                                         .arg(x)
                                         .arg(y)));
                }
                ++checked;
            }
        }
        // Fails if the device rectangle came out empty and nothing was compared.
        QVERIFY(checked > 0);
    }
    // A fractional position picks the pixel it lies in: column 100 of the red bar, where red is
    // 100 * 255 / 278 rounded, 92 (column 101 would give 93).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100.75, 3.5),
                      w->pbR->mapToGlobal(QPointF(100.75, 3.5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent straight to the bar with a fractional local position; the floor of 100.75 is column
    // 100.
    QApplication::sendEvent(w->pbR, &press);
    QCOMPARE(w->currentColor(), RGBColor(92, 100, 200));
    // Ends the drag that the press began, before the window goes.
    w->endDrags();
}

// QTEST_MAIN creates the application object and runs every private slot as a test, calling cleanup
// after each one.
QTEST_MAIN(tst_Main)
#include "tst_main.moc"
