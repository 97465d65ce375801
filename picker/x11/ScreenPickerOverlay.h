#pragma once
// One screen frozen as it was captured, covering that screen, with the loupe following the
// pointer. Everything it works with is in the capture's device pixels, so a pick is the captured
// pixel under the hot spot at any display scale.
//
// A pick reports only a pixel that a monitor shows: one inside this screen's capture and inside
// the X screen (RandR lets a monitor reach past the X screen's edge, where nothing is shown). A
// hot spot anywhere else (the pointer on no monitor) picks nothing, and the pick stays open.
//
// Left click, Enter or Space picks; Esc or a right click cancels; the arrow keys move the
// pointer by one device pixel (ten with Shift), on to the neighbouring screen at an edge; the
// wheel zooms the loupe. Keys never reach another window while it is shown.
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
    // `capture` is the screen in device pixels; the overlay is placed on `screen`.
    ScreenPickerOverlay(QScreen* screen, const QImage& capture);
    ~ScreenPickerOverlay() override;

    // The device pixel under the hot spot, and the loupe's zoom.
    [[nodiscard]] QPoint hotSpot() const { return hot_; }
    // The colour a pick here reports: the captured pixel under the hot spot when a monitor
    // shows it, else none. Every way of ending a pick asks this.
    [[nodiscard]] std::optional<QRgb> colourAtHotSpot() const;
    [[nodiscard]] int zoom() const { return zoom_; }
    // The loupe's place, in device pixels of the capture; null while the loupe is hidden.
    [[nodiscard]] QRect loupeRect() const { return loupeShown_ ? loupeRect_ : QRect(); }
    // The loupe's picture as it was last drawn.
    [[nodiscard]] const QImage& loupePicture() const { return loupe_; }
    // The screen's top-left corner on the desktop, and its size, in device pixels.
    [[nodiscard]] QRect deviceArea() const { return {origin_, capture_.size()}; }
    // What its window covers, in desktop device pixels: the screen, and at a scale that does
    // not divide the screen's size, one device pixel more to the right and below.
    [[nodiscard]] QRect windowArea() const;
    // The part of it that is on the X screen, which the monitor really shows, on the desktop.
    [[nodiscard]] QRect shownArea() const { return shown_.translated(origin_); }
    // The X screen in desktop device pixels; read from the X server, or the capture's own area
    // where there is none.
    void setScreenArea(const QRect& desktopDevice);

    // The device pixel of a point of the overlay, in logical coordinates.
    [[nodiscard]] QPoint devicePixelAt(QPointF local) const;

    // The device pixel under the pointer of a mouse event: the X server's own position of it
    // where it was seen on its way in, as Qt's logical position may be rounded.
    [[nodiscard]] QPoint devicePixelOf(const QMouseEvent* event);

    // Moves the hot spot to a device pixel and the loupe with it. The pointer's position is
    // taken as it is, on a monitor or not; the arrow keys keep to shown pixels themselves.
    void setHotSpot(QPoint device);
    // The same, and the pointer follows.
    void moveHotSpotAndPointer(QPoint device);

    // Tells a screen reader the colour at the hot spot after a short wait, as after a key.
    void announceColourSoon() { announceTimer_.start(); }
    // The loupe is drawn on one screen only, the one the pointer is on.
    void setLoupeShown(bool shown);
    // The whole desktop, for the loupe near this screen's edge, so that it shows the
    // neighbouring screen there: a picture (transparent where no screen is) and the desktop
    // device pixel at its top-left. Asked for only when the loupe reaches past this screen.
    using Desktop = std::function<std::pair<QImage, QPoint>()>;
    void setDesktop(Desktop desktop);

    // Where keys go: by default this overlay, else the picker's choice among its overlays.
    void setKeyHandler(std::function<void(QKeyEvent*)> handler)
    {
        keyHandler_ = std::move(handler);
    }
    // Asked when an arrow key would leave the screen, with the desktop device pixel it goes
    // to; true when another screen took the hot spot.
    void setCrossing(std::function<bool(QPoint)> crossing) { crossing_ = std::move(crossing); }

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
    // A pointer event for this window, at a device position, on its way in.
    void seen(std::uint32_t time, QPoint device);
    // Whether an event's logical position can stand for a device position.
    [[nodiscard]] bool couldBe(QPoint device, QPointF logical) const;
    void setZoom(int zoom);
    void nudge(QPoint by);
    void pick();
    void updateLoupe();
    void announceColour();
    // The logical rectangle that covers a rectangle of device pixels.
    [[nodiscard]] QRect logicalCover(const QRect& device) const;

    QImage capture_;
    Desktop desktop_;
    QPoint origin_;
    // The X screen (null while unknown), and the part of the capture on it, in this screen's
    // device pixels.
    QRect screenArea_;
    QRect shown_;
    // Where warps of the pointer went that the X server has not reported back yet.
    std::vector<QPoint> warps_;
    // The device positions of this window's pointer events, read from the X server's events
    // before Qt delivers them.
    std::unique_ptr<NativePointer> nativePointer_;
    struct Seen
    {
        std::uint32_t time;
        QPoint device;
    };
    std::deque<Seen> seen_;
    // The wheel's turn not yet spent on a zoom step (angleDelta units, 120 a step).
    int wheelTurn_ = 0;
    qreal scale_ = 1;
    QPoint hot_;
    int zoom_;
    QImage loupe_;
    QRect loupeRect_;
    bool loupeShown_ = true;
    bool leftPressed_ = false;
    bool pointerGrabbed_ = false;
    std::function<void(QKeyEvent*)> keyHandler_;
    std::function<bool(QPoint)> crossing_;
    // The colour under the hot spot is told a short while after the last arrow key.
    QTimer announceTimer_;
};
