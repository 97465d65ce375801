#include "ScreenPickerOverlay.h"

#include "Loupe.h"
#include "ScreenPicking.h"
#include "Texts.h"
#include "Toolz.h"

#include "DisplayServer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {

// The overlay is a window of its own to assistive technology, not a bare filler.
QAccessibleInterface* overlayAccessible(const QString& className, QObject* object)
{
    if (className == u"ScreenPickerOverlay" && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

xcb_connection_t* x11Connection()
{
    if (platform::displayServer() != platform::DisplayServer::X11)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// How long after the last arrow key the colour under the hot spot is told: a held key tells
// it a few times a second at most.
constexpr int AnnounceDelayMs = 300;

} // namespace

ScreenPickerOverlay::ScreenPickerOverlay(QScreen* screen, const QImage& capture)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      capture_(capture.convertToFormat(QImage::Format_RGB32)), zoom_(Loupe::DefaultZoom)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&overlayAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    const bool swedish = Toolz::UseSwedish();
    setWindowTitle(Texts::text(Texts::PickOverlayTitle, swedish));
    setAccessibleName(Texts::text(Texts::PickOverlayTitle, swedish));
    setAccessibleDescription(Texts::text(Texts::PickOverlayDescription, swedish));
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
        scale_ = screen->devicePixelRatio();
        // A screen's top-left corner is the same in device and logical pixels.
        origin_ = screen->geometry().topLeft();
    }
    // Shown at one device pixel per captured pixel; reads of pixels ignore the ratio.
    capture_.setDevicePixelRatio(scale_);

    announceTimer_.setSingleShot(true);
    announceTimer_.setInterval(AnnounceDelayMs);
    connect(&announceTimer_, &QTimer::timeout, this, &ScreenPickerOverlay::announceColour);

    if (screen)
        hot_ = devicePixelAt(QPointF(QCursor::pos(screen) - origin_));
    hot_.setX(std::clamp(hot_.x(), 0, std::max(0, capture_.width() - 1)));
    hot_.setY(std::clamp(hot_.y(), 0, std::max(0, capture_.height() - 1)));
    updateLoupe();
}

QPoint ScreenPickerOverlay::devicePixelAt(QPointF local) const
{
    // A position the platform delivers is a whole device pixel divided by the scale; rounding
    // gives that pixel back exactly.
    return {int(std::floor(local.x() * scale_ + 0.5)), int(std::floor(local.y() * scale_ + 0.5))};
}

QPoint ScreenPickerOverlay::devicePixelOf(const QMouseEvent* event) const
{
    // Scaled, X11 delivers the position in whole logical pixels, which cannot name every
    // device pixel; the X server is asked for the pointer's own position instead.
    if (scale_ != 1) {
        if (const auto pointer = nativePointer())
            return *pointer;
    }
    return devicePixelAt(event->position());
}

std::optional<QPoint> ScreenPickerOverlay::nativePointer() const
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // Relative to this overlay's own window, which is on the same screen as the pointer.
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, xcb_window_t(winId())), nullptr);
    if (!reply)
        return std::nullopt;
    const std::optional<QPoint> at =
        reply->same_screen ? std::optional(QPoint(reply->win_x, reply->win_y)) : std::nullopt;
    std::free(reply);
    return at;
}

void ScreenPickerOverlay::setHotSpot(QPoint device)
{
    device.setX(std::clamp(device.x(), 0, std::max(0, capture_.width() - 1)));
    device.setY(std::clamp(device.y(), 0, std::max(0, capture_.height() - 1)));
    if (device == hot_)
        return;
    hot_ = device;
    updateLoupe();
}

void ScreenPickerOverlay::moveHotSpotAndPointer(QPoint device)
{
    setHotSpot(device);
    // The pointer follows in device pixels, which logical positions cannot express at a
    // fractional scale; where there is no X server the hot spot moves alone. A failed warp
    // leaves the pointer where it was: the pick is the hot spot's all the same.
    if (xcb_connection_t* connection = x11Connection();
        connection && testAttribute(Qt::WA_WState_Created)) {
        xcb_warp_pointer(connection, XCB_NONE, xcb_window_t(winId()), 0, 0, 0, 0,
                         std::int16_t(hot_.x()), std::int16_t(hot_.y()));
        xcb_flush(connection);
    }
}

void ScreenPickerOverlay::setLoupeShown(bool shown)
{
    if (shown == loupeShown_)
        return;
    loupeShown_ = shown;
    update(logicalCover(loupeRect_));
}

void ScreenPickerOverlay::setDesktop(Desktop desktop)
{
    desktop_ = std::move(desktop);
    updateLoupe();
}

void ScreenPickerOverlay::setZoom(int zoom)
{
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    updateLoupe();
}

void ScreenPickerOverlay::updateLoupe()
{
    const QRect previous = loupeRect_;
    const QRgb colour = capture_.pixel(hot_);
    const int half = Loupe::span(zoom_, scale_) / 2;
    const QRect shown(hot_ - QPoint(half, half), hot_ + QPoint(half, half));
    if (desktop_ && !capture_.rect().contains(shown)) {
        const auto [desktop, corner] = desktop_();
        loupe_ = Loupe::picture(desktop, hot_ + origin_ - corner, zoom_, scale_,
                                ScreenPicking::colourText(colour));
    } else {
        loupe_ = Loupe::picture(capture_, hot_, zoom_, scale_, ScreenPicking::colourText(colour));
    }
    loupeRect_ = Loupe::placement(hot_, loupe_.size(), capture_.size(), scale_);
    if (!loupeShown_)
        return;
    if (!previous.isNull())
        update(logicalCover(previous));
    update(logicalCover(loupeRect_));
}

QRect ScreenPickerOverlay::logicalCover(const QRect& device) const
{
    const QRectF logical(device.x() / scale_, device.y() / scale_, device.width() / scale_,
                         device.height() / scale_);
    return logical.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void ScreenPickerOverlay::nudge(QPoint by)
{
    const QPoint target = hot_ + by;
    if (!capture_.rect().contains(target) && crossing_ && crossing_(origin_ + target))
        return;
    moveHotSpotAndPointer(target);
    announceTimer_.start();
}

void ScreenPickerOverlay::announceColour()
{
    ScreenPicking::announce(this,
                            Texts::swatchName(Texts::text(Texts::SwatchWord, Toolz::UseSwedish()),
                                              ScreenPicking::colourText(capture_.pixel(hot_))));
}

void ScreenPickerOverlay::pick()
{
    announceTimer_.stop();
    emit picked(capture_.pixel(hot_));
}

void ScreenPickerOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), capture_);
    if (loupeShown_ && event->region().intersects(logicalCover(loupeRect_)))
        painter.drawImage(QPointF(loupeRect_.x() / scale_, loupeRect_.y() / scale_), loupe_);
    painter.end();
    emit painted(event->region());
}

void ScreenPickerOverlay::mouseMoveEvent(QMouseEvent* event)
{
    setHotSpot(devicePixelOf(event));
    emit pointerMoved();
}

void ScreenPickerOverlay::mousePressEvent(QMouseEvent* event)
{
    setHotSpot(devicePixelOf(event));
    emit pointerMoved();
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
}

void ScreenPickerOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        emit cancelled();
    } else if (event->button() == Qt::LeftButton && leftPressed_) {
        leftPressed_ = false;
        setHotSpot(devicePixelOf(event));
        pick();
    }
}

void ScreenPickerOverlay::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    if (steps != 0)
        setZoom(Loupe::nextZoom(zoom_, steps));
}

void ScreenPickerOverlay::keyPressEvent(QKeyEvent* event)
{
    if (keyHandler_)
        keyHandler_(event);
    else
        handleKey(event);
    // Every key is the picker's while it is shown.
    event->accept();
}

void ScreenPickerOverlay::handleKey(QKeyEvent* event)
{
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Escape:
        emit cancelled();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        pick();
        break;
    case Qt::Key_Left:
        nudge({-step, 0});
        break;
    case Qt::Key_Right:
        nudge({step, 0});
        break;
    case Qt::Key_Up:
        nudge({0, -step});
        break;
    case Qt::Key_Down:
        nudge({0, step});
        break;
    default:
        break;
    }
}

bool ScreenPickerOverlay::grabInput()
{
    xcb_connection_t* connection = x11Connection();
    QWindow* window = windowHandle();
    if (!connection || !window) {
        activateWindow();
        setFocus(Qt::OtherFocusReason);
        grabKeyboard();
        return true;
    }
    // Both grabs are asked of the X server and their answers checked: another program's grab
    // (a menu held open, a screen locker) makes either fail, and a pick without them would
    // let keys reach the window underneath. The overlay takes the focus only once it holds
    // both: a Qt program's open menu lets go of its grabs when its window loses the focus,
    // but keeps taking keys until it has, so that focus taken first left it to chance whether
    // the keys typed next reached the menu or the overlay. Refused, the pick ends saying so.
    if (!window->setKeyboardGrabEnabled(true))
        return false;
    constexpr auto events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW;
    // Owner events: over any overlay the pointer reports to that overlay, as without a grab.
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 1, xcb_window_t(winId()), events, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    pointerGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (!pointerGrabbed_) {
        window->setKeyboardGrabEnabled(false);
        return false;
    }
    grabKeyboard();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void ScreenPickerOverlay::releaseInput()
{
    releaseKeyboard();
    if (xcb_connection_t* connection = x11Connection(); connection && pointerGrabbed_) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    pointerGrabbed_ = false;
}
