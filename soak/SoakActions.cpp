/*
 * Drives the main window with random, weighted user actions and checks after each one that the
 * colour, refresh count, focus and text are as the action should leave them. step draws one action
 * from Actions and hands it to perform, which notes stray events, settles after a modal window and
 * checks invariants. script runs each action in a fixed order and ends with Quit, and memoryRun
 * repeats F8 toggles and refreshes. A modal window blocks the action that opened it, so a
 * zero-interval timer answers it from inside its own event loop and records its choice for the
 * action to check.
 */
#include "SoakActions.h"

#include "FormToolz.h"
#include "ImageControl.h"
#include "MessageBox.h"
#include "PaintBox.h"
#include "Test.h"
#include "Toolz.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

QString nameOf(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

QString printable(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

// How often each action comes, in thousandths: mostly scroll-bar moves, picks, commands and
// typing; rarely the modal windows and Quit, which cost the most.
const std::array<SoakActions::WeightedAction, 19> SoakActions::Actions = {{
    {120, &SoakActions::setPosition},    {100, &SoakActions::scrollBarKey},
    {40, &SoakActions::scrollBarStep},   {30, &SoakActions::scrollBarMouse},
    {210, &SoakActions::pick},           {20, &SoakActions::hover},
    {80, &SoakActions::commandKey},      {100, &SoakActions::button},
    {100, &SoakActions::typeIntoHexBox}, {30, &SoakActions::pasteIntoHexBox},
    {50, &SoakActions::applyCode},       {20, &SoakActions::copySwatch},
    {30, &SoakActions::randomKey},       {40, &SoakActions::processEvents},
    {5, &SoakActions::colourDialog},     {5, &SoakActions::preview},
    {10, &SoakActions::about},           {2, &SoakActions::quitAndShowAgain},
    {8, &SoakActions::accessKey},
}};

// Three hooks last for the object's life: message boxes only append their caption to
// messageCaptions_, the application-wide filter stray_ learns which controls are pickable, and
// modalWatch_ with interval 0 fires on every pass of any event loop, including the nested loop a
// modal dialog runs, so handleModal can answer it.
SoakActions::SoakActions(WindowModel& model, quint32 seed)
    : model_(model), w_(model.window()), rng_(seed)
{
    platform::setMessageBoxService([this](QObject*, const QString&, const QString& caption) {
        messageCaptions_.push_back(caption);
    });
    stray_.isPickable = [this](QObject* o) {
        const auto& pickables = model_.pickables();
        return std::find(pickables.begin(), pickables.end(), o) != pickables.end();
    };
    qApp->installEventFilter(&stray_);
    modalWatch_.setInterval(0);
    QObject::connect(&modalWatch_, &QTimer::timeout, [this] { handleModal(); });
    modalWatch_.start();
}

// Hands back an empty message-box service so later boxes no longer call into this object.
SoakActions::~SoakActions()
{
    platform::setMessageBoxService({});
}

void SoakActions::step()
{
    // Summed once: the weights add to 1000, so each action's share is its weight in thousandths.
    static const int total = [] {
        int sum = 0;
        for (const WeightedAction& entry : Actions)
            sum += entry.weight;
        return sum;
    }();
    // The roll is walked down the table, subtracting each weight until it falls inside one; a roll
    // of 130 passes setPosition (120, leaving 10) and lands on scrollBarKey since 10 < 100.
    int roll = below(total);
    for (const WeightedAction& entry : Actions) {
        if (roll < entry.weight) {
            perform(entry.action);
            return;
        }
        roll -= entry.weight;
    }
}

// typing_ is cleared first so only typing actions set it, and a refresh during any other action
// ends the user's claim on the hex text. afterAction runs before the checks so that stray events
// are noted and a closed modal window has settled.
void SoakActions::perform(Action action)
{
    typing_ = false;
    const int before = w_.refreshCount();
    (this->*action)();
    if (w_.refreshCount() != before && !typing_)
        model_.hexEdited = false;
    afterAction();
    checkInvariants();
    ++model_.actionsDone;
}

void SoakActions::checkInvariants() const
{
    // A failure found by handleModal inside the timer is only recorded there and raised here, in
    // the action that caused it.
    if (!modalFailure_.isEmpty())
        fail(modalFailure_);
    model_.checkInvariants();
}

void SoakActions::afterAction()
{
    // Lines collected by stray_ during the action are noted once and cleared so the next action
    // starts empty.
    for (const QString& line : std::as_const(stray_.seen))
        note(line);
    stray_.seen.clear();
    // modalShown_ comes from handleModal; settling then delivers the closed window's pending and
    // deferred-delete events.
    if (modalShown_) {
        modalShown_ = false;
        settle();
    }
    // Once a modal window has closed, the window manager gives the main window back the
    // activation; the offscreen platform leaves it with the closed window.
    if (QApplication::activeWindow() != &w_)
        reactivate();
}

// toggles sends F8 to the red bar; refreshes alternates one bar move (every third pass) with two
// direct RefreshDisplay calls. Settling every 1000 toggles and 10000 refreshes keeps queued events
// from piling up.
void SoakActions::memoryRun(int toggles, int refreshes)
{
    for (int i = 0; i < toggles; ++i) {
        QTest::keyClick(w_.sbR, Qt::Key_F8);
        if (i % 1000 == 999)
            settle();
    }
    for (int i = 0; i < refreshes; ++i) {
        if (i % 3 == 0)
            randomBar()->setValue(below(256));
        else
            w_.RefreshDisplay();
        if (i % 10000 == 9999)
            settle();
    }
    settle();
    checkInvariants();
}

// Covers every weighted action except quitAndShowAgain, since the script ends with a real Quit.
// The 100 F8 presses are an even count, so the web-safe view ends as it was.
void SoakActions::script()
{
    // Each action in turn, as many times as given.
    static const std::array<std::pair<Action, int>, 18> Script = {{
        {&SoakActions::setPosition, 1},
        {&SoakActions::scrollBarKey, 1},
        {&SoakActions::scrollBarStep, 1},
        {&SoakActions::scrollBarMouse, 1},
        {&SoakActions::pick, 10},
        {&SoakActions::hover, 1},
        {&SoakActions::button, 6},
        {&SoakActions::typeIntoHexBox, 1},
        {&SoakActions::pasteIntoHexBox, 1},
        {&SoakActions::applyCode, 1},
        {&SoakActions::copySwatch, 1},
        {&SoakActions::randomKey, 1},
        {&SoakActions::accessKey, 1},
        {&SoakActions::processEvents, 1},
        {&SoakActions::colourDialog, 2},
        {&SoakActions::preview, 1},
        {&SoakActions::about, 1},
        {&SoakActions::commandKey, 40},
    }};
    for (const auto& [action, times] : Script) {
        for (int i = 0; i < times; ++i)
            perform(action);
    }
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(w_.sbR, Qt::Key_F8);
    settle();
    checkInvariants();
    note(QStringLiteral("quit"));
    w_.mnuMainFileQuitClick();
    settle();
    if (w_.isVisible())
        fail(QStringLiteral("Quit left the window open"));
}

// Activation reaches the offscreen platform's windows through the event queue.
void SoakActions::reactivate()
{
    w_.activateWindow();
    // The request only takes effect once events are processed, so qWaitFor spins the loop for up
    // to 5000 ms before failing.
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == &w_; }, 5000))
        fail(QStringLiteral("the main window did not become active again"));
}

void SoakActions::settle()
{
    // processEvents does not carry out deleteLater requests, so deferred deletes are sent
    // explicitly and objects the last action scheduled for deletion are gone before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QScrollBar* SoakActions::randomBar()
{
    return model_.bars()[static_cast<std::size_t>(below(3))];
}

void SoakActions::setPosition()
{
    QScrollBar* bar = randomBar();
    // Requests reach below 0 and above 255 so clamping is tested: asking 300 gives 255, and 300 on
    // a bar already at 255 must not refresh.
    const int requested = below(400) - 70;
    note(QStringLiteral("setValue(%1)").arg(requested));
    const int old = bar->value();
    const int expected = std::clamp(requested, 0, 255);
    const int before = w_.refreshCount();
    bar->setValue(requested);
    if (bar->value() != expected)
        fail(QStringLiteral("setValue(%1) gave %2").arg(requested).arg(bar->value()));
    model_.expectRefreshes(before, expected != old ? 1 : 0, QStringLiteral("setValue"));
}

void SoakActions::scrollBarKey()
{
    static constexpr std::array<Qt::Key, 8> keys = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,
                                                    Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                                    Qt::Key_Home, Qt::Key_End};
    QScrollBar* bar = randomBar();
    const Qt::Key key = keys[static_cast<std::size_t>(below(8))];
    note(QStringLiteral("key %1 on a scroll bar").arg(QKeySequence(key).toString()));
    bar->setFocus(Qt::OtherFocusReason);
    const int old = bar->value();
    const int before = w_.refreshCount();
    QTest::keyClick(bar, key);
    // The expectation assumes a single step of 1 and a page step of 51 on 0..255; a bar at 230
    // given Page Up expects 281, clamped to 255.
    int expected = old;
    // clang-format off
    switch (key) {
    // Qt's slider keys: Up and Page Up raise the value, as Right does.
    case Qt::Key_Left:
    case Qt::Key_Down: expected = old - 1; break;
    case Qt::Key_Right:
    case Qt::Key_Up: expected = old + 1; break;
    case Qt::Key_PageUp: expected = old + 51; break;
    case Qt::Key_PageDown: expected = old - 51; break;
    case Qt::Key_Home: expected = 0; break;
    case Qt::Key_End: expected = 255; break;
    default: break;
    }
    // clang-format on
    expected = std::clamp(expected, 0, 255);
    if (bar->value() != expected)
        fail(QStringLiteral("key on a scroll bar at %1 gave %2, expected %3")
                 .arg(old)
                 .arg(bar->value())
                 .arg(expected));
    model_.expectRefreshes(before, expected != old ? 1 : 0, QStringLiteral("scroll-bar key"));
}

void SoakActions::scrollBarStep()
{
    static constexpr std::array<QAbstractSlider::SliderAction, 6> actions = {
        QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
        QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
        QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum};
    QScrollBar* bar = randomBar();
    const auto action = actions[static_cast<std::size_t>(below(6))];
    note(QStringLiteral("scroll-bar action %1").arg(action));
    // Nothing is checked here; the invariants after the action cover the result.
    bar->triggerAction(action);
}

void SoakActions::scrollBarMouse()
{
    QScrollBar* bar = randomBar();
    const QPoint at(below(bar->width()), below(bar->height()));
    // The end point may lie up to 40 pixels past either side, so drags also leave the bar.
    const QPoint to(below(bar->width() + 80) - 40, below(bar->height()));
    note(QStringLiteral("mouse on a scroll bar from (%1, %2) to (%3, %4)")
             .arg(at.x())
             .arg(at.y())
             .arg(to.x())
             .arg(to.y()));
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::mouseMove(bar, to);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
}

QPoint SoakActions::randomPoint(const QWidget* control)
{
    // One time in five anywhere near the control, else inside it.
    QPoint at = chance(20)
                    ? QPoint(below(control->width() + 60) - 30, below(control->height() + 60) - 30)
                    : QPoint(below(control->width()), below(control->height()));
    // QTest takes the point (0, 0) to mean the control's centre.
    if (at.isNull())
        at = control->rect().center();
    return at;
}

void SoakActions::sendPickEvent(const QColor& expected, int refreshes, const QString& what,
                                const std::function<void()>& send)
{
    // stray_.sending is true only while send runs; the model then checks the expected colour and
    // that exactly the given number of refreshes happened since before.
    const int before = w_.refreshCount();
    stray_.sending = true;
    send();
    stray_.sending = false;
    model_.expectColour(expected, what);
    model_.expectRefreshes(before, refreshes, what);
}

void SoakActions::pickPress(std::size_t i, Qt::MouseButton b, QPoint at)
{
    // A press always picks: the model gives the colour under the point, and one refresh is
    // expected.
    sendPickEvent(model_.pickedAt(i, at), 1, QStringLiteral("press"),
                  [&] { QTest::mousePress(model_.pickables()[i], b, {}, at); });
    // held_ tracks which buttons are down, and tags[i] = 1 marks control i as dragged for the
    // moves and releases that follow.
    held_.setFlag(b, true);
    model_.tags[i] = 1;
}

void SoakActions::pickMove(std::size_t i, QPoint at)
{
    // Only a control marked as dragging picks on a move; otherwise the colour must stay at
    // position() and nothing refreshes.
    const bool dragging = model_.tags[i] == 1;
    sendPickEvent(dragging ? model_.pickedAt(i, at) : position(), dragging ? 1 : 0,
                  QStringLiteral("move"), [&] { QTest::mouseMove(model_.pickables()[i], at); });
}

void SoakActions::pickRelease(std::size_t i, Qt::MouseButton b, QPoint at)
{
    // Same rule as a move; the release then clears the button from held_ and the drag mark.
    const bool dragging = model_.tags[i] == 1;
    sendPickEvent(dragging ? model_.pickedAt(i, at) : position(), dragging ? 1 : 0,
                  QStringLiteral("release"),
                  [&] { QTest::mouseRelease(model_.pickables()[i], b, {}, at); });
    held_.setFlag(b, false);
    model_.tags[i] = 0;
}

// A press, some moves (now and then outside), sometimes a second button, and releases; a
// release now and then lands on another control, leaving the first one's drag under way.
void SoakActions::pick()
{
    static constexpr std::array<Qt::MouseButton, 3> buttons = {Qt::LeftButton, Qt::RightButton,
                                                               Qt::MiddleButton};
    // One of five pickable controls; the button is left 70% of the time and otherwise any of the
    // three, left included.
    const auto i = static_cast<std::size_t>(below(5));
    const Qt::MouseButton b =
        chance(70) ? Qt::LeftButton : buttons[static_cast<std::size_t>(below(3))];
    const QPoint at = randomPoint(model_.pickables()[i]);
    note(QStringLiteral("pick on control %1 at (%2, %3) with button %4")
             .arg(i)
             .arg(at.x())
             .arg(at.y())
             .arg(int(b)));
    pickPress(i, b, at);
    const int moves = chance(30) ? 0 : below(12);
    for (int m = 0; m < moves; ++m)
        pickMove(i, randomPoint(model_.pickables()[i]));
    if (chance(10)) {
        // The second button is never the first: left pairs with right, and right or middle pairs
        // with left.
        const Qt::MouseButton second = b == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
        pickPress(i, second, randomPoint(model_.pickables()[i]));
        pickRelease(i, chance(50) ? b : second, randomPoint(model_.pickables()[i]));
        pickMove(i, randomPoint(model_.pickables()[i]));
        const Qt::MouseButton still = held_.testFlag(b) ? b : second;
        pickRelease(i, still, randomPoint(model_.pickables()[i]));
        return;
    }
    if (chance(8)) {
        const auto other = static_cast<std::size_t>(below(5));
        note(QStringLiteral("  released on control %1").arg(other));
        // When other differs from i, control i keeps tags[i] = 1, so its drag stays open until a
        // hover or another drag-ending action.
        pickRelease(other, b, randomPoint(model_.pickables()[other]));
        return;
    }
    pickRelease(i, b, randomPoint(model_.pickables()[i]));
}

// The pointer passing over a control with no button held: ends a drag whose release went
// elsewhere, picks nothing otherwise.
void SoakActions::hover()
{
    const auto i = static_cast<std::size_t>(below(5));
    const QPoint at = randomPoint(model_.pickables()[i]);
    note(QStringLiteral("hover over control %1 at (%2, %3)").arg(i).arg(at.x()).arg(at.y()));
    const QColor old = position();
    stray_.sending = true;
    WindowTestSupport::sendMove(model_.pickables()[i], QPointF(at), Qt::NoButton);
    stray_.sending = false;
    // A hover over a control still marked as dragging ends the drag, so every mark is cleared;
    // either way the colour must not change.
    if (model_.tags[i] == 1)
        model_.tags.fill(0);
    model_.expectColour(old, QStringLiteral("hover"));
}

Qt::KeyboardModifiers SoakActions::randomModifiers()
{
    Qt::KeyboardModifiers m;
    if (chance(15))
        m |= Qt::ShiftModifier;
    if (chance(10))
        m |= Qt::ControlModifier;
    return m;
}

QWidget* SoakActions::focusTarget()
{
    QWidget* focus = QApplication::focusWidget();
    // Falls back to the red bar when nothing has focus or the focus is in another window, so keys
    // always reach the main window.
    return focus && focus->window() == &w_ ? focus : w_.sbR;
}

// Esc, F8 and F12 with whatever has the focus.
void SoakActions::commandKey()
{
    const int which = below(100);
    QWidget* target = focusTarget();
    const Qt::KeyboardModifiers mods = randomModifiers();
    const QColor old = position();
    const int before = w_.refreshCount();
    if (which < 45) {
        note(QStringLiteral("Esc on %1").arg(nameOf(target)));
        QTest::keyClick(target, Qt::Key_Escape, mods);
        // Esc must reset to black with one refresh and put the focus on the red bar, whichever
        // widget took the key.
        model_.expectColour(QColor(0, 0, 0), QStringLiteral("Esc"));
        model_.expectRefreshes(before, 1, QStringLiteral("Esc"));
        if (QApplication::focusWidget() != w_.sbR)
            fail(QStringLiteral("Esc left the focus off the red scroll bar"));
    } else if (which < 95) {
        note(QStringLiteral("F8 on %1").arg(nameOf(target)));
        // WebSafeView must flip; the colour stays, one refresh is expected, and the model then
        // checks the spectra.
        const bool was = WebSafeView;
        QTest::keyClick(target, Qt::Key_F8, mods);
        if (WebSafeView == was)
            fail(QStringLiteral("F8 did not switch the web-safe view"));
        model_.expectColour(old, QStringLiteral("F8"));
        model_.expectRefreshes(before, 1, QStringLiteral("F8"));
        model_.checkSpectra();
    } else {
        note(QStringLiteral("F12 on %1").arg(nameOf(target)));
        previewEnded_ = false;
        QTest::keyClick(target, Qt::Key_F12, mods);
        checkPreview(old);
    }
}

void SoakActions::checkPreview(const QColor& old)
{
    // The preview is shown once the key has been delivered, and ends in its own loop.
    if (!QTest::qWaitFor([this] { return previewEnded_ && !frmTest->isVisible(); }, 10000))
        fail(previewEnded_ ? QStringLiteral("the preview is still shown")
                           : QStringLiteral("the preview was not shown"));
    // The preview must have shown the colour the window had before the key.
    if (FormToolz::toQColor(frmTest->Color()) != old)
        fail(QStringLiteral("the preview showed %1, the colour was %2")
                 .arg(describe(FormToolz::toQColor(frmTest->Color())), describe(old)));
    model_.expectColour(old, QStringLiteral("preview"));
}

void SoakActions::button()
{
    const int which = below(3);
    const QColor old = position();
    const int before = w_.refreshCount();
    // Web-Safe expects each old channel snapped by WebSafeChannel; Darker and Lighter expect the
    // snapped channels moved by 51 and clamped, so 0 darkens to 0 and 255 lightens to 255.
    const auto ws = [](int v) { return int(FormToolz::WebSafeChannel(std::uint8_t(v))); };
    const QColor safe{ws(old.red()), ws(old.green()), ws(old.blue())};
    QPushButton* target = which == 0 ? w_.btnWebSafe : which == 1 ? w_.btnDarker : w_.btnLighter;
    note(QStringLiteral("button %1").arg(target->text()));
    // A click with the mouse also repaints the button at once, and the window's paint
    // handler refreshes the display again; only clicks from code give exact counts.
    const bool byMouse = chance(50);
    if (byMouse)
        QTest::mouseClick(target, Qt::LeftButton);
    else
        target->click();
    // With the mouse, refreshes beyond the base count (1 for Web-Safe, 2 for Darker and Lighter)
    // are counted as paints and added to the expectation, never below zero.
    const int extra = byMouse ? w_.refreshCount() - before - (which == 0 ? 1 : 2) : 0;
    const int paints = std::max(extra, 0);
    if (which == 0) {
        model_.expectColour(safe, QStringLiteral("Web-Safe"));
        model_.expectRefreshes(before, 1 + paints, QStringLiteral("Web-Safe"));
    } else {
        const int step = which == 1 ? -51 : 51;
        const auto moved = [step](int v) { return std::clamp(v + step, 0, 255); };
        model_.expectColour(QColor(moved(safe.red()), moved(safe.green()), moved(safe.blue())),
                            which == 1 ? QStringLiteral("Darker") : QStringLiteral("Lighter"));
        model_.expectRefreshes(before, 2 + paints, QStringLiteral("Darker/Lighter"));
    }
}

// Any UTF-16 code unit now and then, but mostly the characters a hex code is made of.
QString SoakActions::randomText(int maxLength)
{
    static const QString common = QStringLiteral("#0123456789abcdefABCDEFGgxX $-+");
    QString s;
    // Length 0..maxLength; of each 100 rolls, 75 pick a hex-code character, 10 a letter from
    // U+00C0 on, 7 a lone surrogate, 4 a control character and 4 any code unit.
    const int n = below(maxLength + 1);
    for (int i = 0; i < n; ++i) {
        const int kind = below(100);
        if (kind < 75)
            s.append(common[below(int(common.size()))]);
        else if (kind < 85)
            s.append(QChar(static_cast<char16_t>(0xC0 + below(0x180))));
        else if (kind < 92)
            s.append(QChar(static_cast<char16_t>(0xD800 + below(0x800)))); // lone surrogates
        else if (kind < 96)
            s.append(QChar(static_cast<char16_t>(below(0x20)))); // control characters
        else
            s.append(QChar(static_cast<char16_t>(below(0x10000))));
    }
    return s;
}

// One key on the hex box; the text counts as the user's until the next refresh.
void SoakActions::hexKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods)
{
    const QString oldText = w_.txtHexValue->text();
    const QColor old = position();
    const int before = w_.refreshCount();
    // Press and release are sent straight to the hex box, carrying the given text.
    QTest::sendKeyEvent(QTest::Press, w_.txtHexValue, key, text, mods);
    QTest::sendKeyEvent(QTest::Release, w_.txtHexValue, key, text, mods);
    // A text starting with a carriage return counts as Enter for any key other than Escape.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter ||
                       (!text.isEmpty() && text.front() == QChar(13) && key != Qt::Key_Escape);
    if (enter) {
        // Enter applies the text as it was before the key: a readable code must set that colour
        // with one refresh, and an unreadable one must change nothing, not even the text.
        const auto read = Toolz::ReadHexCode(oldText);
        if (read) {
            model_.expectColour(QColor(read->red, read->green, read->blue),
                                QStringLiteral("Enter"));
            model_.expectRefreshes(before, 1, QStringLiteral("Enter"));
        } else {
            model_.expectColour(old, QStringLiteral("Enter on an unreadable text"));
            model_.expectRefreshes(before, 0, QStringLiteral("Enter on an unreadable text"));
            if (w_.txtHexValue->text() != oldText)
                fail(QStringLiteral("Enter on \"%1\" changed the text to \"%2\"")
                         .arg(oldText, w_.txtHexValue->text()));
        }
    }
    // Any refresh ends the user's claim on the text; a change of text without one makes it the
    // user's.
    if (w_.refreshCount() != before)
        model_.hexEdited = false;
    else if (w_.txtHexValue->text() != oldText)
        model_.hexEdited = true;
}

void SoakActions::typeIntoHexBox()
{
    w_.txtHexValue->setFocus(Qt::OtherFocusReason);
    // Half the time the old text is selected so typing replaces it; otherwise the text goes in at
    // the cursor.
    if (chance(50))
        w_.txtHexValue->selectAll();
    const QString text = randomText(10);
    note(QStringLiteral("type \"%1\" into the hex box").arg(printable(text)));
    typing_ = true;
    for (const QChar c : text)
        hexKey(Qt::Key(0), QString(c));
    static constexpr std::array<Qt::Key, 7> editing = {
        Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Home,
        Qt::Key_End,       Qt::Key_Right,  Qt::Key_Z};
    const int extra = below(3);
    for (int k = 0; k < extra; ++k) {
        const Qt::Key key = editing[static_cast<std::size_t>(below(7))];
        hexKey(key, QString(), key == Qt::Key_Z ? Qt::ControlModifier : Qt::NoModifier);
    }
    if (chance(40))
        hexKey(chance(80) ? Qt::Key_Return : Qt::Key_Enter, QStringLiteral("\r"));
}

void SoakActions::pasteIntoHexBox()
{
    // One paste in five adds a second line, so a multi-line clipboard reaches the box.
    const QString text = randomText(20) + (chance(20) ? QStringLiteral("\n#ABC") : QString());
    note(QStringLiteral("paste \"%1\" into the hex box").arg(printable(text)));
    QGuiApplication::clipboard()->setText(text);
    w_.txtHexValue->setFocus(Qt::OtherFocusReason);
    if (chance(50))
        w_.txtHexValue->selectAll();
    typing_ = true;
    // Ctrl+V goes through hexKey so the Enter and edited-text rules apply to the paste too.
    hexKey(Qt::Key_V, QString(), Qt::ControlModifier);
    if (chance(50))
        hexKey(Qt::Key_Return, QStringLiteral("\r"));
}

// A well-formed code in either case, typed over the whole text and applied.
void SoakActions::applyCode()
{
    const QColor c{below(256), below(256), below(256)};
    QString code = Toolz::WriteHexCode(static_cast<std::uint8_t>(c.red()),
                                       static_cast<std::uint8_t>(c.green()),
                                       static_cast<std::uint8_t>(c.blue()));
    if (chance(50))
        code = code.toLower();
    note(QStringLiteral("apply %1").arg(code));
    w_.txtHexValue->setFocus(Qt::OtherFocusReason);
    // Selecting all first makes the typed code the box's whole text before Return applies it.
    w_.txtHexValue->selectAll();
    typing_ = true;
    for (const QChar ch : code)
        hexKey(Qt::Key(0), QString(ch));
    hexKey(Qt::Key_Return, QStringLiteral("\r"));
    // Besides hexKey's check through ReadHexCode, the applied colour must equal the random one the
    // code was written from.
    model_.expectColour(c, QStringLiteral("apply"));
}

void SoakActions::copySwatch()
{
    note(QStringLiteral("double-click on the swatch"));
    // Copying an empty selection leaves the clipboard as it was.
    const QString expected = w_.txtHexValue->text().isEmpty() ? QGuiApplication::clipboard()->text()
                                                              : w_.txtHexValue->text();
    const QPoint at(below(w_.pbColor->width()), below(w_.pbColor->height()));
    // Press, release, double-click and release is the sequence a real double-click delivers.
    QTest::mousePress(w_.pbColor, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w_.pbColor, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w_.pbColor, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w_.pbColor, Qt::LeftButton, {}, at);
    if (QGuiApplication::clipboard()->text() != expected)
        fail(QStringLiteral("the clipboard holds \"%1\", the hex box \"%2\"")
                 .arg(printable(QGuiApplication::clipboard()->text()),
                      printable(w_.txtHexValue->text())));
    // After the copy, the hex box must have the focus with its whole text selected.
    if (QApplication::focusWidget() != w_.txtHexValue ||
        w_.txtHexValue->selectedText() != w_.txtHexValue->text())
        fail(QStringLiteral("after the copy the focus is on %1 (active window %2), the "
                            "selection \"%3\"")
                 .arg(QApplication::focusWidget() ? nameOf(QApplication::focusWidget())
                                                  : QStringLiteral("nothing"),
                      QApplication::activeWindow() ? nameOf(QApplication::activeWindow())
                                                   : QStringLiteral("none"),
                      printable(w_.txtHexValue->selectedText())));
}

// Any of the keys a user might press, at whatever has the focus.
void SoakActions::randomKey()
{
    static constexpr std::array<Qt::Key, 12> keys = {
        Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return, Qt::Key_Left, Qt::Key_Right,
        Qt::Key_Up,  Qt::Key_Down,    Qt::Key_Home,  Qt::Key_A,      Qt::Key_F2,   Qt::Key_Delete};
    QWidget* target = focusTarget();
    const Qt::Key key = keys[static_cast<std::size_t>(below(int(keys.size())))];
    note(QStringLiteral("key %1 on %2").arg(QKeySequence(key).toString(), nameOf(target)));
    previewEnded_ = false;
    if (target == w_.txtHexValue) {
        typing_ = true;
        // In the hex box the key goes through hexKey so its Enter and edited-text rules apply;
        // Return and A carry their text.
        hexKey(key, key == Qt::Key_Return ? QStringLiteral("\r")
                    : key == Qt::Key_A    ? QStringLiteral("a")
                                          : QString());
    } else {
        QTest::keyClick(target, key);
    }
}

// Alt with the access keys of the buttons and labels (not the menus').
void SoakActions::accessKey()
{
    static constexpr std::array<Qt::Key, 7> swedish = {Qt::Key_R, Qt::Key_G, Qt::Key_B, Qt::Key_H,
                                                       Qt::Key_W, Qt::Key_M, Qt::Key_L};
    static constexpr std::array<Qt::Key, 6> english = {Qt::Key_R, Qt::Key_G, Qt::Key_B,
                                                       Qt::Key_W, Qt::Key_D, Qt::Key_L};
    // The access letters differ with the interface language: seven in Swedish, six in English.
    const Qt::Key key = model_.english() ? english[static_cast<std::size_t>(below(6))]
                                         : swedish[static_cast<std::size_t>(below(7))];
    QWidget* target = focusTarget();
    note(QStringLiteral("Alt+%1 on %2").arg(QKeySequence(key).toString(), nameOf(target)));
    typing_ = target == w_.txtHexValue;
    if (typing_)
        hexKey(key, QString(), Qt::AltModifier);
    else
        QTest::keyClick(target, key, Qt::AltModifier);
    // A button's access key shows the button pressed and clicks it from a timer a moment
    // later; wait for that click, or it lands in the middle of a later action.
    const auto anyDown = [this] {
        return w_.btnWebSafe->isDown() || w_.btnDarker->isDown() || w_.btnLighter->isDown() ||
               w_.btnColorPicker->isDown();
    };
    if (anyDown() && !QTest::qWaitFor([&] { return !anyDown(); }, 5000))
        fail(QStringLiteral("a button stayed down after its access key"));
}

void SoakActions::processEvents()
{
    note(QStringLiteral("process events"));
    if (chance(30))
        w_.client()->update();
    settle();
}

void SoakActions::colourDialog()
{
    note(QStringLiteral("colour dialog"));
    const QColor old = position();
    const int before = w_.refreshCount();
    // handleModal sets dialogShown_ and dialogChoice_ while the dialog's modal loop runs; both are
    // cleared first so they describe only this dialog.
    dialogChoice_.reset();
    dialogShown_ = false;
    // Space repaints the pressed button at once (and the window's paint handler refreshes);
    // a click from code gives the exact count.
    const bool byKey = chance(50);
    if (byKey)
        QTest::keyClick(w_.btnColorPicker, Qt::Key_Space);
    else
        w_.btnColorPicker->click();
    if (!dialogShown_)
        fail(QStringLiteral("the colour dialog was not shown"));
    // An accepted dialog must give the colour handleModal chose; a rejected one must leave the old
    // colour.
    model_.expectColour(dialogChoice_ ? *dialogChoice_ : old, QStringLiteral("colour dialog"));
    if (!byKey)
        model_.expectRefreshes(before, 1, QStringLiteral("colour dialog"));
    else if (w_.refreshCount() == before)
        fail(QStringLiteral("no refresh after the colour dialog"));
}

void SoakActions::preview()
{
    note(QStringLiteral("F12"));
    const QColor old = position();
    previewEnded_ = false;
    QTest::keyClick(focusTarget(), Qt::Key_F12);
    checkPreview(old);
}

void SoakActions::about()
{
    note(QStringLiteral("about"));
    const auto shown = messageCaptions_.size();
    model_.tags.fill(0); // the about box ends every drag
    if (chance(50))
        w_.mnuMainHelpAbout->trigger();
    else
        QTest::keyClick(focusTarget(), Qt::Key_F1);
    // The caption depends on the interface language, and exactly one new message box must have
    // been shown.
    const QString expected = model_.english() ? QStringLiteral("About Orvo-Tintwell 1.20")
                                              : QStringLiteral("Om Tintwell 1.20");
    if (messageCaptions_.size() != shown + 1 || messageCaptions_.back() != expected)
        fail(QStringLiteral("the about box was not shown as \"%1\"").arg(expected));
}

void SoakActions::quitAndShowAgain()
{
    note(QStringLiteral("quit, then show again"));
    const QColor old = position();
    // Quit comes from the menu handler or Ctrl+Q and must hide the window; showing the window
    // again must keep the colour.
    if (chance(50))
        w_.mnuMainFileQuitClick();
    else
        QTest::keyClick(focusTarget(), Qt::Key_Q, Qt::ControlModifier);
    if (w_.isVisible())
        fail(QStringLiteral("Quit left the window open"));
    w_.show();
    reactivate();
    // Deactivation ends every drag.
    model_.tags.fill(0);
    model_.expectColour(old, QStringLiteral("quit"));
}

// Ends the modal windows the actions open; any other modal window is a failure.
void SoakActions::handleModal()
{
    // Runs from modalWatch_ on every event-loop pass, so it returns at once unless a modal widget
    // is visible.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    modalShown_ = true;
    // The colour dialog is accepted 60% of the time with a random colour, which dialogChoice_
    // records for colourDialog, and rejected otherwise; any drag ends.
    if (modal == w_.colorDialog()) {
        dialogShown_ = true;
        model_.tags.fill(0);
        if (chance(60)) {
            const QColor chosen(below(256), below(256), below(256));
            w_.colorDialog()->setCurrentColor(chosen);
            dialogChoice_ = chosen;
            w_.colorDialog()->accept();
        } else {
            w_.colorDialog()->reject();
        }
    } else if (modal == frmTest) {
        previewEnded_ = true;
        model_.tags.fill(0);
        // The preview is ended by Esc, X, a left click or a right click, each with a 25% chance.
        if (chance(50))
            QTest::keyClick(frmTest, chance(50) ? Qt::Key_Escape : Qt::Key_X);
        else
            QTest::mouseClick(frmTest, chance(50) ? Qt::LeftButton : Qt::RightButton);
    } else {
        // Any other modal window is recorded, to be raised by checkInvariants, and closed so the
        // action can return.
        modalFailure_ =
            QStringLiteral("an unexpected modal window appeared: %1 \"%2\"")
                .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
        modal->close();
    }
}
