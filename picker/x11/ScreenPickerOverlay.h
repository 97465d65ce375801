#pragma once
// One screen frozen as it was captured, covering that screen, with the loupe following the
// pointer. Everything it works with is in the capture's device pixels, so a pick is the captured
// pixel under the hot spot at any display scale.
//
// Left click, Enter or Space picks; Esc or a right click cancels; the arrow keys move the
// pointer by one device pixel (ten with Shift), on to the neighbouring screen at an edge; the
// wheel zooms the loupe. Keys never reach another window while it is shown.
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ScreenPickerOverlay : public QWidget
{
    Q_OBJECT

public:
    // `capture` is the screen in device pixels; the overlay is placed on `screen`.
    ScreenPickerOverlay(QScreen* screen, const QImage& capture);

    // The device pixel under the hot spot, and the loupe's zoom.
    [[nodiscard]] QPoint hotSpot() const { return hot_; }
    [[nodiscard]] int zoom() const { return zoom_; }
    // The loupe's place, in device pixels of the capture; null while the loupe is hidden.
    [[nodiscard]] QRect loupeRect() const { return loupeShown_ ? loupeRect_ : QRect(); }
    // The loupe's picture as it was last drawn.
    [[nodiscard]] const QImage& loupePicture() const { return loupe_; }
    // The screen's top-left corner on the desktop, and its size, in device pixels.
    [[nodiscard]] QRect deviceArea() const { return {origin_, capture_.size()}; }

    // The device pixel of a point of the overlay, in logical coordinates.
    [[nodiscard]] QPoint devicePixelAt(QPointF local) const;

    // The device pixel under the pointer of a mouse event.
    [[nodiscard]] QPoint devicePixelOf(const QMouseEvent* event) const;

    // Moves the hot spot to a device pixel (held inside the capture) and the loupe with it.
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
    // The pointer's position relative to this overlay on the X server, in device pixels;
    // empty elsewhere, or when the server does not answer.
    [[nodiscard]] std::optional<QPoint> nativePointer() const;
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
