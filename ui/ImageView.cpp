#include "ImageView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QPoint wholePixel(const QMouseEvent *event)
{
    const QPointF p = event->position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

} // namespace

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

TColor ImageView::pixel(int x, int y) const
{
    if (!image_.valid(x, y))
        return clBlack;
    const QRgb rgb = image_.pixel(x, y);
    return RGBColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                    static_cast<std::uint8_t>(qBlue(rgb)));
}

void ImageView::holdImage(const QImage &image)
{
    if (image == image_)
        return;
    image_ = image;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // No smoothing: under display scaling every logical pixel shows exactly one image pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect shown(0, 0, image_.width(), image_.height());
    if (!image_.isNull())
        painter.drawImage(shown, image_);
    const QRegion rest = QRegion(rect()).subtracted(shown);
    for (const QRect &r : rest)
        painter.fillRect(r, palette().window());
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = wholePixel(event);
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = wholePixel(event);
    emit mouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = wholePixel(event);
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click is still a press.
    emit dblClick();
    mousePressEvent(event);
}
