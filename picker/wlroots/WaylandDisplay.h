#pragma once
// Our own connection to a wlroots compositor, apart from Qt's (which may be to an X server, or
// has no way to place a surface on a chosen output): the globals the picker's overlays need,
// each output's place and logical size (xdg-output) and the seat's pointer and keyboard. Its
// events are read in Qt's event loop, through a socket notifier; what was asked is sent before
// the loop waits.
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_subcompositor;
struct wl_surface;
struct wp_viewporter;
struct zwlr_layer_shell_v1;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// What the seat reports, for the surface it happened on. Positions are wl_fixed surface
// coordinates; `axis` is in the compositor's units (10 a notch on most) or, where the
// compositor says so, in notches (`discrete`).
class WaylandInput
{
public:
    virtual ~WaylandInput() = default;
    virtual void pointerEntered(wl_surface* surface, std::uint32_t serial, std::int32_t x,
                                std::int32_t y) = 0;
    virtual void pointerMoved(std::int32_t x, std::int32_t y) = 0;
    virtual void buttonChanged(std::uint32_t button, bool pressed) = 0;
    virtual void wheelTurned(std::int32_t axisValue, std::int32_t discrete) = 0;
    // A key as the keymap has it (an xkb keysym), and whether Shift is held.
    virtual void keyChanged(std::uint32_t keysym, bool pressed, bool shift) = 0;
    virtual void keyRepeatInfo(std::int32_t rate, std::int32_t delay) = 0;
};

class WaylandDisplay : public QObject
{
    Q_OBJECT

public:
    struct Output
    {
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        std::uint32_t name = 0; // the registry's
        QString connector;      // "HEADLESS-1", "DP-2"
        QPoint logicalPosition;
        QSize logicalSize;
        std::int32_t scale = 1; // the integer one wl_output reports
        std::int32_t transform = 0;
    };

    // Connects to the display `name` (a socket name or path) and reads its globals and outputs.
    // Null, with the reason in `why`, when it cannot be reached or lacks what the overlays need.
    [[nodiscard]] static std::unique_ptr<WaylandDisplay> open(const QByteArray& name, QString* why);
    ~WaylandDisplay() override;

    [[nodiscard]] wl_display* display() const { return display_; }
    [[nodiscard]] wl_compositor* compositor() const { return compositor_; }
    [[nodiscard]] wl_subcompositor* subcompositor() const { return subcompositor_; }
    [[nodiscard]] wl_shm* shm() const { return shm_; }
    [[nodiscard]] wp_viewporter* viewporter() const { return viewporter_; }
    [[nodiscard]] zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    [[nodiscard]] zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
    [[nodiscard]] wl_pointer* pointer() const { return pointer_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }

    // Where the seat's events go; null drops them.
    void setInput(WaylandInput* input) { input_ = input; }

    // Sends what was asked. False once the connection is lost or broken.
    bool flush();
    // Sends, waits for the compositor to answer everything sent and handles the events.
    bool roundtrip();
    [[nodiscard]] bool broken() const;

signals:
    // The compositor went away, or refused a request; nothing more can be done on it.
    void connectionLost();

private:
    WaylandDisplay() = default;
    void readEvents();
    void addOutput(std::uint32_t name, std::uint32_t version);
    void describe(Output& output);
    void setCapabilities(std::uint32_t capabilities);
    void setKeymap(std::uint32_t format, int fd, std::uint32_t size);
    void dropKeymap();

    friend struct WaylandDisplayListeners;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    QStringList offered_;
    QSocketNotifier* notifier_ = nullptr;
    WaylandInput* input_ = nullptr;
    // The keyboard's keymap: keys are read as the keymap names them (a virtual keyboard's keymap
    // may put Enter on any code).
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;
    // A wheel's notches, reported ahead of its axis event in the same frame.
    std::int32_t pendingDiscrete_ = 0;
    bool lost_ = false;
};
