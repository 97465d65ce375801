#pragma once
// The filter every accessibility event passes on its way to assistive technology. It holds back
// what would have a reader say again what it has just said or what the control it reads already
// says, and it adds the caret move that Qt leaves out while a line edit's text is selected: a
// reader follows the caret by its own events only.
#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace Accessibility {

// Puts the filter in front of the platform's bridge, once; later calls do nothing.
void installEventFilter();

// Where the events that pass the filter go: by default the handler installed before the filter,
// or else the platform's bridge. A test sets its recorder here to receive what a reader would;
// nullptr restores the default. Returns the handler set before.
QAccessible::UpdateHandler setPassedEventHandler(QAccessible::UpdateHandler handler);

// While one lives, a screen reader is not told of a scroll bar's value changes, or of a line
// edit's text and selection changes. For a command that moves the focus to the bar and then
// changes its value: the reader reads the bar, new value and all, when it takes up the focus,
// and a value event after that would have it say the number once more. For a command whose
// colour is announced: the box's new text and selection would say the code once more.
class QuietChanges
{
public:
    explicit QuietChanges(QWidget* control);
    ~QuietChanges();
    QuietChanges(const QuietChanges&) = delete;
    QuietChanges& operator=(const QuietChanges&) = delete;

private:
    QPointer<QWidget> control_;
};

// Whether `event` is held back on its way to assistive technology: one that would have a reader
// say again what it has just said (QuietChanges), or a line edit's caret and selection changing
// where no reader follows them: as the focus leaves, or as it arrives until the reader has been
// told of the focus, or in a line edit that neither has the focus nor is the reader's focus.
[[nodiscard]] bool heldBack(const QAccessibleEvent* event);

} // namespace Accessibility
