#pragma once
// One screen frozen as it was captured, covering that screen, with the loupe shown where the
// hot spot is. The rules of the pick (the hot spot, keys, zoom, what a pick reports, the
// loupe) are the shared PickerDesktop's; this window paints its monitor's part of it and turns
// X input into calls on it. Everything it works with is in the capture's device pixels, so a
// pick is the captured pixel under the hot spot at any display scale.
//
// Left click, Enter or Space picks; Esc or a right click cancels; the arrow keys move the
// pointer by one device pixel (ten with Shift), on to the neighbouring screen at an edge; the
// wheel zooms the loupe. Keys never reach another window while it is shown.
#include "PickerDesktop.h"
#include "x11/PointerMatch.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ScreenPickerOverlay : public QWidget
{
    Q_OBJECT

public:
    // `capture` is the screen in device pixels; the overlay is placed on `screen`, alone on a
    // desktop of its own.
    ScreenPickerOverlay(QScreen* screen, const QImage& capture);
    // The overlay of `monitor` of a desktop shared with the pick's other overlays, and their
    // pointer matching: a warp one overlay makes may be reported to another.
    ScreenPickerOverlay(QScreen* screen, std::shared_ptr<PickerDesktop> desktop, int monitor,
                        std::shared_ptr<PointerMatch> pointer);
    ~ScreenPickerOverlay() override;

    // The device pixel under the hot spot, relative to this screen, and the loupe's zoom.
    [[nodiscard]] QPoint hotSpot() const { return desktop_->hotSpot() - origin_; }
    // The colour a pick reports: the captured pixel under the hot spot when a monitor shows
    // it, else none. Every way of ending a pick asks this.
    [[nodiscard]] std::optional<QRgb> colourAtHotSpot() const
    {
        return desktop_->colourAtHotSpot();
    }
    [[nodiscard]] int zoom() const { return desktop_->zoom(); }
    // The loupe's place, in device pixels of the capture; null where this screen does not
    // show the hot spot.
    [[nodiscard]] QRect loupeRect() const { return loupeRect_; }
    // The loupe's picture as it was last drawn.
    [[nodiscard]] const QImage& loupePicture() const { return loupe_; }
    // The screen's top-left corner on the desktop, and its size, in device pixels.
    [[nodiscard]] QRect deviceArea() const { return desktop_->area(monitor_); }
    // What its window covers, in desktop device pixels: the screen, and at a scale that does
    // not divide the screen's size, one device pixel more to the right and below.
    [[nodiscard]] QRect windowArea() const;
    // The part of it that is on the X screen, which the monitor really shows, on the desktop.
    [[nodiscard]] QRect shownArea() const { return desktop_->shownArea(monitor_); }
    // The X screen in desktop device pixels; read from the X server, or the capture's own area
    // where there is none.
    void setScreenArea(const QRect& desktopDevice);

    // The pointer's desktop device pixel on `screen` from Qt's logical position of it, until
    // the X server's own is read.
    [[nodiscard]] static QPoint logicalPointerAt(QScreen* screen);

    // The device pixel of a point of the overlay, in logical coordinates.
    [[nodiscard]] QPoint devicePixelAt(QPointF local) const;

    // The device pixel under the pointer of a mouse event: the X server's own position of it
    // where it was seen on its way in, as Qt's logical position may be rounded.
    [[nodiscard]] QPoint devicePixelOf(const QMouseEvent* event);

    // Moves the hot spot to a device pixel of this screen and the loupe with it. The pointer's
    // position is taken as it is, on a monitor or not; the arrow keys keep to shown pixels
    // themselves.
    void setHotSpot(QPoint device);
    // The pointer goes to the hot spot, in device pixels, which logical positions cannot
    // express at a fractional scale.
    void warpPointerToHotSpot();

    // Tells a screen reader the colour at the hot spot after a short wait, as after a key.
    void announceColourSoon() { announceTimer_.start(); }
    // A colour is still to be told: the keys stopped less than a moment ago.
    [[nodiscard]] bool announcePending() const { return announceTimer_.isActive(); }
    // Redraws the loupe after the shared desktop changed.
    void refresh() { updateLoupe(); }
    // Called after this overlay changed the shared desktop (hot spot, zoom); by default it
    // redraws itself. The picker redraws all its overlays.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // Where keys go: by default this overlay, else the picker's choice among its overlays.
    void setKeyHandler(std::function<void(QKeyEvent*)> handler)
    {
        keyHandler_ = std::move(handler);
    }

    // What a key does on this overlay.
    void handleKey(QKeyEvent* event);

    // Takes the keyboard and the pointer, or says (false) that another program holds either.
    [[nodiscard]] bool grabInput();
    void releaseInput();

signals:
    void picked(QRgb colour);
    void cancelled();
    // The pointer moved over this overlay.
    void pointerMoved();
    // After each paint, with the part that was painted: the loupe's moves repaint only where
    // it was and where it is.
    void painted(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class NativePointer;
    friend class NativePointer;
    // The pointer's position relative to this screen, in device pixels, and the X screen's
    // area, as the X server has them when the pick starts (one round trip).
    void readPointerAndScreen();
    // A pointer position from a mouse event; false when it is where this overlay's own warp
    // put the pointer, which the hot spot has already gone past or is at.
    bool followPointer(const QMouseEvent* event);
    [[nodiscard]] PointerMatch::Delivered matchPointer(const QMouseEvent* event, bool motion);
    void nudge(QPoint by);
    void changed();
    void pick();
    void updateLoupe();
    void announceColour();
    // The logical rectangle that covers a rectangle of device pixels.
    [[nodiscard]] QRect logicalCover(const QRect& device) const;

    std::shared_ptr<PickerDesktop> desktop_;
    int monitor_ = 0;
    // The monitor's capture, as it is shown, and its top-left corner on the desktop.
    QImage capture_;
    QPoint origin_;
    qreal scale_ = 1;
    // The X server's own positions of the pointer events, read before Qt delivers them
    // (nativePointer_), and the warps whose reports may still come.
    std::shared_ptr<PointerMatch> pointer_;
    std::unique_ptr<NativePointer> nativePointer_;
    QImage loupe_;
    QRect loupeRect_;
    bool leftPressed_ = false;
    bool pointerGrabbed_ = false;
    std::function<void(QKeyEvent*)> keyHandler_;
    std::function<void()> changed_;
    // The colour under the hot spot is told a short while after the last arrow key.
    QTimer announceTimer_;
};
