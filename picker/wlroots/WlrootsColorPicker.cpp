/*
 * Picks a colour from the screen on wlroots compositors by freezing every output: a transparent
 * layer-shell overlay goes up on each output, and once all have been presented each output is
 * copied through wlr-screencopy, turned upright where needed and shown in its overlay as a still
 * picture. The state moves from Idle to Showing (overlays going up), Capturing (copies in flight)
 * and Picking (pictures shown, pointer, wheel and keys move the hot spot over a PickerDesktop
 * built from all pictures), and back to Idle through finish. Compositor events reach the picker
 * through WlrootsListeners and the WaylandInput calls. A failure before Picking, a lost connection
 * or a start that takes too long hands the pick to the desktop portal.
 */
#include "WlrootsColorPicker.h"

#include "OutputPixels.h"
#include "PickerDesktop.h"
#include "ScreenPicking.h"
#include "ShmBuffer.h"
#include "Texts.h"
#include "Toolz.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>

#include <viewporter-client-protocol.h>
#include <wayland-client.h>
// The protocol names an argument "namespace", a keyword here.
#define namespace namespace_
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
#include <wlr-screencopy-unstable-v1-client-protocol.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>

namespace {

// Off unless asked for: "capture done" once every output is copied, "overlays shown" once the
// compositor has shown every frozen output (for measurements and tests from outside).
Q_LOGGING_CATEGORY(lcWlroots, "tintwell.picker.wlroots", QtWarningMsg)

// The crosshair's arms, in logical pixels from the hot spot, and the gap around it that leaves
// the hot spot's own pixel in view.
constexpr int CursorHalf = 11;
// At scale 1 the cross is 23 pixels square with the hot spot at 11, and the gap leaves pixels 9 to
// 13 uncovered along both axes.
constexpr int CursorGap = 2;

// The whole surface's buffer is new. wl_surface's damage in buffer pixels needs version 4.
void damageAll(wl_surface* surface)
{
    // A rectangle of INT32_MAX by INT32_MAX covers any buffer; the compositor clips it to the
    // surface.
    if (wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(surface, 0, 0, INT32_MAX, INT32_MAX);
    else
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
}

void setBufferScale(wl_surface* surface, int scale)
{
    // Surfaces too old for a buffer scale show their buffer at scale 1.
    if (wl_surface_get_version(surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        wl_surface_set_buffer_scale(surface, scale);
}

// Our crosshair, drawn here so that it needs no cursor theme: a black cross with a white edge,
// open around the hot spot, whose pixel is at (CursorHalf, CursorHalf) logical pixels.
std::unique_ptr<ShmBuffer> crosshair(wl_shm* shm, int scale)
{
    // At scale 2 the side is 46 pixels and the stride 184 bytes.
    const int side = (2 * CursorHalf + 1) * scale;
    auto buffer = std::make_unique<ShmBuffer>(shm, QSize(side, side), qsizetype(side) * 4,
                                              WL_SHM_FORMAT_ARGB8888);
    if (buffer->isNull())
        return {};
    QImage image = buffer->image(QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // At scale 1, inner is 9 and outer 14: the arms cover pixels 0 to 8 and 14 to 22.
    const int inner = (CursorHalf - CursorGap) * scale;
    const int outer = (CursorHalf + 1 + CursorGap) * scale;
    // Each arm is a band scale + 2·grow thick, centred on the hot spot's row or column; the white
    // pass grows by scale on both sides, and the black pass drawn over it leaves a white edge one
    // logical pixel wide along each arm.
    const auto arms = [&](int grow, const QColor& colour) {
        const int band = CursorHalf * scale - grow;
        const int thickness = scale + 2 * grow;
        painter.fillRect(QRect(0, band, inner, thickness), colour);
        painter.fillRect(QRect(outer, band, side - outer, thickness), colour);
        painter.fillRect(QRect(band, 0, thickness, inner), colour);
        painter.fillRect(QRect(band, outer, thickness, side - outer), colour);
    };
    arms(scale, Qt::white);
    arms(0, Qt::black);
    return buffer;
}

} // namespace

// Everything the picker has on one output: the overlay surface with its layer and viewport, the
// pending frame callback, the copy in progress and its results, and the loupe and mark
// subsurfaces. Its address is the listeners' user data, so it lives in a unique_ptr and is
// destroyed only with overlays_.
struct WlrootsColorPicker::Overlay
{
    WlrootsColorPicker* picker = nullptr;
    WaylandDisplay::Output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wp_viewport* viewport = nullptr;
    wl_callback* frame = nullptr;
    zwlr_screencopy_frame_v1* copy = nullptr;
    // The surface's logical size, from the compositor.
    QSize size;
    // Set when the transparent overlay's first frame callback returns; capture starts once every
    // overlay has it.
    bool presented = false;
    bool pictureShown = false;
    // The copy: its buffer as the compositor describes it, then the output as shown.
    std::uint32_t format = 0;
    QSize bufferSize;
    std::uint32_t stride = 0;
    // Set by the first buffer event; later buffer events of the same copy are ignored.
    bool described = false;
    bool yInvert = false;
    // Set once picture holds the upright copy.
    bool ready = false;
    std::unique_ptr<ShmBuffer> captured;
    std::unique_ptr<ShmBuffer> picture;
    // Index of this output in the PickerDesktop, assigned in showPictures; while it is -1, pointer
    // moves on this output are ignored.
    int monitor = -1;
    // The loupe, a subsurface of its own.
    wl_surface* loupeSurface = nullptr;
    wl_subsurface* loupe = nullptr;
    wp_viewport* loupeViewport = nullptr;
    std::vector<std::unique_ptr<ShmBuffer>> loupeBuffers;
    bool loupeShown = false;
    // The crosshair that marks the hot spot once the keys have moved it away from the pointer
    // (which a client cannot move on Wayland).
    wl_surface* markSurface = nullptr;
    wl_subsurface* mark = nullptr;
    std::unique_ptr<ShmBuffer> markBuffer;
    bool markShown = false;

    // The copy and callback go first, then each subsurface before its surface, and all of them and
    // the layer surface before the parent wl_surface.
    ~Overlay()
    {
        if (copy)
            zwlr_screencopy_frame_v1_destroy(copy);
        if (frame)
            wl_callback_destroy(frame);
        if (mark)
            wl_subsurface_destroy(mark);
        if (markSurface)
            wl_surface_destroy(markSurface);
        if (loupeViewport)
            wp_viewport_destroy(loupeViewport);
        if (loupe)
            wl_subsurface_destroy(loupe);
        if (loupeSurface)
            wl_surface_destroy(loupeSurface);
        if (viewport)
            wp_viewport_destroy(viewport);
        if (layer)
            zwlr_layer_surface_v1_destroy(layer);
        if (surface)
            wl_surface_destroy(surface);
    }

    // Device pixels per logical pixel on this output.
    [[nodiscard]] qreal scale() const
    {
        // A 3840-pixel-wide picture on an overlay 1920 logical pixels wide gives 2; without a
        // picture or a size it is 1.
        return size.width() > 0 && picture ? qreal(picture->size().width()) / size.width() : 1;
    }
};

struct WlrootsListeners
{
    using Overlay = WlrootsColorPicker::Overlay;
    static Overlay& of(void* data) { return *static_cast<Overlay*>(data); }

    static void configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height)
    {
        of(data).picker->configured(of(data), serial, width, height);
    }
    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        // The output went away: the pick ends as if cancelled.
        WlrootsColorPicker* picker = of(data).picker;
        // finish destroys this Overlay, so the Overlay reference is not used after it.
        picker->finish();
        emit picker->cancelled();
    }
    static constexpr zwlr_layer_surface_v1_listener layerListener = {configure, closed};

    // frame is cleared before forwarding, so the Overlay's destructor does not destroy the
    // callback a second time.
    static void done(void* data, wl_callback* callback, std::uint32_t)
    {
        wl_callback_destroy(callback);
        of(data).frame = nullptr;
        of(data).picker->framePresented(of(data));
    }
    static constexpr wl_callback_listener frameListener = {done};

    // Same as done, for the frame that shows the frozen picture.
    static void pictureDone(void* data, wl_callback* callback, std::uint32_t)
    {
        wl_callback_destroy(callback);
        of(data).frame = nullptr;
        of(data).picker->pictureShown(of(data));
    }
    static constexpr wl_callback_listener pictureListener = {pictureDone};

    static void buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format,
                       std::uint32_t width, std::uint32_t height, std::uint32_t stride)
    {
        of(data).picker->captureBuffer(of(data), format, width, height, stride);
    }
    static void flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags)
    {
        // Arrives before ready; captureReady flips the picture vertically when it is set.
        of(data).yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    }
    static void ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                      std::uint32_t)
    {
        of(data).picker->captureReady(of(data));
    }
    static void failed(void* data, zwlr_screencopy_frame_v1*)
    {
        of(data).picker->captureFailed(QStringLiteral("the compositor could not copy the output %1")
                                           .arg(of(data).output->connector));
    }
    static void damage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                       std::uint32_t, std::uint32_t)
    {}
    static void dmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                       std::uint32_t)
    {}
    // Version 3 ends its list of buffer kinds with buffer_done; the copy is asked for then, with
    // the first description seen.
    static void bufferDone(void* data, zwlr_screencopy_frame_v1*)
    {
        of(data).picker->captureCopy(of(data));
    }
    static constexpr zwlr_screencopy_frame_v1_listener copyListener = {
        buffer, flags, ready, failed, damage, dmabuf, bufferDone};
};

// A null display keeps why, the reason it could not be opened, for start to pass to fallBack.
WlrootsColorPicker::WlrootsColorPicker(std::unique_ptr<WaylandDisplay> display, QString why,
                                       QObject* parent)
    : ScreenColorPicker(parent), display_(std::move(display)), why_(std::move(why))
{
    if (display_) {
        // A loss while idle is ignored; during a pick it hands over to the portal.
        connect(display_.get(), &WaylandDisplay::connectionLost, this, [this] {
            if (state_ != State::Idle)
                fallBack(QStringLiteral("the connection to the compositor was lost"));
        });
    }
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(StartTimeoutMs);
    // Only Showing and Capturing can time out; showPictures stops the timer once Picking begins.
    connect(&startTimer_, &QTimer::timeout, this, [this] {
        if (state_ == State::Showing || state_ == State::Capturing)
            fallBack(QStringLiteral("the compositor did not show the picker in time"));
    });
    announce_.setSingleShot(true);
    announce_.setInterval(ScreenPicking::AnnounceDelayMs);
    connect(&announce_, &QTimer::timeout, this, &WlrootsColorPicker::announceColour);
    // The first timeout comes after the keyboard's delay; each one then sets the interval from the
    // rate, 25 Hz giving 40 ms, and repeats the held key as a new press.
    connect(&repeat_, &QTimer::timeout, this, [this] {
        repeat_.setInterval(1000 / std::max(1, repeatRateHz_));
        keyChanged(repeatKey_, true, repeatShift_);
    });
}

WlrootsColorPicker::~WlrootsColorPicker()
{
    finish();
}

void WlrootsColorPicker::start()
{
    // A second start is ignored while a pick, or its portal fallback, runs.
    if (busy_)
        return;
    busy_ = true;
    if (!display_ || display_->broken()) {
        fallBack(display_ ? QStringLiteral("the connection to the compositor was lost") : why_);
        return;
    }
    display_->setInput(this);
    // The window active now receives the spoken colour announcements; with none, announceColour
    // says nothing.
    announceWithin_ = QApplication::activeWindow();
    entered_ = false;
    keysMoved_ = false;
    leftPressed_ = false;
    // A 1×1 transparent buffer attached to every overlay while Showing, so the overlays hide
    // nothing from the copies; each viewport stretches it over its output.
    clear_ = std::make_unique<ShmBuffer>(display_->shm(), QSize(1, 1), 4, WL_SHM_FORMAT_ARGB8888);
    if (clear_->isNull()) {
        fallBack(QStringLiteral("no shared memory for the picker's surfaces"));
        return;
    }
    clear_->image(QImage::Format_ARGB32_Premultiplied).fill(Qt::transparent);
    // One overlay per output known now; the list does not change during the pick.
    for (const auto& output : display_->outputs()) {
        auto overlay = std::make_unique<Overlay>();
        overlay->picker = this;
        overlay->output = output.get();
        overlay->surface = wl_compositor_create_surface(display_->compositor());
        overlay->viewport = wp_viewporter_get_viewport(display_->viewporter(), overlay->surface);
        overlay->layer = zwlr_layer_shell_v1_get_layer_surface(
            display_->layerShell(), overlay->surface, output->output,
            ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tintwell-picker");
        zwlr_layer_surface_v1_add_listener(overlay->layer, &WlrootsListeners::layerListener,
                                           overlay.get());
        // Anchored to all four edges with an exclusive zone of -1, the surface covers the whole
        // output whatever space other surfaces reserve, and it takes the keyboard, so arrows,
        // Enter and Escape come here.
        zwlr_layer_surface_v1_set_anchor(overlay->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(overlay->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            overlay->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        // This first commit has no buffer; the compositor answers with a configure, handled in
        // configured.
        wl_surface_commit(overlay->surface);
        overlays_.push_back(std::move(overlay));
    }
    state_ = State::Showing;
    // The pictures must be shown within StartTimeoutMs, or the pick falls back.
    startTimer_.start();
    display_->flush();
}

void WlrootsColorPicker::configured(Overlay& overlay, std::uint32_t serial, std::uint32_t width,
                                    std::uint32_t height)
{
    // Every configure, including later ones while Picking, is acknowledged and committed; sizes
    // above 1 << 20 are cut to it.
    zwlr_layer_surface_v1_ack_configure(overlay.layer, serial);
    overlay.size = QSize(int(std::min<std::uint32_t>(width, 1U << 20)),
                         int(std::min<std::uint32_t>(height, 1U << 20)));
    // A zero width or height leaves the size to the client, so the output's logical size is used;
    // if that is unknown too, no viewport destination is set.
    if (overlay.size.isEmpty())
        overlay.size = overlay.output->logicalSize;
    if (!overlay.size.isEmpty())
        wp_viewport_set_destination(overlay.viewport, overlay.size.width(), overlay.size.height());
    // Only the first configure while Showing attaches the transparent buffer and asks for a frame
    // callback, which leads to framePresented.
    if (state_ == State::Showing && !overlay.presented && !overlay.frame) {
        // Transparent while the output is copied: the copy shows what the user saw.
        wl_surface_attach(overlay.surface, clear_->buffer(), 0, 0);
        damageAll(overlay.surface);
        overlay.frame = wl_surface_frame(overlay.surface);
        wl_callback_add_listener(overlay.frame, &WlrootsListeners::frameListener, &overlay);
    }
    wl_surface_commit(overlay.surface);
    display_->flush();
}

// Recorded in any state, but capture starts only while Showing and only when the last overlay
// reports.
void WlrootsColorPicker::framePresented(Overlay& overlay)
{
    overlay.presented = true;
    if (state_ != State::Showing)
        return;
    if (std::all_of(overlays_.begin(), overlays_.end(), [](const auto& o) { return o->presented; }))
        captureAll();
}

void WlrootsColorPicker::captureAll()
{
    state_ = State::Capturing;
    // No pointer drawn into the copies: ours is hidden until they are made.
    if (entered_ && display_->pointer())
        wl_pointer_set_cursor(display_->pointer(), enterSerial_, nullptr, 0, 0);
    for (auto& overlay : overlays_) {
        // Every output is copied at once; the 0 asks for the copy without the cursor drawn in.
        overlay->copy = zwlr_screencopy_manager_v1_capture_output(display_->screencopy(), 0,
                                                                  overlay->output->output);
        zwlr_screencopy_frame_v1_add_listener(overlay->copy, &WlrootsListeners::copyListener,
                                              overlay.get());
    }
    display_->flush();
}

void WlrootsColorPicker::captureBuffer(Overlay& overlay, std::uint32_t format, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t stride)
{
    // Compositors of version 1 and 2 send one buffer event and expect the copy right after it;
    // those of version 3 list every kind of buffer and then say buffer_done.
    if (overlay.described)
        return;
    overlay.described = true;
    overlay.format = format;
    // Width and height are cut at 1 << 16 before the ShmBuffer is sized from them with the
    // compositor's stride.
    overlay.bufferSize = QSize(int(std::min<std::uint32_t>(width, 1U << 16)),
                               int(std::min<std::uint32_t>(height, 1U << 16)));
    overlay.stride = stride;
    // Versions 1 and 2 send no buffer_done, so the copy is asked for right away.
    if (zwlr_screencopy_frame_v1_get_version(overlay.copy) < 3)
        captureCopy(overlay);
}

void WlrootsColorPicker::captureCopy(Overlay& overlay)
{
    // Ignored once a failure moved the state on, or when this overlay's buffer already exists.
    if (state_ != State::Capturing || overlay.captured)
        return;
    // A buffer_done with no buffer event before it means the compositor described no shared-memory
    // buffer.
    if (!overlay.described) {
        captureFailed(QStringLiteral("the compositor offers no shared-memory copy of the output %1")
                          .arg(overlay.output->connector));
        return;
    }
    if (!OutputPixels::readableFormat(overlay.format)) {
        captureFailed(QStringLiteral("the output %1 is copied in a pixel format not read here "
                                     "(0x%2)")
                          .arg(overlay.output->connector)
                          .arg(overlay.format, 8, 16, QLatin1Char('0')));
        return;
    }
    overlay.captured = std::make_unique<ShmBuffer>(display_->shm(), overlay.bufferSize,
                                                   qsizetype(overlay.stride), overlay.format);
    if (overlay.captured->isNull()) {
        captureFailed(QStringLiteral("no shared memory for a copy of the output %1")
                          .arg(overlay.output->connector));
        return;
    }
    zwlr_screencopy_frame_v1_copy(overlay.copy, overlay.captured->buffer());
    display_->flush();
}

// The copy is finished: the frame is destroyed, the pixels converted where they lie, and then
// either kept as they are or turned into a new upright buffer.
void WlrootsColorPicker::captureReady(Overlay& overlay)
{
    if (state_ != State::Capturing)
        return;
    zwlr_screencopy_frame_v1_destroy(overlay.copy);
    overlay.copy = nullptr;
    ShmBuffer& captured = *overlay.captured;
    if (!OutputPixels::convertInPlace(captured.data(), captured.size().width(),
                                      captured.size().height(), captured.stride(),
                                      overlay.format)) {
        captureFailed(QStringLiteral("the copy of the output %1 cannot be read")
                          .arg(overlay.output->connector));
        return;
    }
    const int transform = overlay.output->transform;
    // With no transform and no y-inversion the captured buffer itself becomes the picture, offered
    // again as XRGB8888 without moving a pixel.
    if (transform == WL_OUTPUT_TRANSFORM_NORMAL && !overlay.yInvert) {
        // Shown as it came: the same memory, now in the format every compositor shows.
        if (!captured.reformat(WL_SHM_FORMAT_XRGB8888)) {
            captureFailed(QStringLiteral("no buffer for the copy of the output %1")
                              .arg(overlay.output->connector));
            return;
        }
        overlay.picture = std::move(overlay.captured);
    } else {
        // Otherwise the pixels are turned into a new XRGB8888 buffer sized as the output is shown,
        // and the capture buffer is then freed.
        const QSize shown = OutputPixels::shownSize(captured.size(), transform);
        overlay.picture = std::make_unique<ShmBuffer>(
            display_->shm(), shown, qsizetype(shown.width()) * 4, WL_SHM_FORMAT_XRGB8888);
        QImage target = overlay.picture->image();
        if (overlay.picture->isNull() ||
            !OutputPixels::orient(captured.image(), transform, overlay.yInvert, target)) {
            captureFailed(QStringLiteral("no memory to turn the copy of the output %1")
                              .arg(overlay.output->connector));
            return;
        }
        overlay.captured.reset();
    }
    overlay.ready = true;
    // The pictures are shown only when every output's copy is ready.
    if (std::all_of(overlays_.begin(), overlays_.end(), [](const auto& o) { return o->ready; })) {
        qCDebug(lcWlroots, "capture done %d", int(overlays_.size()));
        showPictures();
    }
}

// Only Showing and Capturing fall back; a failure reported after that is ignored.
void WlrootsColorPicker::captureFailed(const QString& why)
{
    if (state_ == State::Capturing || state_ == State::Showing)
        fallBack(why);
}

// Builds one PickerDesktop from every picture, placed at device-pixel origins derived from the
// outputs' logical places and sizes, attaches each picture to its overlay and creates the loupe
// and mark subsurfaces.
void WlrootsColorPicker::showPictures()
{
    startTimer_.stop();
    std::vector<QSize> logical;
    std::vector<QPoint> positions;
    std::vector<QSize> device;
    for (const auto& overlay : overlays_) {
        positions.push_back(overlay->output->logicalPosition);
        logical.push_back(overlay->size);
        device.push_back(overlay->picture->size());
    }
    // Origins come back in overlay order, so origins[i] belongs to overlays_[i].
    const std::vector<QPoint> origins = OutputPixels::deviceOrigins(positions, logical, device);
    std::vector<PickerDesktop::Monitor> monitors;
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        Overlay& overlay = *overlays_[i];
        QImage image = overlay.picture->image();
        image.setDevicePixelRatio(overlay.scale());
        monitors.push_back({origins[i], overlay.scale(), image});
        overlay.monitor = int(i);
        wl_surface_attach(overlay.surface, overlay.picture->buffer(), 0, 0);
        // The picture has device resolution; buffer scale 1 with a viewport destination of the
        // logical size shows it pixel for pixel on a scaled output.
        setBufferScale(overlay.surface, 1);
        wp_viewport_set_destination(overlay.viewport, overlay.size.width(), overlay.size.height());
        damageAll(overlay.surface);
        overlay.markSurface = wl_compositor_create_surface(display_->compositor());
        overlay.mark = wl_subcompositor_get_subsurface(display_->subcompositor(),
                                                       overlay.markSurface, overlay.surface);
        overlay.loupeSurface = wl_compositor_create_surface(display_->compositor());
        overlay.loupe = wl_subcompositor_get_subsurface(display_->subcompositor(),
                                                        overlay.loupeSurface, overlay.surface);
        overlay.loupeViewport =
            wp_viewporter_get_viewport(display_->viewporter(), overlay.loupeSurface);
        // The loupe takes no input: the pointer's events belong to the output beneath it.
        wl_region* none = wl_compositor_create_region(display_->compositor());
        // An empty input region on both subsurfaces passes their pointer events through to the
        // overlay under them.
        wl_surface_set_input_region(overlay.loupeSurface, none);
        wl_surface_set_input_region(overlay.markSurface, none);
        wl_region_destroy(none);
        // This callback, handled in pictureShown, tells when the frozen picture is on screen.
        overlay.frame = wl_surface_frame(overlay.surface);
        wl_callback_add_listener(overlay.frame, &WlrootsListeners::pictureListener, &overlay);
        wl_surface_commit(overlay.surface);
    }
    desktop_ = std::make_unique<PickerDesktop>(std::move(monitors));
    state_ = State::Picking;
    // If the pointer entered during Showing or Capturing, the crosshair is set and the hot spot
    // moved under it now that the desktop exists.
    if (pointerOn_) {
        setCursor();
        // Where the pointer has been since the overlays went up.
        pointerMoved(pointerX_, pointerY_);
    }
    updateLoupe();
    display_->flush();
}

// Once every picture is on screen, starts the delayed announcement and emits shown.
void WlrootsColorPicker::pictureShown(Overlay& overlay)
{
    overlay.pictureShown = true;
    if (state_ != State::Picking)
        return;
    if (std::all_of(overlays_.begin(), overlays_.end(),
                    [](const auto& o) { return o->pictureShown; })) {
        qCDebug(lcWlroots, "overlays shown %d", int(overlays_.size()));
        announce_.start();
        emit shown();
    }
}

// Shows the crosshair as the pointer's cursor, with the serial of the last enter; without a
// pointer or an enter nothing is set.
void WlrootsColorPicker::setCursor()
{
    wl_pointer* pointer = display_->pointer();
    if (!pointer || !entered_)
        return;
    if (!cursorSurface_)
        cursorSurface_ = wl_compositor_create_surface(display_->compositor());
    // Drawn at the output's scale where the surface can say so.
    const int scale = pointerOn_ && wl_surface_get_version(cursorSurface_) >=
                                        WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION
                          ? std::max(1, pointerOn_->output->scale)
                          : 1;
    // The cursor follows the integer scale of the output under the pointer (scale 2 gives a
    // 46-pixel buffer, surfaces too old for a buffer scale get 1); it is redrawn only when that
    // scale changes, and a failed redraw keeps the old cursor.
    if (scale != cursorScale_ || !cursorBuffer_) {
        auto buffer = crosshair(display_->shm(), scale);
        if (!buffer)
            return;
        cursorBuffer_ = std::move(buffer);
        cursorScale_ = scale;
    }
    setBufferScale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, cursorBuffer_->buffer(), 0, 0);
    damageAll(cursorSurface_);
    wl_surface_commit(cursorSurface_);
    // The hot spot is given in logical pixels: the cross's centre pixel.
    wl_pointer_set_cursor(pointer, enterSerial_, cursorSurface_, CursorHalf, CursorHalf);
}

// Moves the mark, hides the loupe on the output the hot spot left, draws the new loupe picture
// into a free buffer and places it in the output's logical coordinates.
void WlrootsColorPicker::updateLoupe()
{
    if (state_ != State::Picking || !desktop_)
        return;
    const std::optional<QRgb> colour = desktop_->colourAtHotSpot();
    const int at = desktop_->hotMonitor();
    Overlay* on = nullptr;
    for (const auto& overlay : overlays_) {
        if (overlay->monitor == at)
            on = overlay.get();
    }
    updateMark(on);
    if (loupeOn_ && loupeOn_ != on) {
        wl_surface_attach(loupeOn_->loupeSurface, nullptr, 0, 0);
        wl_surface_commit(loupeOn_->loupeSurface);
        wl_surface_commit(loupeOn_->surface);
        loupeOn_ = nullptr;
    }
    // The loupe stays hidden while the hot spot lies on no output or has no colour.
    if (!colour || !on)
        return;
    const QImage picture = desktop_->loupePicture(ScreenPicking::colourText(*colour));
    const QRect place = desktop_->loupePlace(picture.size());
    if (picture.isNull() || place.isNull())
        return;
    // A buffer the compositor has released and of the picture's size is reused; otherwise every
    // released buffer is dropped and a new one made, so buffers still in use survive until their
    // release.
    ShmBuffer* free = nullptr;
    for (const auto& buffer : on->loupeBuffers) {
        if (!buffer->busy() && buffer->size() == picture.size())
            free = buffer.get();
    }
    if (!free) {
        on->loupeBuffers.erase(std::remove_if(on->loupeBuffers.begin(), on->loupeBuffers.end(),
                                              [](const auto& buffer) { return !buffer->busy(); }),
                               on->loupeBuffers.end());
        on->loupeBuffers.push_back(std::make_unique<ShmBuffer>(display_->shm(), picture.size(),
                                                               qsizetype(picture.width()) * 4,
                                                               WL_SHM_FORMAT_ARGB8888));
        free = on->loupeBuffers.back().get();
        if (free->isNull())
            return;
    }
    QImage target = free->image(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&target);
        // Source mode replaces the buffer's old pixels, transparent ones included, instead of
        // blending over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QImage unscaled = picture;
        // With ratio 1 the picture is drawn pixel for pixel into a buffer of its own pixel size.
        unscaled.setDevicePixelRatio(1);
        painter.drawImage(0, 0, unscaled);
    }
    const qreal scale = on->scale();
    // Desktop coordinates minus the output's origin give device pixels on that output; divided by
    // the scale they become the subsurface's logical place and size, so a 200×100 picture at scale
    // 2 shows as 100×50.
    const QPoint local = place.topLeft() - desktop_->monitor(on->monitor).origin;
    free->setBusy();
    wl_surface_attach(on->loupeSurface, free->buffer(), 0, 0);
    damageAll(on->loupeSurface);
    wp_viewport_set_destination(on->loupeViewport,
                                std::max(1, int(std::lround(picture.width() / scale))),
                                std::max(1, int(std::lround(picture.height() / scale))));
    wl_subsurface_set_position(on->loupe, int(std::lround(local.x() / scale)),
                               int(std::lround(local.y() / scale)));
    // The subsurface's buffer and position take effect with the parent's commit that follows.
    wl_surface_commit(on->loupeSurface);
    wl_surface_commit(on->surface);
    loupeOn_ = on;
    display_->flush();
}

WlrootsColorPicker::Overlay* WlrootsColorPicker::overlayOf(wl_surface* surface) const
{
    for (const auto& overlay : overlays_) {
        if (overlay->surface == surface)
            return overlay.get();
    }
    return nullptr;
}

void WlrootsColorPicker::pointerEntered(wl_surface* surface, std::uint32_t serial, std::int32_t x,
                                        std::int32_t y)
{
    // Enters on surfaces that are not overlays are ignored.
    Overlay* overlay = overlayOf(surface);
    if (!overlay)
        return;
    pointerOn_ = overlay;
    enterSerial_ = serial;
    entered_ = true;
    // Before Picking the cursor is hidden, so it does not appear in the copies.
    if (state_ == State::Picking)
        setCursor();
    else if (display_->pointer())
        wl_pointer_set_cursor(display_->pointer(), serial, nullptr, 0, 0);
    pointerMoved(x, y);
    display_->flush();
}

void WlrootsColorPicker::pointerMoved(std::int32_t x, std::int32_t y)
{
    // The position is stored in every state, so showPictures can put the hot spot where the
    // pointer already is.
    pointerX_ = x;
    pointerY_ = y;
    if (state_ != State::Picking || !pointerOn_ || pointerOn_->monitor < 0)
        return;
    const QPoint device =
        OutputPixels::devicePixel(x, y, pointerOn_->size, pointerOn_->picture->size());
    // A pointer move takes over from the keys.
    const bool moved = desktop_->setHotSpot(desktop_->monitor(pointerOn_->monitor).origin + device);
    // The loupe is redrawn when the hot spot moved, or when the keys had moved it, so the mark
    // goes away once the pointer takes over.
    if (moved || keysMoved_) {
        keysMoved_ = false;
        updateLoupe();
    }
}

void WlrootsColorPicker::buttonChanged(std::uint32_t button, bool pressed)
{
    if (state_ != State::Picking)
        return;
    // Right cancels on release; left picks only on a release after a press seen during Picking, so
    // releasing a click begun before the pictures showed picks nothing.
    if (button == BTN_RIGHT && !pressed) {
        finish();
        emit cancelled();
    } else if (button == BTN_LEFT && pressed) {
        leftPressed_ = true;
    } else if (button == BTN_LEFT && leftPressed_) {
        leftPressed_ = false;
        pick();
    }
}

void WlrootsColorPicker::wheelTurned(std::int32_t axisValue, std::int32_t discrete)
{
    if (state_ != State::Picking)
        return;
    // Qt's angleDelta: 120 a notch, positive away from the user. A compositor's axis is
    // positive towards the user, 10 units a notch on most.
    const std::int64_t angle =
        discrete != 0 ? -std::int64_t(discrete) * 120 : -(std::int64_t(axisValue) * 12) / 256;
    // Example: axis 10.0 comes as wl_fixed 2560, and -(2560 × 12) / 256 is -120, one notch towards
    // the user; discrete 1 also gives -120. The result is clamped to ±2^24 before narrowing to
    // int.
    if (desktop_->wheel(int(std::clamp<std::int64_t>(angle, -(1 << 24), 1 << 24))))
        updateLoupe();
}

void WlrootsColorPicker::keyChanged(std::uint32_t key, bool pressed, bool shift)
{
    // A release stops the repeat if it is the repeating key; releases never move the hot spot.
    if (!pressed) {
        if (key == repeatKey_) {
            repeat_.stop();
            repeatKey_ = 0;
        }
        return;
    }
    if (state_ != State::Picking)
        return;
    // Shift moves ten device pixels per press instead of one.
    const int step = shift ? 10 : 1;
    QPoint by;
    switch (key) {
    case XKB_KEY_Escape:
        finish();
        emit cancelled();
        return;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
    case XKB_KEY_space:
        pick();
        return;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        by = {-step, 0};
        break;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        by = {step, 0};
        break;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
        by = {0, -step};
        break;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
        by = {0, step};
        break;
    default:
        return;
    }
    // A held arrow repeats, at the keyboard's own rate. Noted before the move: moving the loupe
    // reads the compositor's events, and the key's own release may be among them.
    repeatShift_ = shift;
    // A repeat starts only for a new key and only when the keyboard repeats at all; the timer's
    // own calls, for the same key, leave it running.
    if (repeatKey_ != key && repeatRateHz_ > 0) {
        repeatKey_ = key;
        repeat_.start(std::max(1, repeatDelayMs_));
    }
    nudge(by.x(), by.y());
}

void WlrootsColorPicker::keyRepeatInfo(std::int32_t rate, std::int32_t delay)
{
    // Rate kept within 0 to 1000 Hz and delay within 0 to 10000 ms; a rate of 0 starts no repeats.
    repeatRateHz_ = std::clamp(rate, 0, 1000);
    repeatDelayMs_ = std::clamp(delay, 0, 10000);
}

// When the desktop takes the move, keysMoved_ brings up the mark, the loupe is redrawn and the
// announcement restarts, so the colour is spoken once moves pause.
void WlrootsColorPicker::nudge(int dx, int dy)
{
    if (desktop_->nudge({dx, dy})) {
        keysMoved_ = true;
        updateLoupe();
        announce_.start();
    }
}

// Speaks the hot spot's colour name within the window active at start; nothing when either is
// missing.
void WlrootsColorPicker::announceColour()
{
    const std::optional<QRgb> colour = desktop_ ? desktop_->colourAtHotSpot() : std::nullopt;
    if (!colour || !announceWithin_)
        return;
    ScreenPicking::announce(announceWithin_,
                            Texts::swatchName(Texts::text(Texts::SwatchWord, Toolz::UseSwedish()),
                                              ScreenPicking::colourText(*colour)));
}

// Shows the crosshair mark only on the output holding the hot spot, and only after a key move;
// every other output's shown mark is detached.
void WlrootsColorPicker::updateMark(Overlay* on)
{
    for (const auto& overlay : overlays_) {
        Overlay& o = *overlay;
        const bool show = keysMoved_ && &o == on;
        if (!show) {
            if (o.markShown) {
                wl_surface_attach(o.markSurface, nullptr, 0, 0);
                wl_surface_commit(o.markSurface);
                // A subsurface's state goes with its parent's next commit.
                wl_surface_commit(o.surface);
                o.markShown = false;
            }
            continue;
        }
        const int scale =
            wl_surface_get_version(o.markSurface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION
                ? std::max(1, o.output->scale)
                : 1;
        // A new buffer is made when none exists or the output's scale changed its width; if that
        // fails the update stops, leaving later overlays as they were.
        if (!o.markBuffer || o.markBuffer->size().width() != (2 * CursorHalf + 1) * scale) {
            o.markBuffer = crosshair(display_->shm(), scale);
            if (!o.markBuffer)
                return;
            setBufferScale(o.markSurface, scale);
            wl_surface_attach(o.markSurface, o.markBuffer->buffer(), 0, 0);
            damageAll(o.markSurface);
        } else if (!o.markShown) {
            wl_surface_attach(o.markSurface, o.markBuffer->buffer(), 0, 0);
            damageAll(o.markSurface);
        }
        // The hot spot's pixel, in this output's logical pixels, under the cross's centre.
        const QPoint local = desktop_->hotSpot() - desktop_->monitor(o.monitor).origin;
        const qreal ratio = o.scale();
        // Example: a hot spot at device x 101 on an output of ratio 2 gives logical 50, so the
        // mark's left edge goes to 39 and its centre pixel, 11 in, lies on 50.
        wl_subsurface_set_position(o.mark, int(std::floor(local.x() / ratio)) - CursorHalf,
                                   int(std::floor(local.y() / ratio)) - CursorHalf);
        wl_surface_commit(o.markSurface);
        wl_surface_commit(o.surface);
        o.markShown = true;
    }
}

void WlrootsColorPicker::pick()
{
    // Where no output shows the hot spot nothing is picked, and the pick goes on.
    const std::optional<QRgb> colour = desktop_ ? desktop_->colourAtHotSpot() : std::nullopt;
    if (!colour)
        return;
    // finish runs before picked is emitted, so a receiver may start a new pick at once.
    finish();
    emit picked(*colour);
}

// Ends any pick and can be called while Idle: stops the timers, destroys the desktop and every
// overlay with its surfaces, copies and buffers, and the cursor surface and buffers, then detaches
// input and sends the destroy requests.
void WlrootsColorPicker::finish()
{
    startTimer_.stop();
    announce_.stop();
    repeat_.stop();
    repeatKey_ = 0;
    state_ = State::Idle;
    busy_ = false;
    pointerOn_ = nullptr;
    loupeOn_ = nullptr;
    desktop_.reset();
    overlays_.clear();
    if (cursorSurface_) {
        wl_surface_destroy(cursorSurface_);
        cursorSurface_ = nullptr;
    }
    cursorBuffer_.reset();
    cursorScale_ = 0;
    clear_.reset();
    if (display_) {
        display_->setInput(nullptr);
        display_->flush();
    }
}

void WlrootsColorPicker::fallBack(const QString& why)
{
    finish();
    // busy_ stays true while the portal picks, until its callback clears it; the portal fallback
    // is made once and reused by later falls.
    busy_ = true;
    qWarning("tintwell: %s; picking through the desktop portal instead", qUtf8Printable(why));
    if (!fallback_)
        fallback_ = ScreenPicking::makePortalFallback(this, [this] { busy_ = false; });
    fallback_->start();
}
