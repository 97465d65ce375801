#pragma once
// One screen frozen as it was captured, covering that screen, with the loupe following the
// pointer. Everything it works with is in the capture's device pixels, so a pick is the captured
// pixel under the hot spot at any display scale.
//
// Left click, Enter or Space picks; Esc or a right click cancels; the arrow keys move the
// pointer by one device pixel (ten with Shift); the wheel zooms the loupe. Keys never reach
// another window while it is shown.
#include <QImage>
#include <QWidget>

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
    // The loupe's place, in device pixels of the capture.
    [[nodiscard]] QRect loupeRect() const { return loupeRect_; }

    // The device pixel of a point of the overlay, in logical coordinates.
    [[nodiscard]] QPoint devicePixelAt(QPointF local) const;

    // The device pixel under the pointer of a mouse event.
    [[nodiscard]] QPoint devicePixelOf(const QMouseEvent* event) const;

    // Moves the hot spot to a device pixel (held inside the capture) and the loupe with it.
    void setHotSpot(QPoint device);

signals:
    void picked(QRgb colour);
    void cancelled();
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The pointer's position on the X server, in device pixels; empty elsewhere.
    [[nodiscard]] static std::optional<QPoint> nativePointer();
    void setZoom(int zoom);
    void nudge(QPoint by);
    void pick();
    void updateLoupe();
    // The logical rectangle that covers a rectangle of device pixels.
    [[nodiscard]] QRect logicalCover(const QRect& device) const;
    void takeKeyboard();

    QImage capture_;
    qreal scale_ = 1;
    QPoint hot_;
    int zoom_;
    QImage loupe_;
    QRect loupeRect_;
    bool leftPressed_ = false;
};
