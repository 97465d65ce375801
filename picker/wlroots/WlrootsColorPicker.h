#pragma once
// The picker for wlroots compositors (sway, Wayfire, river, labwc...): every output is copied
// once (wlr-screencopy) and covered by a layer surface of ours on the overlay layer that shows
// that copy itself, one captured pixel on one device pixel, with the loupe as a subsurface
// beside the hot spot. The rules of the pick (hot spot, arrows, wheel, what is picked, the
// loupe's picture) are PickerDesktop's; this class turns the seat's input into calls on it.
//
// The overlays go up first, transparent and with no cursor, and the outputs are copied then:
// a compositor that draws the pointer into its pictures (sway's headless outputs, some virtual
// machines) draws none. A copy that fails, or comes in a pixel format not read here, hands the
// pick to the desktop portal and says why on standard error: never a colour from a picture that
// could not be read.
#include "ScreenColorPicker.h"

#include "WaylandDisplay.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class PickerDesktop;
class QWidget;
class ShmBuffer;
struct wl_surface;

class WlrootsColorPicker : public ScreenPicking::ScreenColorPicker, private WaylandInput
{
    Q_OBJECT

public:
    // `display` is the connection the route was chosen on; without one (null), `why` says why
    // there is none, and every pick goes to the portal.
    WlrootsColorPicker(std::unique_ptr<WaylandDisplay> display, QString why,
                       QObject* parent = nullptr);
    ~WlrootsColorPicker() override;

    void start() override;

    // The time the compositor has to show the overlays and copy the outputs.
    static constexpr int StartTimeoutMs = 10'000;

signals:
    // The compositor has shown every output's frozen picture.
    void shown();

private:
    struct Overlay;
    friend struct WlrootsListeners;
    enum class State { Idle, Showing, Capturing, Picking };

    void configured(Overlay& overlay, std::uint32_t serial, std::uint32_t width,
                    std::uint32_t height);
    void framePresented(Overlay& overlay);
    void captureAll();
    void captureBuffer(Overlay& overlay, std::uint32_t format, std::uint32_t width,
                       std::uint32_t height, std::uint32_t stride);
    void captureCopy(Overlay& overlay);
    void captureReady(Overlay& overlay);
    void captureFailed(const QString& why);
    void showPictures();
    void pictureShown(Overlay& overlay);
    void setCursor();
    void updateLoupe();
    void updateMark(Overlay* on);
    void pick();
    void nudge(int dx, int dy);
    // Tells a screen reader the colour at the hot spot, through the window the pick came from.
    void announceColour();
    void finish();
    void fallBack(const QString& why);
    [[nodiscard]] Overlay* overlayOf(wl_surface* surface) const;

    // WaylandInput
    void pointerEntered(wl_surface* surface, std::uint32_t serial, std::int32_t x,
                        std::int32_t y) override;
    void pointerMoved(std::int32_t x, std::int32_t y) override;
    void buttonChanged(std::uint32_t button, bool pressed) override;
    void wheelTurned(std::int32_t axisValue, std::int32_t discrete) override;
    void keyChanged(std::uint32_t keysym, bool pressed, bool shift) override;
    void keyRepeatInfo(std::int32_t rate, std::int32_t delay) override;

    std::unique_ptr<WaylandDisplay> display_;
    QString why_;
    State state_ = State::Idle;
    std::vector<std::unique_ptr<Overlay>> overlays_;
    std::unique_ptr<PickerDesktop> desktop_;
    // The overlay the pointer is on, and the one showing the loupe.
    Overlay* pointerOn_ = nullptr;
    Overlay* loupeOn_ = nullptr;
    std::uint32_t enterSerial_ = 0;
    // The pointer's last position on `pointerOn_`, in wl_fixed surface coordinates.
    std::int32_t pointerX_ = 0;
    std::int32_t pointerY_ = 0;
    bool entered_ = false;
    // Our crosshair, drawn for an output scale.
    wl_surface* cursorSurface_ = nullptr;
    std::unique_ptr<ShmBuffer> cursorBuffer_;
    int cursorScale_ = 0;
    // A transparent pixel, stretched over each output while it is copied.
    std::unique_ptr<ShmBuffer> clear_;
    bool leftPressed_ = false;
    // The hot spot was last moved by the keys, not by the pointer.
    bool keysMoved_ = false;
    bool repeatShift_ = false;
    std::uint32_t repeatKey_ = 0;
    int repeatRateHz_ = 25;
    int repeatDelayMs_ = 600;
    QTimer repeat_;
    QTimer startTimer_;
    // The overlays are not Qt windows: what a screen reader hears during the pick is said
    // through the window that was active when it started (none for --pick). The colour is told
    // once the overlays are up and a short while after the last arrow key.
    QPointer<QWidget> announceWithin_;
    QTimer announce_;
    std::unique_ptr<ScreenPicking::ScreenColorPicker> fallback_;
    bool busy_ = false;
};
