#include "WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

WindowPlacement::WindowPlacement(QWidget* window) : QObject(window), window_(window) {}

void WindowPlacement::shown()
{
    if (placed_)
        return;
    placed_ = true;
    place();
    if (QWindow* handle = window_->windowHandle())
        handle->installEventFilter(this);
}

void WindowPlacement::place()
{
    const QScreen* screen = window_->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window_->frameGeometry();
    frame.moveCenter(available.center());
    window_->move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

bool WindowPlacement::frameOffScreen() const
{
    const QScreen* screen = window_->screen();
    if (!screen)
        return false;
    const QRect available = screen->availableGeometry();
    const QRect frame = window_->frameGeometry();
    return frame.top() < available.top() || frame.left() < available.left();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose) {
        auto* handle = static_cast<QWindow*>(watched);
        if (handle->isExposed()) {
            // The first exposure is the one that counts: afterwards the user may move the
            // window wherever they like.
            handle->removeEventFilter(this);
            if (frameOffScreen())
                place();
        }
    }
    return QObject::eventFilter(watched, event);
}
