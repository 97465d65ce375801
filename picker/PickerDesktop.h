#pragma once
// The desktop as a pick sees it, and the rules every picker backend shares: the monitors and
// their captures, the hot spot, what the arrow keys and the wheel do to it, which pixel a pick
// reports, and the loupe's picture and place. Backends capture, show, and turn their input into
// calls on it. Everything is in desktop device pixels: one captured pixel is one unit, at every
// display scale, on every monitor.
//
// A pick reports only a pixel that a monitor shows: one inside a monitor's capture and inside
// the desktop's area (on X11, RandR lets a monitor reach past the X screen, where nothing is
// shown). A hot spot anywhere else picks nothing, and the pick stays open.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class PickerDesktop
{
public:
    struct Monitor
    {
        // The desktop device pixel of the capture's top-left corner.
        QPoint origin;
        // Device pixels per logical pixel, for the loupe's size.
        qreal scale = 1;
        // The monitor's picture in device pixels.
        QImage capture;
    };

    explicit PickerDesktop(std::vector<Monitor> monitors);

    [[nodiscard]] int monitorCount() const { return int(monitors_.size()); }
    [[nodiscard]] const Monitor& monitor(int index) const
    {
        return monitors_.at(std::size_t(index));
    }
    // The desktop device pixels a monitor's capture covers.
    [[nodiscard]] QRect area(int monitor) const;
    // The part of them the monitor really shows: its area, cut to the desktop's.
    [[nodiscard]] QRect shownArea(int monitor) const;
    // The monitor that shows a desktop device pixel; -1 for none.
    [[nodiscard]] int monitorShowing(QPoint device) const;

    // The desktop's extent where the display server knows one (the X screen); beyond it no
    // monitor shows anything. Null (the default): every capture is shown whole, and keys from
    // where no monitor is keep to the monitors' bounding box.
    void setDesktopArea(const QRect& device);
    [[nodiscard]] QRect desktopArea() const { return desktopArea_; }

    [[nodiscard]] QPoint hotSpot() const { return hot_; }
    // Set from a pointer position, taken as it is, on a monitor or not. True when it moved.
    bool setHotSpot(QPoint device);
    // The monitor that shows the hot spot, -1 for none: that monitor shows the loupe.
    [[nodiscard]] int hotMonitor() const { return monitorShowing(hot_); }

    // An arrow key: `by` device pixels (one, or ten with Shift). Onto whichever monitor shows
    // the target; where none does, stopped at the edge of the monitor the hot spot is on. From
    // a place no monitor shows, it moves on over the desktop until it reaches a monitor. True
    // when the hot spot moved.
    bool nudge(QPoint by);

    // The pick: the captured colour at the hot spot when a monitor shows it, else none.
    [[nodiscard]] std::optional<QRgb> colourAtHotSpot() const;

    [[nodiscard]] int zoom() const { return zoom_; }
    // A wheel event of `angleDelta` units, 120 a notch: a fraction is kept until a notch is
    // full, a turn the other way starts afresh. True when the zoom changed.
    bool wheel(int angleDelta);

    // The loupe's picture at the hot spot, with `text` in its strip (its device-pixel ratio is
    // the hot monitor's scale): neighbouring monitors' pixels near an edge, the hatch where no
    // monitor shows anything. Null where no monitor shows the hot spot.
    [[nodiscard]] QImage loupePicture(const QString& text) const;
    // Where a loupe picture of `size` goes, in desktop device pixels: whole on the shown part of
    // the hot monitor. Null where no monitor shows the hot spot.
    [[nodiscard]] QRect loupePlace(QSize size) const;

private:
    // The area keys move over from a place no monitor shows.
    [[nodiscard]] QRect roamArea() const;
    // All captures in one picture, transparent where no monitor is; made on first use.
    const QImage& composite() const;

    std::vector<Monitor> monitors_;
    QRect desktopArea_;
    QPoint hot_;
    int zoom_;
    // The wheel's turn not yet spent on a zoom step, always less than a notch either way.
    int wheelTurn_ = 0;
    mutable QImage composite_;
    mutable QPoint compositeCorner_;
};
