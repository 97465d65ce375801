#include "ScreenPickerOverlay.h"

#include "Loupe.h"

#include "DisplayServer.h"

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

ScreenPickerOverlay::ScreenPickerOverlay(QScreen* screen, const QImage& capture)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      capture_(capture.convertToFormat(QImage::Format_RGB32)), zoom_(Loupe::DefaultZoom)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Tintwell: pick a colour"));
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
        scale_ = screen->devicePixelRatio();
    }
    // Shown at one device pixel per captured pixel; reads of pixels ignore the ratio.
    capture_.setDevicePixelRatio(scale_);

    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    if (const auto pointer = nativePointer())
        hot_ = *pointer - origin;
    else if (screen)
        hot_ = devicePixelAt(QPointF(QCursor::pos(screen) - origin));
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
    // device pixel; the X server is asked for the pointer's own position instead. A screen's
    // top-left corner is the same in device and logical pixels.
    if (scale_ != 1) {
        if (const auto pointer = nativePointer())
            return *pointer - geometry().topLeft();
    }
    return devicePixelAt(event->position());
}

std::optional<QPoint> ScreenPickerOverlay::nativePointer()
{
    if (platform::displayServer() != platform::DisplayServer::X11)
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!root)
        return std::nullopt;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root->root), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint at(reply->root_x, reply->root_y);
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
    loupe_ = Loupe::picture(capture_, hot_, zoom_, scale_);
    loupeRect_ = Loupe::placement(hot_, loupe_.size(), capture_.size(), scale_);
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
    const QPoint target(std::clamp(hot_.x() + by.x(), 0, std::max(0, capture_.width() - 1)),
                        std::clamp(hot_.y() + by.y(), 0, std::max(0, capture_.height() - 1)));
    const QPoint moved = target - hot_;
    setHotSpot(target);
    // The pointer follows in device pixels, which logical positions cannot express at a
    // fractional scale; where there is no X server the hot spot moves alone.
    auto* x11 = platform::displayServer() == platform::DisplayServer::X11
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        xcb_warp_pointer(connection, XCB_NONE, XCB_NONE, 0, 0, 0, 0, std::int16_t(moved.x()),
                         std::int16_t(moved.y()));
        xcb_flush(connection);
    }
}

void ScreenPickerOverlay::pick()
{
    emit picked(capture_.pixel(hot_));
}

void ScreenPickerOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), capture_);
    const QRect loupeArea = logicalCover(loupeRect_);
    if (event->region().intersects(loupeArea))
        painter.drawImage(QPointF(loupeRect_.x() / scale_, loupeRect_.y() / scale_), loupe_);
    painter.end();
    emit painted(event->region());
}

void ScreenPickerOverlay::mouseMoveEvent(QMouseEvent* event)
{
    takeKeyboard();
    setHotSpot(devicePixelOf(event));
}

void ScreenPickerOverlay::mousePressEvent(QMouseEvent* event)
{
    setHotSpot(devicePixelOf(event));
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
    // Every key is the picker's while it is shown.
    event->accept();
}

void ScreenPickerOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool ScreenPickerOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // A keyboard grab needs a window that is on the screen.
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        const QRect here = geometry();
        if (!screen() || here.contains(QCursor::pos(screen())))
            takeKeyboard();
    }
    return QWidget::eventFilter(watched, event);
}

void ScreenPickerOverlay::takeKeyboard()
{
    if (QWidget::keyboardGrabber() == this)
        return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
}
