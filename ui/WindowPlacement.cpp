#include "WindowPlacement.h"

#include "DisplayServer.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The frame is looked at every 100 ms until one second after it is first known, and for at most
// 20 s when it never is (no window manager, or one that frames nothing).
constexpr int TickMs = 100;
constexpr int TicksOnceFramed = 10;
constexpr int TicksAtMost = 200;

} // namespace

WindowPlacement::WindowPlacement(QWidget* window) : QObject(window), window_(window)
{
    watch_.setInterval(TickMs);
    connect(&watch_, &QTimer::timeout, this, [this] {
        keepFrameOnScreen();
        if (--ticksLeft_ <= 0)
            stopWatching();
    });
}

void WindowPlacement::shown()
{
    if (placed_)
        return;
    placed_ = true;
    place();
    // Only an X11 window manager frames the window after it is shown and tells its extents.
    if (platform::displayServer() != platform::DisplayServer::X11)
        return;
    if (QWindow* handle = window_->windowHandle()) {
        handle->installEventFilter(this);
        ticksLeft_ = TicksAtMost;
        frameSeen_ = false;
        watch_.start();
    }
}

void WindowPlacement::keepFrameOnScreen()
{
    // Not framed (yet, or ever: no window manager): the window's own top was placed on show.
    if (!framed())
        return;
    if (!frameSeen_) {
        frameSeen_ = true;
        ticksLeft_ = std::min(ticksLeft_, TicksOnceFramed);
    }
    if (frameOffScreen())
        place();
}

void WindowPlacement::stopWatching()
{
    watch_.stop();
    if (QWindow* handle = window_->windowHandle())
        handle->removeEventFilter(this);
}

bool WindowPlacement::framed() const
{
    const QWindow* handle = window_->windowHandle();
    return handle && !handle->frameMargins().isNull();
}

QRect WindowPlacement::frame() const
{
    // Once framed, the window's own idea of its frame, not the widget's: the widget updates its
    // frame strut only on some later events, so right after framing it reports the bare window.
    if (framed())
        return window_->windowHandle()->frameGeometry();
    return window_->frameGeometry();
}

void WindowPlacement::place()
{
    const QScreen* screen = window_->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect placed = frame();
    placed.moveCenter(available.center());
    const QPoint to(std::max(placed.left(), available.left()),
                    std::max(placed.top(), available.top()));
    if (framed())
        window_->windowHandle()->setFramePosition(to);
    else
        window_->move(to);
}

bool WindowPlacement::frameOffScreen() const
{
    const QScreen* screen = window_->screen();
    if (!screen)
        return false;
    const QRect available = screen->availableGeometry();
    const QRect framed = frame();
    return framed.top() < available.top() || framed.left() < available.left();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose || event->type() == QEvent::Move) {
        if (static_cast<QWindow*>(watched)->isExposed())
            keepFrameOnScreen();
    }
    return QObject::eventFilter(watched, event);
}
