#pragma once
// The picker for X11: every screen is captured the moment a pick starts and covered by a
// ScreenPickerOverlay showing that capture, so the user picks from what they saw, the program's
// own windows included. One loupe is shown, on the screen the pointer is on; the arrow keys
// carry the hot spot on across screens. Keyboard and pointer are grabbed as the overlays open;
// when another program holds either, the pick fails after a few tries. A screen that cannot be
// captured hands the pick to the desktop portal.
#include "PickerDesktop.h"
#include "ScreenColorPicker.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QScreen;
class ScreenPickerOverlay;

class OverlayColorPicker : public ScreenPicking::ScreenColorPicker
{
    Q_OBJECT

public:
    // A screen's picture in device pixels; a null image when it cannot be had.
    using Capture = std::function<QImage(QScreen*)>;

    explicit OverlayColorPicker(QObject* parent = nullptr, Capture capture = {});
    ~OverlayColorPicker() override;

    void start() override;

    // The overlays of the pick under way, one per screen.
    [[nodiscard]] const std::vector<ScreenPickerOverlay*>& overlays() const { return overlays_; }
    // The overlay the pointer is on, which shows the loupe and takes the keys.
    [[nodiscard]] ScreenPickerOverlay* active() const { return active_; }

    // Whether the X server says it has the XWAYLAND extension, which XWayland 23.1 and later
    // have; false without an X server.
    [[nodiscard]] static bool serverHasXwaylandExtension();

    // The screen as it is now, through the platform's own capture.
    [[nodiscard]] static QImage captureScreen(QScreen* screen);

    // How long the grabs are tried, once refused, before the pick gives up.
    void setGrabTimeout(int ms) { grabTimeoutMs_ = ms; }

signals:
    // Every overlay of the pick has been painted in full once.
    void shown();

private:
    void finish();
    void startFallback();
    void activate(ScreenPickerOverlay* overlay);
    // After an overlay changed the shared desktop: every overlay redraws, and the one that
    // shows the hot spot takes the keys.
    void desktopChanged();
    void stackOverlays();
    void tryGrab();

    Capture capture_;
    // The rules of the pick, shared by its overlays.
    std::shared_ptr<PickerDesktop> desktop_;
    std::vector<ScreenPickerOverlay*> overlays_;
    ScreenPickerOverlay* active_ = nullptr;
    int unpainted_ = 0;
    std::unique_ptr<ScreenPicking::ScreenColorPicker> fallback_;
    bool busy_ = false;
    bool grabbed_ = false;
    QTimer grabRetry_;
    int grabTimeoutMs_ = 1000;
    // Since the first refused grab of this pick.
    QElapsedTimer grabRefused_;
};
