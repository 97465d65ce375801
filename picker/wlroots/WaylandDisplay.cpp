/*
 * Opens a connection to a wlroots compositor of its own and binds the globals the picker needs
 * during a first roundtrip. A second roundtrip fills in each output's transform, scale, logical
 * place and connector name. The static tables in WaylandDisplayListeners are the C entry points:
 * each casts its user data back to the display or to an Output and forwards into private members,
 * and pointer and key events go on to whichever WaylandInput is set. After open, a socket notifier
 * drives readEvents and the dispatcher's aboutToBlock drives flush, so requests leave before Qt's
 * loop sleeps. A broken connection is reported once, through connectionLost.
 */
#include "WaylandDisplay.h"

#include "PickerRoute.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <viewporter-client-protocol.h>
#include <wayland-client.h>
// The protocol names an argument "namespace", a keyword here.
#define namespace namespace_
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
#include <wlr-screencopy-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

// The listeners are plain C tables; these functions forward to the display's members.
struct WaylandDisplayListeners
{
    static WaylandDisplay* self(void* data) { return static_cast<WaylandDisplay*>(data); }

    // Records every interface name offered, so open can report what is missing, and binds each
    // known global once; a later global of the same kind is ignored, except wl_output, each of
    // which becomes an Output.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        WaylandDisplay* d = self(data);
        const QByteArray which(interface);
        d->offered_ << QString::fromLatin1(which);
        // Binds at the version offered, capped at the highest this code listens for: a
        // wl_compositor offered at 6 is bound at 4, one offered at 3 stays at 3.
        const auto bind = [&](const wl_interface* type, std::uint32_t most) {
            return wl_registry_bind(registry, name, type, std::min(version, most));
        };
        if (which == wl_compositor_interface.name && !d->compositor_)
            d->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        else if (which == wl_subcompositor_interface.name && !d->subcompositor_)
            d->subcompositor_ =
                static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
        else if (which == wl_shm_interface.name && !d->shm_)
            d->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        else if (which == wp_viewporter_interface.name && !d->viewporter_)
            d->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
        else if (which == zwlr_layer_shell_v1_interface.name && !d->layerShell_)
            d->layerShell_ =
                static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
        else if (which == zwlr_screencopy_manager_v1_interface.name && !d->screencopy_)
            d->screencopy_ = static_cast<zwlr_screencopy_manager_v1*>(
                bind(&zwlr_screencopy_manager_v1_interface, 3));
        else if (which == zxdg_output_manager_v1_interface.name && !d->xdgOutputManager_)
            d->xdgOutputManager_ =
                static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        else if (which == wl_seat_interface.name && !d->seat_) {
            // Version 5 brings the pointer's frame and axis_discrete events that pointerAxis
            // relies on; the seat's capabilities event then creates or drops the pointer and
            // keyboard.
            d->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            wl_seat_add_listener(d->seat_, &seatListener, d);
        } else if (which == wl_output_interface.name)
            d->addOutput(name, version);
    }

    // Drops the Output whose registry name went away, destroying its xdg-output before its
    // wl_output; a name that matches no output changes nothing.
    static void globalRemove(void* data, wl_registry*, std::uint32_t name)
    {
        auto& outputs = self(data)->outputs_;
        outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                     [name](const auto& output) {
                                         if (output->name != name)
                                             return false;
                                         if (output->xdgOutput)
                                             zxdg_output_v1_destroy(output->xdgOutput);
                                         wl_output_destroy(output->output);
                                         return true;
                                     }),
                      outputs.end());
    }

    static constexpr wl_registry_listener registryListener = {global, globalRemove};

    static WaylandDisplay::Output* output(void* data)
    {
        return static_cast<WaylandDisplay::Output*>(data);
    }

    static void outputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, const char*, const char*,
                               std::int32_t transform)
    {
        // Only the transform is kept from the geometry event; captureReady turns rotated or
        // flipped copies with it.
        output(data)->transform = transform;
    }
    static void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t,
                           std::int32_t)
    {}
    static void outputDone(void*, wl_output*) {}
    static void outputScale(void* data, wl_output*, std::int32_t factor)
    {
        // A reported factor below 1 is kept as 1, so cursor and mark buffer scales built from it
        // are never zero.
        output(data)->scale = std::max(1, factor);
    }
    static void outputText(void*, wl_output*, const char*) {}
    // The last two entries route the name and description events to the same empty handler.
    static constexpr wl_output_listener outputListener = {outputGeometry, outputMode, outputDone,
                                                          outputScale,    outputText, outputText};

    static void xdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
    {
        // Position and size are in the compositor's logical coordinates; the picker places each
        // output's picture on one shared desktop from them.
        output(data)->logicalPosition = {x, y};
    }
    static void xdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
    {
        output(data)->logicalSize = {width, height};
    }
    static void xdgDone(void*, zxdg_output_v1*) {}
    static void xdgName(void* data, zxdg_output_v1*, const char* name)
    {
        // The connector name is what the picker's failure messages show.
        output(data)->connector = QString::fromUtf8(name);
    }
    static void xdgDescription(void*, zxdg_output_v1*, const char*) {}
    static constexpr zxdg_output_v1_listener xdgOutputListener = {xdgPosition, xdgSize, xdgDone,
                                                                  xdgName, xdgDescription};

    static void capabilities(void* data, wl_seat*, std::uint32_t caps)
    {
        self(data)->setCapabilities(caps);
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seatListener = {capabilities, seatName};

    // Null after setInput(nullptr), and then every forwarding handler below drops its event.
    static WaylandInput* input(void* data) { return self(data)->input_; }

    static void pointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                             wl_fixed_t x, wl_fixed_t y)
    {
        if (WaylandInput* in = input(data))
            in->pointerEntered(surface, serial, x, y);
    }
    static void pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
    static void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        if (WaylandInput* in = input(data))
            in->pointerMoved(x, y);
    }
    static void pointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                              std::uint32_t button, std::uint32_t state)
    {
        if (WaylandInput* in = input(data))
            in->buttonChanged(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    static void pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis,
                            wl_fixed_t value)
    {
        WaylandDisplay* d = self(data);
        if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL)
            return;
        // With frames (seat version 5) the discrete steps of the same frame come first.
        if (d->pendingDiscrete_ != 0) {
            // Worked case: one notch down arrives as axis_discrete 1 then axis 10.0, giving
            // wheelTurned(2560, 1), the wl_fixed value and one notch; the count is cleared first
            // so it is used once.
            const std::int32_t discrete = d->pendingDiscrete_;
            d->pendingDiscrete_ = 0;
            if (WaylandInput* in = input(data))
                in->wheelTurned(value, discrete);
            return;
        }
        // Without a discrete count, as from a touchpad, only the continuous value is passed on.
        if (WaylandInput* in = input(data))
            in->wheelTurned(value, 0);
    }
    // The frame ends its group, so a discrete count never carries over to the next frame's axis
    // event.
    static void pointerFrame(void* data, wl_pointer*) { self(data)->pendingDiscrete_ = 0; }
    static void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void pointerAxisDiscrete(void* data, wl_pointer*, std::uint32_t axis,
                                    std::int32_t discrete)
    {
        // Horizontal notches are ignored, as horizontal axis events are in pointerAxis.
        if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
            self(data)->pendingDiscrete_ = discrete;
    }
    static void pointerAxis120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static constexpr wl_pointer_listener pointerListener = {
        pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
        pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxis120};

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size)
    {
        self(data)->setKeymap(format, fd, size);
    }
    static void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state)
    {
        WaylandDisplay* d = self(data);
        WaylandInput* in = input(data);
        // Keys that arrive before a keymap was compiled, or while no input is set, are dropped.
        if (!in || !d->keyState_)
            return;
        // evdev codes are the keymap's less 8.
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(d->keyState_, key + 8);
        // Shift is read from the effective modifiers, so a latched or locked Shift counts as held
        // too.
        const bool shift = xkb_state_mod_name_is_active(d->keyState_, XKB_MOD_NAME_SHIFT,
                                                        XKB_STATE_MODS_EFFECTIVE) > 0;
        in->keyChanged(sym, state == WL_KEYBOARD_KEY_STATE_PRESSED, shift);
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group)
    {
        // Keeps the xkb state's modifiers in step with the compositor's, which the Shift test in
        // key depends on; the group goes in as the locked layout, the depressed and latched
        // layouts as 0.
        if (xkb_state* keys = self(data)->keyState_)
            xkb_state_update_mask(keys, depressed, latched, locked, 0, 0, group);
    }
    static void repeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay)
    {
        if (WaylandInput* in = input(data))
            in->keyRepeatInfo(rate, delay);
    }
    static constexpr wl_keyboard_listener keyboardListener = {keymap, keyboardEnter, keyboardLeave,
                                                              key,    modifiers,     repeatInfo};
};

// Every failure returns null through fail, which fills why only when it is given; the half-built
// display is then destroyed by its unique_ptr, and the destructor skips any member still null.
std::unique_ptr<WaylandDisplay> WaylandDisplay::open(const QByteArray& name, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return nullptr;
    };
    if (name.isEmpty())
        return fail(QStringLiteral("no Wayland display to connect to"));
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<WaylandDisplay> d(new WaylandDisplay);
    d->display_ = wl_display_connect(name.constData());
    if (!d->display_)
        return fail(QStringLiteral("cannot connect to the Wayland display \"%1\"")
                        .arg(QString::fromLocal8Bit(name)));
    d->registry_ = wl_display_get_registry(d->display_);
    wl_registry_add_listener(d->registry_, &WaylandDisplayListeners::registryListener, d.get());
    // The first roundtrip delivers the registry's globals, which global binds as they come.
    if (wl_display_roundtrip(d->display_) < 0)
        return fail(QStringLiteral("the Wayland display \"%1\" did not answer")
                        .arg(QString::fromLocal8Bit(name)));
    // Adds the globals the overlays need beyond those ScreenPicking checks; the reason lists every
    // missing name, joined by commas.
    QStringList missing = ScreenPicking::missingWlrootsGlobals(d->offered_);
    for (const char* also : {"wl_compositor", "wl_subcompositor", "wl_shm", "wp_viewporter"}) {
        if (!d->offered_.contains(QLatin1String(also)))
            missing << QLatin1String(also);
    }
    if (!missing.isEmpty())
        return fail(QStringLiteral("the compositor offers no %1").arg(missing.join(u", ")));
    // Outputs announced before the xdg-output manager in the registry got no xdg-output in
    // addOutput; each gets one here.
    for (auto& output : d->outputs_)
        d->describe(*output);
    // The outputs' places and sizes, and the seat's devices.
    if (wl_display_roundtrip(d->display_) < 0)
        return fail(QStringLiteral("the Wayland display \"%1\" did not answer")
                        .arg(QString::fromLocal8Bit(name)));
    // With no outputs there is nothing to overlay or copy.
    if (d->outputs_.empty())
        return fail(QStringLiteral("the compositor has no outputs"));

    // The notifier is a child of the display; readEvents runs whenever the socket has data.
    d->notifier_ =
        new QSocketNotifier(wl_display_get_fd(d->display_), QSocketNotifier::Read, d.get());
    connect(d->notifier_, &QSocketNotifier::activated, d.get(), &WaylandDisplay::readEvents);
    // Flushing just before the loop sleeps sends every request made since the last flush without
    // each caller having to.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, d.get(),
                &WaylandDisplay::flush);
    return d;
}

// The notifier goes first so no read starts during teardown; every proxy is then destroyed,
// devices and xdg-outputs before the globals they came from, and the final flush sends those
// destroy requests before the connection closes.
WaylandDisplay::~WaylandDisplay()
{
    delete notifier_;
    dropKeymap();
    if (xkb_)
        xkb_context_unref(xkb_);
    // Without a connection no proxy was ever made.
    if (!display_)
        return;
    for (auto& output : outputs_) {
        if (output->xdgOutput)
            zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
    if (pointer_)
        wl_pointer_destroy(pointer_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (xdgOutputManager_)
        zxdg_output_manager_v1_destroy(xdgOutputManager_);
    if (screencopy_)
        zwlr_screencopy_manager_v1_destroy(screencopy_);
    if (layerShell_)
        zwlr_layer_shell_v1_destroy(layerShell_);
    if (viewporter_)
        wp_viewporter_destroy(viewporter_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (subcompositor_)
        wl_subcompositor_destroy(subcompositor_);
    if (compositor_)
        wl_compositor_destroy(compositor_);
    if (registry_)
        wl_registry_destroy(registry_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

// Each output's listeners get the Output itself as user data; the unique_ptr keeps that address
// fixed while the vector grows.
void WaylandDisplay::addOutput(std::uint32_t name, std::uint32_t version)
{
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, 3U)));
    wl_output_add_listener(output->output, &WaylandDisplayListeners::outputListener, output.get());
    // While the xdg-output manager is not yet bound, the xdg-output is left to open's pass over
    // the outputs.
    if (xdgOutputManager_)
        describe(*output);
    outputs_.push_back(std::move(output));
}

// Asks once per output for its xdg-output, whose events fill logicalPosition, logicalSize and
// connector.
void WaylandDisplay::describe(Output& output)
{
    if (output.xdgOutput || !xdgOutputManager_)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &WaylandDisplayListeners::xdgOutputListener,
                                &output);
}

// Creates or destroys the pointer and keyboard to follow the seat; a capability that did not
// change leaves its device as it is.
void WaylandDisplay::setCapabilities(std::uint32_t capabilities)
{
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &WaylandDisplayListeners::pointerListener, this);
    } else if (!pointer && pointer_) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
    }
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &WaylandDisplayListeners::keyboardListener, this);
    } else if (!keyboard && keyboard_) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        // The keymap belonged to the keyboard that is gone, so key events wait for a new one.
        dropKeymap();
    }
}

void WaylandDisplay::dropKeymap()
{
    if (keyState_)
        xkb_state_unref(keyState_);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    keyState_ = nullptr;
    keymap_ = nullptr;
}

// Replaces the keymap with the one the compositor sent; fd is closed on every path, and another
// format, a zero size or a failed map or compile leaves no keymap, so key events are dropped until
// a usable one arrives.
void WaylandDisplay::setKeymap(std::uint32_t format, int fd, std::uint32_t size)
{
    dropKeymap();
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        // The context is made once, on first use, and looks at neither environment names nor
        // default include paths.
        if (!xkb_)
            xkb_ = xkb_context_new(xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                     XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        // Mapped read-only and private, and unmapped right after compiling, as the compiled keymap
        // no longer reads the text.
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (xkb_ && map != MAP_FAILED) {
            // The keymap's text ends with a NUL within `size`.
            keymap_ = xkb_keymap_new_from_buffer(
                xkb_, static_cast<const char*>(map), strnlen(static_cast<const char*>(map), size),
                XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            if (keymap_)
                keyState_ = xkb_state_new(keymap_);
        }
        if (map != MAP_FAILED)
            munmap(map, size);
    }
    close(fd);
}

// True once a loss was handled, without a connection, or once libwayland holds a protocol or
// socket error.
bool WaylandDisplay::broken() const
{
    return lost_ || !display_ || wl_display_get_error(display_) != 0;
}

// Handles events already queued, then sends requests; EAGAIN only means the socket is full and the
// rest leaves on a later flush, while any other failure goes through readEvents, which turns it
// into connectionLost.
bool WaylandDisplay::flush()
{
    if (broken())
        return false;
    wl_display_dispatch_pending(display_);
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        readEvents();
        return false;
    }
    return !broken();
}

// Blocks until the compositor has answered everything sent; a failure ends, like flush's, in
// readEvents' loss handling.
bool WaylandDisplay::roundtrip()
{
    if (broken())
        return false;
    if (wl_display_roundtrip(display_) < 0) {
        readEvents();
        return false;
    }
    return true;
}

// prepare_read refuses while events are queued, so they are dispatched first; the socket is then
// read and whatever arrived dispatched.
void WaylandDisplay::readEvents()
{
    if (lost_)
        return;
    if (!broken()) {
        while (wl_display_prepare_read(display_) != 0)
            wl_display_dispatch_pending(display_);
        if (wl_display_read_events(display_) == 0)
            wl_display_dispatch_pending(display_);
    }
    // A loss is handled once: lost_ stops further reads, the notifier is disabled so a dead socket
    // no longer wakes the loop, and connectionLost is emitted.
    if (broken()) {
        lost_ = true;
        notifier_->setEnabled(false);
        emit connectionLost();
    }
}
