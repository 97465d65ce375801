#pragma once
// Keyboard habits of the desktop that Qt leaves to the application:
// - Return and keypad Enter on a focused push button press it exactly as Space does (down while
//   held, clicked on release); Qt gives Enter to a button only in a dialog.
// - The focus is always marked: Qt's styles draw a button's focus only while the window says
//   the focus moved by keyboard, which Qt forgets when the window is shown or activated, so a
//   window whose focus was set by the program (at start-up, after Esc) would show none.
#include <QObject>

#include <initializer_list>

class QWidget;

class KeyboardAccess : public QObject
{
    Q_OBJECT

public:
    // `controls`: the window's focusable controls; Enter is handled for the push buttons among
    // them.
    KeyboardAccess(QWidget* window, std::initializer_list<QWidget*> controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
