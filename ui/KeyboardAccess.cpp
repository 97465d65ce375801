#include "KeyboardAccess.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

KeyboardAccess::KeyboardAccess(QWidget* window, std::initializer_list<QWidget*> controls)
    : QObject(window)
{
    for (QWidget* control : controls)
        control->installEventFilter(this);
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The styles read this as "the user works with the keyboard" and then mark the focus;
        // set before the control repaints for its new focus.
        static_cast<QWidget*>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        !qobject_cast<QAbstractButton*>(watched))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier,
                    QStringLiteral(" "), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(watched, &space);
    return true;
}
