#include "OverlayColorPicker.h"

#include "RootPixels.h"
#include "ScreenPickerOverlay.h"
#include "ScreenPicking.h"
#include "XcbReply.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>

#include <cstdlib>

#include <xcb/xcb.h>

#include <algorithm>
#include <optional>

namespace {

constexpr int GrabRetryMs = 50;

// The visual's channel masks, looked up in the server's list of visuals.
std::optional<RootPixels::Masks> masksOf(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == visual)
                    return RootPixels::Masks{visuals.data->red_mask, visuals.data->green_mask,
                                             visuals.data->blue_mask};
            }
        }
    }
    return std::nullopt;
}

// The screen's part of the root window read in one request, the reply becoming the picture
// itself: QScreen::grabWindow copies it through a server pixmap, an image and a pixmap, holding
// a large desktop up to three times at once. Null where the server's pixels are not 32-bit
// words in this machine's byte order with a whole byte a channel, or the screen reaches past
// the root window: Qt's own capture reads those.
QImage captureRoot(QScreen* screen)
{
    if (QGuiApplication::platformName() != u"xcb" || !screen->handle())
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!connection || !native)
        return {};
    const auto root = xcb_window_t(quintptr(native->nativeResourceForScreen("rootwindow", screen)));
    if (!root)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != (QSysInfo::ByteOrder == QSysInfo::LittleEndian
                                        ? XCB_IMAGE_ORDER_LSB_FIRST
                                        : XCB_IMAGE_ORDER_MSB_FIRST))
        return {};
    // The screen in device pixels, which logical ones cannot always give back exactly.
    const QRect area = screen->handle()->geometry();
    const XcbReply<xcb_get_geometry_reply_t> rootSize(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    if (!rootSize || !QRect(0, 0, rootSize->width, rootSize->height).contains(area) ||
        area.isEmpty())
        return {};
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(area.x()),
                      std::int16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), ~0U),
        &error));
    const XcbReply<xcb_generic_error_t> ownedError(error);
    if (!reply)
        return {};
    int bitsPerPixel = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == reply->depth)
            bitsPerPixel = formats.data->bits_per_pixel;
    }
    const qsizetype stride = qsizetype(area.width()) * 4;
    const std::optional<RootPixels::Masks> masks = masksOf(setup, reply->visual);
    if ((reply->depth != 24 && reply->depth != 32) || bitsPerPixel != 32 || !masks ||
        qsizetype(xcb_get_image_data_length(reply.get())) < stride * area.height())
        return {};
    auto* data = xcb_get_image_data(reply.get());
    xcb_get_image_reply_t* owner = reply.release();
    QImage image = RootPixels::imageOf(data, area.width(), area.height(), stride, *masks,
                                       [owner] { std::free(owner); });
    image.setDevicePixelRatio(screen->devicePixelRatio());
    return image;
}

} // namespace

OverlayColorPicker::OverlayColorPicker(QObject* parent, Capture capture)
    : ScreenColorPicker(parent), capture_(capture ? std::move(capture) : Capture(&captureScreen))
{
    grabRetry_.setSingleShot(true);
    grabRetry_.setInterval(GrabRetryMs);
    connect(&grabRetry_, &QTimer::timeout, this, &OverlayColorPicker::tryGrab);
}

OverlayColorPicker::~OverlayColorPicker()
{
    for (ScreenPickerOverlay* overlay : overlays_)
        delete overlay;
}

bool OverlayColorPicker::serverHasXwaylandExtension()
{
    if (QGuiApplication::platformName() != u"xcb")
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static constexpr char name[] = "XWAYLAND";
    const XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, std::uint16_t(sizeof name - 1), name),
        nullptr));
    return reply && reply->present;
}

QImage OverlayColorPicker::captureScreen(QScreen* screen)
{
    if (QImage image = captureRoot(screen); !image.isNull())
        return image;
    const QPixmap pixmap = screen->grabWindow(0);
    return pixmap.toImage();
}

void OverlayColorPicker::start()
{
    if (busy_)
        return;
    busy_ = true;

    std::vector<std::pair<QScreen*, QImage>> captures;
    for (QScreen* screen : QGuiApplication::screens()) {
        QImage image = capture_(screen);
        if (image.isNull()) {
            startFallback();
            return;
        }
        captures.emplace_back(screen, std::move(image));
    }
    if (captures.empty()) {
        startFallback();
        return;
    }

    unpainted_ = int(captures.size());
    grabbed_ = false;
    grabRefused_.invalidate();
    // The screens' device pixels are the X screen's, whatever scale each screen has: at mixed
    // scales too, the loupe shows the neighbouring screen's real pixels.
    std::vector<PickerDesktop::Monitor> monitors;
    std::vector<QScreen*> screens;
    for (const auto& [screen, image] : captures) {
        screens.push_back(screen);
        // A screen's top-left corner is the same in device and logical pixels.
        monitors.push_back({screen->geometry().topLeft(), screen->devicePixelRatio(), image});
    }
    desktop_ = std::make_shared<PickerDesktop>(std::move(monitors));
    QScreen* pointerScreen = QGuiApplication::screenAt(QCursor::pos());
    if (pointerScreen)
        desktop_->setHotSpot(ScreenPickerOverlay::logicalPointerAt(pointerScreen));
    captures.clear();
    // A warp one overlay makes is reported to the overlay the pointer lands on.
    const auto pointer = std::make_shared<PointerMatch>();
    for (int i = 0; i < desktop_->monitorCount(); ++i) {
        QScreen* screen = screens.at(std::size_t(i));
        auto* overlay = new ScreenPickerOverlay(screen, desktop_, i, pointer);
        overlays_.push_back(overlay);
        connect(overlay, &ScreenPickerOverlay::picked, this, [this](QRgb colour) {
            finish();
            emit picked(colour);
        });
        connect(overlay, &ScreenPickerOverlay::cancelled, this, [this] {
            finish();
            emit cancelled();
        });
        connect(overlay, &ScreenPickerOverlay::pointerMoved, this,
                [this, overlay] { activate(overlay); });
        connect(overlay, &ScreenPickerOverlay::painted, this,
                [this, overlay, counted = false](const QRegion& region) mutable {
                    // The grabs need a window on the screen: the first painted one will do.
                    if (!grabbed_ && !grabRetry_.isActive())
                        tryGrab();
                    if (counted || region.boundingRect() != overlay->rect())
                        return;
                    counted = true;
                    if (--unpainted_ == 0)
                        emit shown();
                });
        overlay->setKeyHandler([this](QKeyEvent* event) {
            if (active_)
                active_->handleKey(event);
        });
        overlay->setChanged([this] { desktopChanged(); });
    }
    // The screen whose pixels hold the pointer, from its exact position: at a fractional scale
    // the logical one may name the neighbour at the edge. The pointer on no screen (a part of
    // the X screen no monitor shows): the first one.
    const int hot = desktop_->hotMonitor();
    active_ = overlays_.at(std::size_t(std::max(hot, 0)));
    for (ScreenPickerOverlay* overlay : overlays_)
        overlay->refresh();
    for (ScreenPickerOverlay* overlay : overlays_)
        overlay->show();
    stackOverlays();
}

void OverlayColorPicker::stackOverlays()
{
    // At a scale that does not divide its screen's size, an overlay's window reaches a device
    // pixel past its screen (to cover the whole screen): the neighbour it reaches into goes
    // above it, so that every screen shows its own capture. From the top down, each overlay
    // taken is one that reaches into none of those still left.
    const auto reachesInto = [](const ScreenPickerOverlay* overlay,
                                const ScreenPickerOverlay* other) {
        return other != overlay && overlay->windowArea().intersects(other->deviceArea());
    };
    const bool reaching = std::any_of(overlays_.begin(), overlays_.end(), [&](auto* overlay) {
        return std::any_of(overlays_.begin(), overlays_.end(),
                           [&](auto* other) { return reachesInto(overlay, other); });
    });
    if (!reaching)
        return;
    std::vector<ScreenPickerOverlay*> left = overlays_;
    std::vector<ScreenPickerOverlay*> topDown;
    while (!left.empty()) {
        auto top = std::find_if(left.begin(), left.end(), [&](auto* overlay) {
            return std::none_of(left.begin(), left.end(),
                                [&](auto* other) { return reachesInto(overlay, other); });
        });
        if (top == left.end())
            top = left.begin();
        topDown.push_back(*top);
        left.erase(top);
    }
    for (auto overlay = topDown.rbegin(); overlay != topDown.rend(); ++overlay)
        (*overlay)->raise();
}

void OverlayColorPicker::activate(ScreenPickerOverlay* overlay)
{
    active_ = overlay;
}

void OverlayColorPicker::desktopChanged()
{
    for (ScreenPickerOverlay* overlay : overlays_)
        overlay->refresh();
    if (const int hot = desktop_->hotMonitor(); hot >= 0)
        activate(overlays_.at(std::size_t(hot)));
}

void OverlayColorPicker::tryGrab()
{
    if (!busy_ || grabbed_ || overlays_.empty())
        return;
    // The first overlay holds the grabs for all; keys go on to the active one.
    ScreenPickerOverlay* holder = overlays_.front();
    // Not on the screen yet: no grab can be had, and none has been refused.
    if (!holder->windowHandle() || !holder->windowHandle()->isExposed()) {
        grabRetry_.start();
        return;
    }
    if (holder->grabInput()) {
        grabbed_ = true;
        grabRetry_.stop();
        // The colour under the pointer, once the overlay is up and its title has been said.
        (active_ ? active_ : holder)->announceColourSoon();
        return;
    }
    if (!grabRefused_.isValid())
        grabRefused_.start();
    if (grabRefused_.elapsed() < grabTimeoutMs_) {
        grabRetry_.start();
        return;
    }
    finish();
    emit failed(ScreenPicking::PickFailure::GrabTaken);
}

void OverlayColorPicker::finish()
{
    busy_ = false;
    grabRetry_.stop();
    active_ = nullptr;
    desktop_.reset();
    for (ScreenPickerOverlay* overlay : overlays_) {
        overlay->releaseInput();
        overlay->hide();
        overlay->deleteLater();
    }
    overlays_.clear();
}

void OverlayColorPicker::startFallback()
{
    if (!fallback_)
        fallback_ = ScreenPicking::makePortalFallback(this, [this] { busy_ = false; });
    fallback_->start();
}
