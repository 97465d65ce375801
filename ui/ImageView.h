#pragma once
// A control that shows a held image unscaled at its top-left corner and reports the mouse in
// whole logical pixels (the floor of the position, so a pick reads the pixel under the pointer
// at any display scale). The base of the paint boxes and the spectrum images of the main window.
#include "TColor.h"

#include <QImage>
#include <QWidget>

class ImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent = nullptr);

    // The colour shown at (x, y), read from the held image; black outside it or without one.
    [[nodiscard]] TColor pixel(int x, int y) const;

    // Drag mark of the pointer picking: 1 while a drag that began here lasts, else 0.
    int Tag = 0;

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // `buttons` are the buttons held during the move; none when the pointer only passes over.
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void dblClick();

protected:
    [[nodiscard]] const QImage& heldImage() const { return image_; }
    // Stores the image and repaints only when it differs from the one shown.
    void holdImage(const QImage& image);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // At a fractional display scale the image is laid out on the device pixels so that each
    // device pixel shows the image pixel that a pointer on it picks (the floor of its logical
    // position); plain nearest-pixel scaling is off by one at some pixels.
    [[nodiscard]] const QImage& deviceImage(qreal ratio, QPoint origin);

    QImage image_;
    QImage deviceImage_;
    qint64 deviceImageKey_ = 0;
    qreal deviceImageRatio_ = 0;
    QPoint deviceImageOrigin_;
};
