#pragma once
// The soak program's user: random actions on the main window, each followed by the checks of the
// window model. An action is drawn from a weight table; the modal windows that actions open are
// ended from a timer while their loop runs: the colour dialog is confirmed with a random colour
// or cancelled, the preview is ended with a key or a click. Any other modal window (an exception
// report) is a failure. The about box goes through a message box service that only records what
// it was asked to show.
#include "StrayMouseWatch.h"
#include "WindowModel.h"

#include <QColor>
#include <QRandomGenerator>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class QScrollBar;

class SoakActions
{
public:
    SoakActions(WindowModel& model, quint32 seed);
    ~SoakActions();
    SoakActions(const SoakActions&) = delete;
    SoakActions& operator=(const SoakActions&) = delete;

    // One random action and the checks after it.
    void step();
    // Every command once, picks and drags on each control, F8 many times, then Quit: a short
    // fixed session for the leak check.
    void script();
    // `toggles` F8 presses and `refreshes` refreshes (a third of them scroll-bar moves), then the
    // checks.
    void memoryRun(int toggles, int refreshes);

private:
    using Action = void (SoakActions::*)();
    struct WeightedAction
    {
        int weight; // in thousandths of all actions
        Action action;
    };
    static const std::array<WeightedAction, 19> Actions;

    // `action` and the checks after it.
    void perform(Action action);
    void afterAction();
    // The window model's checks, and no modal window other than those the actions open.
    void checkInvariants() const;

    int below(int n) { return static_cast<int>(rng_.bounded(static_cast<quint32>(n))); }
    bool chance(int percent) { return below(100) < percent; }
    void note(const QString& action) { model_.note(action); }
    [[noreturn]] void fail(const QString& what) const { model_.fail(what); }
    [[nodiscard]] QColor position() const { return model_.position(); }

    void reactivate();
    void settle();
    QScrollBar* randomBar();
    QPoint randomPoint(const QWidget* control);
    Qt::KeyboardModifiers randomModifiers();
    QWidget* focusTarget();
    QString randomText(int maxLength);

    // The actions.
    void setPosition();
    void scrollBarKey();
    void scrollBarStep();
    void scrollBarMouse();
    void pick();
    void hover();
    void commandKey();
    void button();
    void typeIntoHexBox();
    void pasteIntoHexBox();
    void applyCode();
    void copySwatch();
    void randomKey();
    void accessKey();
    void processEvents();
    void colourDialog();
    void preview();
    void about();
    void quitAndShowAgain();

    // Sends one mouse event of a pick (`send`); then the colour must be `expected`, after
    // `refreshes` refreshes.
    void sendPickEvent(const QColor& expected, int refreshes, const QString& what,
                       const std::function<void()>& send);
    // The steps of a pick on pickable control `i`, each checked against the drag rules.
    void pickPress(std::size_t i, Qt::MouseButton b, QPoint at);
    void pickMove(std::size_t i, QPoint at);
    void pickRelease(std::size_t i, Qt::MouseButton b, QPoint at);
    // One key on the hex box; the text counts as the user's until the next refresh.
    void hexKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = {});
    void checkPreview(const QColor& old);
    // Ends the modal windows the actions open; any other modal window is a failure.
    void handleModal();

    WindowModel& model_;
    TfrmMain& w_;
    QRandomGenerator rng_;
    Qt::MouseButtons held_;
    // Set by the actions that type into the hex box: they track its edits key by key.
    bool typing_ = false;
    QStringList messageCaptions_;
    QTimer modalWatch_;
    StrayMouseWatch stray_;
    QString modalFailure_;
    std::optional<QColor> dialogChoice_;
    bool dialogShown_ = false;
    bool previewEnded_ = false;
    bool modalShown_ = false;
};
