#pragma once
// Tells a screen reader the result of a command without moving the focus: "Colour #336699" after
// Web-Safe, the colour picked from the screen. The reader hears it as a notification.
//
// A reader speaks a change of the focused control only when its name or value is what changed,
// and on Qt before 6.8 has no announcement to receive. What it does speak is a notification that
// appears: so this is a small widget that stays shown, one pixel large, drawing nothing and
// taking neither focus nor pointer, whose accessible object has the notification role and the
// message as its name; each message renames it and says it appeared. Where Qt has announcement
// events, those are used instead.
#include <QString>
#include <QWidget>

class Announcer : public QWidget
{
    Q_OBJECT

public:
    // Lies in the top left corner of `parent`, under its other children.
    explicit Announcer(QWidget* parent);

    // Hands `message` to assistive technology, once, even when it repeats the last one. While
    // another window holds the activation (a dialog closing, the screen picker), the message
    // waits until this window is active again: a reader presents the window coming back with
    // priority and would cut a message given before it short. A newer message replaces one
    // that waits. A message that waited is dropped when the window comes back with the focus
    // on a line edit that shows its code: the reader says the code with the line edit.
    void announce(const QString& message);

    // The last message announced (empty before the first).
    [[nodiscard]] QString lastMessage() const { return lastMessage_; }

protected:
    bool event(QEvent* event) override;

private:
    void send(const QString& message);
    [[nodiscard]] static bool saidByFocus(const QString& message);

    QString lastMessage_;
    bool waiting_ = false;
};
