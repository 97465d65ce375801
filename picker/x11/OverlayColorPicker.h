#pragma once
// The picker for X11: every screen is captured the moment a pick starts and covered by a
// ScreenPickerOverlay showing that capture, so the user picks from what they saw, the program's
// own windows included. A screen that cannot be captured hands the pick to the desktop portal.
#include "ScreenColorPicker.h"

#include <QImage>
#include <QPointer>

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

    // The screen as it is now, through the platform's own capture.
    [[nodiscard]] static QImage captureScreen(QScreen* screen);

signals:
    // Every overlay of the pick has been painted in full once.
    void shown();

private:
    void finish();
    void startFallback();

    Capture capture_;
    std::vector<ScreenPickerOverlay*> overlays_;
    int unpainted_ = 0;
    std::unique_ptr<ScreenPicking::ScreenColorPicker> fallback_;
    bool busy_ = false;
};
