/*
 * Holds an image, paints it unscaled at the top-left and turns mouse events into signals carrying
 * whole-pixel coordinates. At whole-number display scaling the image is drawn directly. At
 * fractional scaling, deviceImage builds and caches a copy in which each device pixel takes the
 * image pixel beneath it, aligned to the window's device grid. The control's area outside the
 * image is filled with the window colour.
 */
#include "ImageView.h"

#include "ColorConversion.h"

#include <QList>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Floors rather than truncates, so -0.5 gives -1 and stays outside the image.
QPoint wholePixel(const QMouseEvent* event)
{
    const QPointF p = event->position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

} // namespace

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

TColor ImageView::pixel(int x, int y) const
{
    if (!image_.valid(x, y))
        return clBlack;
    return platform::fromQRgb(image_.pixel(x, y));
}

void ImageView::holdImage(const QImage& image)
{
    if (image == image_)
        return;
    image_ = image;
    update();
}

const QImage& ImageView::deviceImage(qreal ratio, QPoint origin)
{
    // The cache is reused only while the image, the scale and the control's position in the window
    // are unchanged; moving the control shifts its alignment to the device grid.
    if (deviceImageKey_ == image_.cacheKey() && deviceImageRatio_ == ratio &&
        deviceImageOrigin_ == origin)
        return deviceImage_;
    // Device pixel d of the window lies at logical d / ratio; the control's first whole device
    // pixel is ceil(origin * ratio).
    const auto first = [ratio](int logical) {
        return static_cast<int>(std::ceil(logical * ratio));
    };
    const int left = first(origin.x());
    const int top = first(origin.y());
    // With ratio 1.5, origin x 3 and a 4-pixel image: left = ceil(4.5) = 5 and end = ceil(10.5) =
    // 11, giving 6 device columns.
    const int width = first(origin.x() + image_.width()) - left;
    const int height = first(origin.y() + image_.height()) - top;
    // Device column 10 maps to floor(10 / 1.5 - 3) = 3, the image's last column; the clamp keeps
    // rounding at the edges inside the image.
    const auto source = [ratio](int device, int logicalOrigin, int extent) {
        const int at = static_cast<int>(std::floor(device / ratio - logicalOrigin));
        return std::clamp(at, 0, extent - 1);
    };
    // Copying whole bytes needs pixels of whole bytes, so formats under 8 bits per pixel are
    // converted first.
    const QImage pixels =
        image_.depth() % 8 == 0 ? image_ : image_.convertToFormat(QImage::Format_RGB32);
    const int bytes = pixels.depth() / 8;
    // Byte offset of each device column's source pixel, computed once and reused for every row.
    QList<int> columns(std::max(0, width));
    for (int x = 0; x < width; ++x)
        columns[x] = source(left + x, origin.x(), pixels.width()) * bytes;
    QImage scaled(width, height, pixels.format());
    for (int y = 0; y < height; ++y) {
        const uchar* from = pixels.constScanLine(source(top + y, origin.y(), pixels.height()));
        uchar* to = scaled.scanLine(y);
        for (int x = 0; x < width; ++x, to += bytes)
            std::copy_n(from + columns[x], bytes, to);
    }
    scaled.setDevicePixelRatio(ratio);
    deviceImage_ = scaled;
    deviceImageKey_ = image_.cacheKey();
    deviceImageRatio_ = ratio;
    deviceImageOrigin_ = origin;
    return deviceImage_;
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // No smoothing: under display scaling every logical pixel shows exactly one image pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect shown(0, 0, image_.width(), image_.height());
    const qreal ratio = devicePixelRatioF();
    if (image_.isNull()) {
        // Nothing to show.
    } else if (ratio == std::floor(ratio)) {
        painter.drawImage(shown, image_);
    } else {
        const QPoint origin = mapTo(window(), QPoint(0, 0));
        const QImage& device = deviceImage(ratio, origin);
        // Offset from the control's origin to its first whole device pixel, where deviceImage's
        // first column belongs; in the example, 5 / 1.5 - 3 is about 0.33.
        const QPointF at(std::ceil(origin.x() * ratio) / ratio - origin.x(),
                         std::ceil(origin.y() * ratio) / ratio - origin.y());
        painter.drawImage(at, device);
    }
    const QRegion rest = QRegion(rect()).subtracted(shown);
    for (const QRect& r : rest)
        painter.fillRect(r, palette().window());
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = wholePixel(event);
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = wholePixel(event);
    emit mouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = wholePixel(event);
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click is still a press.
    emit dblClick();
    mousePressEvent(event);
}
