#pragma once
// Which desktop device pixel each pointer event that Qt delivers to an overlay stands for, and
// whether it is only the X server's report of one of the picker's own pointer warps.
//
// Qt hands on a pointer position in logical pixels, which at a fractional scale cannot name
// every device pixel, so the X server's own events are read on their way in (`seen`) and
// matched to Qt's by the window, the time, and a device position that Qt's logical one can
// stand for. Only an event never seen falls back to its logical position. Qt passes on no
// motion to where the pointer already was: such a repeat (the X server sends one beside a
// warp's report at times, within the same millisecond) is passed over, not taken for the one
// Qt delivers.
//
// Each warp of the pointer comes back from the X server as a pointer move, often after further
// arrow keys have moved the hot spot on: those reports are not moves of the user's. A report is
// recognised by its exact device pixel (Qt's logical position only for an event never seen),
// and is never an event made before the warp was sent: an event carries the number of the last
// request the server had read when it was sent. The reports come in the order of the warps, so
// a report answers its warp and every one before it; a move of the user's ends them all, since
// the pointer is then the user's (a report still on its way only moves the hot spot to where
// the keys had put the pointer, which is where it is). Every overlay of a pick shares one, as a
// warp one overlay makes may be reported to another.
#include <QPoint>
#include <QPointF>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

class PointerMatch
{
public:
    // A pointer event of the X server: the window it is for, its time and sequence number,
    // and the desktop device pixel of the pointer.
    struct Event
    {
        std::uint32_t window = 0;
        std::uint32_t time = 0;
        std::uint32_t sequence = 0;
        QPoint device;
        // A motion, not a button's press or release.
        bool motion = true;
    };

    // An XInput 2 pointer event (motion, button press or release) or a core one as xcb hands
    // it on; none for any other event. XInput 2's positions are 16.16 fixed point, taken to
    // the device pixel they fall in (rounded down).
    [[nodiscard]] static std::optional<Event> decode(const void* xcbEvent,
                                                     std::uint8_t xinputOpcode);

    // An X event, before Qt delivers it.
    void seen(const Event& event);
    // A warp of the pointer to a desktop device pixel, sent as request `sequence`.
    void warped(std::uint32_t sequence, QPoint device);

    struct Delivered
    {
        // The desktop device pixel of the event.
        QPoint device;
        // It only reports one of the picker's own warps.
        bool echo = false;
    };
    // A pointer event as Qt delivers it to `window`, at `logical` in the window's coordinates;
    // the window's top-left is `origin` in desktop device pixels, at `scale`. A motion may be a
    // warp's report; a press or release never is.
    [[nodiscard]] Delivered delivered(std::uint32_t window, std::uint32_t time, QPointF logical,
                                      QPoint origin, qreal scale, bool motion = true);

    // The warps whose reports may still come.
    [[nodiscard]] std::size_t pendingWarps() const { return warps_.size(); }

    // At most this many events seen but not delivered, and warps awaiting their reports.
    static constexpr std::size_t MaxSeen = 256;
    static constexpr std::size_t MaxWarps = 256;

private:
    struct Warp
    {
        std::uint32_t sequence;
        QPoint device;
    };

    std::deque<Event> seen_;
    std::deque<Warp> warps_;
    // Where the last event Qt delivered put the pointer, as Qt compares it; none when unknown.
    std::optional<QPoint> lastDelivered_;
};
