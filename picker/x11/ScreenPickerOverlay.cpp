#include "ScreenPickerOverlay.h"

#include "ScreenPicking.h"
#include "Texts.h"
#include "Toolz.h"

#include "DisplayServer.h"
#include "XcbReply.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

} // namespace

QPoint ScreenPickerOverlay::logicalPointerAt(QScreen* screen)
{
    // Where X11 is not there to ask, the logical position is the best there is; the X
    // server's own position replaces it once read.
    const QPoint origin = screen->geometry().topLeft();
    const QPointF local = QCursor::pos(screen) - origin;
    const qreal scale = screen->devicePixelRatio();
    return origin + QPoint(int(std::floor(local.x() * scale + 0.5)),
                           int(std::floor(local.y() * scale + 0.5)));
}

// Reads the device position of each pointer event for the overlay's window as the X server
// sent it, before Qt turns it into a mouse event.
class ScreenPickerOverlay::NativePointer : public QAbstractNativeEventFilter
{
public:
    NativePointer(ScreenPickerOverlay* overlay, std::uint8_t xinput)
        : overlay_(overlay), xinput_(xinput)
    {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const WId window = overlay_->internalWinId();
        if (!window || eventType != "xcb_generic_event_t")
            return false;
        if (const auto event = PointerMatch::decode(message, xinput_);
            event && event->window == window)
            overlay_->pointer_->seen(*event);
        return false;
    }

private:
    ScreenPickerOverlay* overlay_;
    std::uint8_t xinput_;
};

namespace {

std::shared_ptr<PickerDesktop> desktopOfOne(QScreen* screen, const QImage& capture)
{
    PickerDesktop::Monitor monitor;
    if (screen) {
        // A screen's top-left corner is the same in device and logical pixels.
        monitor.origin = screen->geometry().topLeft();
        monitor.scale = screen->devicePixelRatio();
    }
    monitor.capture = capture;
    auto desktop = std::make_shared<PickerDesktop>(std::vector<PickerDesktop::Monitor>{monitor});
    if (screen)
        desktop->setHotSpot(ScreenPickerOverlay::logicalPointerAt(screen));
    return desktop;
}

} // namespace

ScreenPickerOverlay::ScreenPickerOverlay(QScreen* screen, const QImage& capture)
    : ScreenPickerOverlay(screen, desktopOfOne(screen, capture), 0,
                          std::make_shared<PointerMatch>())
{}

ScreenPickerOverlay::ScreenPickerOverlay(QScreen* screen, std::shared_ptr<PickerDesktop> desktop,
                                         int monitor, std::shared_ptr<PointerMatch> pointer)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      desktop_(std::move(desktop)), monitor_(monitor), capture_(desktop_->monitor(monitor).capture),
      origin_(desktop_->monitor(monitor).origin), scale_(desktop_->monitor(monitor).scale),
      pointer_(std::move(pointer))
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
        // Its size in logical pixels is rounded: the window is made large enough to cover
        // every device pixel of the capture.
        setGeometry(QRect(origin_, QSize(int(std::ceil(capture_.width() / scale_ - 1e-9)),
                                         int(std::ceil(capture_.height() / scale_ - 1e-9))))
                        .united(screen->geometry()));
    }

    announceTimer_.setSingleShot(true);
    announceTimer_.setInterval(ScreenPicking::AnnounceDelayMs);
    connect(&announceTimer_, &QTimer::timeout, this, &ScreenPickerOverlay::announceColour);

    if (screen)
        readPointerAndScreen();
    updateLoupe();
}

void ScreenPickerOverlay::readPointerAndScreen()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!root)
        return;
    // All asked at once: one round trip. A logical position cannot name every device pixel
    // at a fractional scale, so the pointer's own position is read.
    const auto pointerCookie = xcb_query_pointer(connection, root->root);
    const auto geometryCookie = xcb_get_geometry(connection, root->root);
    static constexpr char xinputName[] = "XInputExtension";
    const auto xinputCookie =
        xcb_query_extension(connection, std::uint16_t(sizeof xinputName - 1), xinputName);
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, pointerCookie, nullptr));
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const XcbReply<xcb_query_extension_reply_t> extension(
        xcb_query_extension_reply(connection, xinputCookie, nullptr));
    if (pointer && pointer->same_screen)
        desktop_->setHotSpot(QPoint(pointer->root_x, pointer->root_y));
    if (geometry)
        setScreenArea(QRect(0, 0, geometry->width, geometry->height));
    const std::uint8_t xinput = extension && extension->present ? extension->major_opcode : 0;
    nativePointer_ = std::make_unique<NativePointer>(this, xinput);
    QCoreApplication::instance()->installNativeEventFilter(nativePointer_.get());
}

ScreenPickerOverlay::~ScreenPickerOverlay()
{
    if (nativePointer_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(nativePointer_.get());
}

void ScreenPickerOverlay::setScreenArea(const QRect& desktopDevice)
{
    desktop_->setDesktopArea(desktopDevice);
    changed();
}

void ScreenPickerOverlay::changed()
{
    if (changed_)
        changed_();
    else
        updateLoupe();
}

QRect ScreenPickerOverlay::windowArea() const
{
    return {origin_,
            QSize(int(std::lround(width() * scale_)), int(std::lround(height() * scale_)))};
}

QPoint ScreenPickerOverlay::devicePixelAt(QPointF local) const
{
    // A whole device pixel divided by the scale, unrounded, gives that pixel back exactly.
    // Qt's X11 events are rounded to whole logical pixels: devicePixelOf reads those.
    return {int(std::floor(local.x() * scale_ + 0.5)), int(std::floor(local.y() * scale_ + 0.5))};
}

PointerMatch::Delivered ScreenPickerOverlay::matchPointer(const QMouseEvent* event, bool motion)
{
    return pointer_->delivered(std::uint32_t(internalWinId()), std::uint32_t(event->timestamp()),
                               event->position(), origin_, scale_, motion);
}

QPoint ScreenPickerOverlay::devicePixelOf(const QMouseEvent* event)
{
    return matchPointer(event, false).device - origin_;
}

bool ScreenPickerOverlay::followPointer(const QMouseEvent* event)
{
    // The X server reports each warp back as a pointer move, often after further arrow keys
    // have moved the hot spot on: those reports are not moves of the user's.
    const PointerMatch::Delivered move = matchPointer(event, true);
    if (move.echo)
        return false;
    setHotSpot(move.device - origin_);
    return true;
}

void ScreenPickerOverlay::setHotSpot(QPoint device)
{
    if (desktop_->setHotSpot(origin_ + device))
        changed();
}

void ScreenPickerOverlay::warpPointerToHotSpot()
{
    // Where there is no X server the hot spot moves alone. A failed warp leaves the pointer
    // where it was: the pick is the hot spot's all the same.
    if (xcb_connection_t* connection = x11Connection();
        connection && testAttribute(Qt::WA_WState_Created)) {
        const QPoint hot = hotSpot();
        const xcb_void_cookie_t warp =
            xcb_warp_pointer(connection, XCB_NONE, xcb_window_t(winId()), 0, 0, 0, 0,
                             std::int16_t(hot.x()), std::int16_t(hot.y()));
        xcb_flush(connection);
        pointer_->warped(warp.sequence, desktop_->hotSpot());
    }
}

void ScreenPickerOverlay::updateLoupe()
{
    const QRect previous = loupeRect_;
    // Only the screen that shows the hot spot shows the loupe; none where no monitor shows
    // it, as nothing there can be picked.
    const std::optional<QRgb> colour = desktop_->colourAtHotSpot();
    if (!colour || desktop_->hotMonitor() != monitor_) {
        loupe_ = QImage();
        loupeRect_ = QRect();
    } else {
        loupe_ = desktop_->loupePicture(ScreenPicking::colourText(*colour));
        loupeRect_ = desktop_->loupePlace(loupe_.size()).translated(-origin_);
    }
    if (previous == loupeRect_ && loupeRect_.isNull())
        return;
    if (!previous.isNull())
        update(logicalCover(previous));
    if (!loupeRect_.isNull())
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
    if (!desktop_->nudge(by))
        return;
    warpPointerToHotSpot();
    changed();
    announceTimer_.start();
}

void ScreenPickerOverlay::announceColour()
{
    const std::optional<QRgb> colour = colourAtHotSpot();
    if (!colour)
        return;
    ScreenPicking::announce(this,
                            Texts::swatchName(Texts::text(Texts::SwatchWord, Toolz::UseSwedish()),
                                              ScreenPicking::colourText(*colour)));
}

void ScreenPickerOverlay::pick()
{
    // Where no monitor shows the hot spot nothing is picked, and the pick goes on.
    const std::optional<QRgb> colour = colourAtHotSpot();
    if (!colour)
        return;
    announceTimer_.stop();
    emit picked(*colour);
}

void ScreenPickerOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), capture_);
    if (!loupeRect_.isNull() && event->region().intersects(logicalCover(loupeRect_)))
        painter.drawImage(QPointF(loupeRect_.x() / scale_, loupeRect_.y() / scale_), loupe_);
    painter.end();
    emit painted(event->region());
}

void ScreenPickerOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (followPointer(event))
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
    if (desktop_->wheel(event->angleDelta().y()))
        changed();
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
    const XcbReply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 1, xcb_window_t(winId()), events, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    pointerGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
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
