#include "PickerDesktop.h"

#include "Loupe.h"

#include <algorithm>
#include <cstdint>

namespace {

// The wheel's angleDelta of one notch; a high-resolution wheel or a touchpad sends fractions.
constexpr int WheelStep = 120;

QPoint heldIn(QPoint point, const QRect& area)
{
    if (area.isEmpty())
        return point;
    return {std::clamp(point.x(), area.left(), area.right()),
            std::clamp(point.y(), area.top(), area.bottom())};
}

} // namespace

PickerDesktop::PickerDesktop(std::vector<Monitor> monitors)
    : monitors_(std::move(monitors)), zoom_(Loupe::DefaultZoom)
{
    for (Monitor& monitor : monitors_) {
        // Read a word a pixel; shown at one device pixel per captured pixel. An image already
        // in this form is shared, not copied.
        if (monitor.capture.format() != QImage::Format_RGB32 &&
            monitor.capture.format() != QImage::Format_ARGB32)
            monitor.capture = monitor.capture.convertToFormat(QImage::Format_RGB32);
        if (monitor.capture.devicePixelRatio() != monitor.scale)
            monitor.capture.setDevicePixelRatio(monitor.scale);
    }
}

QRect PickerDesktop::area(int monitor) const
{
    const Monitor& shown = monitors_.at(std::size_t(monitor));
    return {shown.origin, shown.capture.size()};
}

QRect PickerDesktop::shownArea(int monitor) const
{
    const QRect whole = area(monitor);
    return desktopArea_.isNull() ? whole : whole & desktopArea_;
}

int PickerDesktop::monitorShowing(QPoint device) const
{
    for (int i = 0; i < monitorCount(); ++i) {
        if (shownArea(i).contains(device))
            return i;
    }
    return -1;
}

void PickerDesktop::setDesktopArea(const QRect& device)
{
    desktopArea_ = device;
}

bool PickerDesktop::setHotSpot(QPoint device)
{
    if (device == hot_)
        return false;
    hot_ = device;
    return true;
}

QRect PickerDesktop::roamArea() const
{
    if (!desktopArea_.isNull())
        return desktopArea_;
    QRect bounds;
    for (int i = 0; i < monitorCount(); ++i)
        bounds |= area(i);
    return bounds;
}

bool PickerDesktop::nudge(QPoint by)
{
    const QPoint target = hot_ + by;
    QPoint to = target;
    if (monitorShowing(target) < 0) {
        // From a shown pixel the keys stop where that monitor's shown pixels end. From a place
        // no monitor shows, the hot spot moves on over the desktop, until it reaches a monitor.
        const int from = hotMonitor();
        to = heldIn(target, from >= 0 ? shownArea(from) : roamArea());
    }
    return setHotSpot(to);
}

std::optional<QRgb> PickerDesktop::colourAtHotSpot() const
{
    const int at = hotMonitor();
    if (at < 0)
        return std::nullopt;
    const Monitor& monitor = monitors_[std::size_t(at)];
    return monitor.capture.pixel(hot_ - monitor.origin) | 0xFF000000U;
}

bool PickerDesktop::wheel(int angleDelta)
{
    // A turn the other way starts afresh.
    if ((angleDelta > 0 && wheelTurn_ < 0) || (angleDelta < 0 && wheelTurn_ > 0))
        wheelTurn_ = 0;
    // The kept turn is under a notch, so the sum fits a 64-bit number whatever the event says.
    const std::int64_t turn = std::int64_t(wheelTurn_) + angleDelta;
    wheelTurn_ = int(turn % WheelStep);
    const int zoom = Loupe::nextZoom(zoom_, int(turn / WheelStep));
    if (zoom == zoom_)
        return false;
    zoom_ = zoom;
    return true;
}

const QImage& PickerDesktop::composite() const
{
    if (!composite_.isNull())
        return composite_;
    QRect bounds;
    for (int i = 0; i < monitorCount(); ++i)
        bounds |= area(i);
    compositeCorner_ = bounds.topLeft();
    composite_ = QImage(bounds.size(), QImage::Format_ARGB32);
    if (composite_.isNull())
        return composite_;
    composite_.fill(Qt::transparent);
    // Copied a row at a time: every pixel is its own, whatever each monitor's scale.
    for (int i = 0; i < monitorCount(); ++i) {
        const QImage& capture = monitors_[std::size_t(i)].capture;
        const QPoint at = area(i).topLeft() - compositeCorner_;
        for (int y = 0; y < capture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(composite_.scanLine(at.y() + y)) + at.x();
            const auto* source = reinterpret_cast<const QRgb*>(capture.constScanLine(y));
            for (int x = 0; x < capture.width(); ++x)
                line[x] = source[x] | 0xFF000000U;
        }
    }
    return composite_;
}

QImage PickerDesktop::loupePicture(const QString& text) const
{
    const int at = hotMonitor();
    if (at < 0)
        return {};
    const Monitor& monitor = monitors_[std::size_t(at)];
    const QRect shown = shownArea(at);
    const int half = Loupe::span(zoom_, monitor.scale) / 2;
    const QRect around(hot_ - QPoint(half, half), hot_ + QPoint(half, half));
    if (shown.contains(around) || monitorCount() == 1) {
        return Loupe::picture(monitor.capture, hot_ - monitor.origin, zoom_, monitor.scale, text,
                              shown.translated(-monitor.origin));
    }
    // Near an edge: the neighbouring monitors' pixels, and the hatch beyond the desktop.
    const QImage& all = composite();
    return Loupe::picture(all, hot_ - compositeCorner_, zoom_, monitor.scale, text,
                          desktopArea_.isNull() ? QRect()
                                                : desktopArea_.translated(-compositeCorner_));
}

QRect PickerDesktop::loupePlace(QSize size) const
{
    const int at = hotMonitor();
    if (at < 0)
        return {};
    const QRect shown = shownArea(at);
    return Loupe::placement(hot_ - shown.topLeft(), size, shown.size(),
                            monitors_[std::size_t(at)].scale)
        .translated(shown.topLeft());
}
