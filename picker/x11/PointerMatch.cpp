#include "PointerMatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xcb/xcb.h>

namespace {

// An XInput 2 pointer event (motion, button) as xcb hands it on: the protocol's fields, with
// xcb's full sequence number put in after the first 32 bytes.
struct XiPointerEvent
{
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceId;
    std::uint32_t time;
    std::uint32_t detail;
    std::uint32_t root;
    std::uint32_t event;
    std::uint32_t child;
    std::uint32_t fullSequence;
    std::int32_t rootX; // 16.16 fixed point, device pixels
    std::int32_t rootY;
    std::int32_t eventX;
    std::int32_t eventY;
};
static_assert(offsetof(XiPointerEvent, rootX) == 36);
constexpr std::uint16_t XiButtonPress = 4;
constexpr std::uint16_t XiButtonRelease = 5;
constexpr std::uint16_t XiMotion = 6;
// The bytes of an XInput 2 pointer event past its first 32, up to and including eventY.
constexpr std::uint32_t XiPointerTail = offsetof(XiPointerEvent, eventY) + 4 - 36;

// The device pixel a 16.16 position falls in: 7.5 is in pixel 7, -0.5 in pixel -1.
int pixelOf(std::int32_t fixed1616)
{
    return fixed1616 >> 16;
}

// Whether `later` was made after `earlier`, the 32-bit numbers wrapping round.
bool after(std::uint32_t later, std::uint32_t earlier)
{
    return std::int32_t(later - earlier) > 0;
}

} // namespace

std::optional<PointerMatch::Event> PointerMatch::decode(const void* xcbEvent,
                                                        std::uint8_t xinputOpcode)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(xcbEvent);
    switch (generic->response_type & 0x7F) {
    case XCB_GE_GENERIC: {
        XiPointerEvent xi{};
        // The fixed part first: the event's length says whether the rest is there.
        std::memcpy(&xi, xcbEvent, 36);
        if (!xinputOpcode || xi.extension != xinputOpcode ||
            std::uint64_t(xi.length) * 4 < XiPointerTail ||
            (xi.eventType != XiMotion && xi.eventType != XiButtonPress &&
             xi.eventType != XiButtonRelease))
            return std::nullopt;
        std::memcpy(&xi, xcbEvent, sizeof xi);
        return Event{xi.event, xi.time, xi.fullSequence,
                     QPoint(pixelOf(xi.rootX), pixelOf(xi.rootY)), xi.eventType == XiMotion};
    }
    case XCB_MOTION_NOTIFY:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        // The three share their layout.
        const auto* core = static_cast<const xcb_motion_notify_event_t*>(xcbEvent);
        return Event{core->event, core->time, generic->full_sequence,
                     QPoint(core->root_x, core->root_y),
                     (generic->response_type & 0x7F) == XCB_MOTION_NOTIFY};
    }
    default:
        return std::nullopt;
    }
}

void PointerMatch::seen(const Event& event)
{
    if (seen_.size() >= MaxSeen)
        seen_.pop_front();
    seen_.push_back(event);
}

void PointerMatch::warped(std::uint32_t sequence, QPoint device)
{
    // A long burst of keys: the oldest are dropped rather than kept for ever.
    if (warps_.size() >= MaxWarps)
        warps_.pop_front();
    warps_.push_back({sequence, device});
}

PointerMatch::Delivered PointerMatch::delivered(std::uint32_t window, std::uint32_t time,
                                                QPointF logical, QPoint origin, qreal scale,
                                                bool motion)
{
    // Qt hands on the device position divided by the scale, as it is or rounded to a whole
    // logical pixel.
    const auto couldBe = [&](QPoint device) {
        const QPoint local = device - origin;
        return std::abs(local.x() / scale - logical.x()) <= 0.5 + 1e-9 &&
               std::abs(local.y() / scale - logical.y()) <= 0.5 + 1e-9;
    };
    // Qt delivers the events in the order the X server sent them: the first one seen for the
    // window with the event's time and a device position that Qt's logical one can stand for
    // is the event's own. Those before it were never delivered, and neither was a motion to
    // where the pointer already was: at a fractional scale or 2, its logical position may
    // stand for the next pixel too.
    const auto candidate = [&](const Event& event) {
        return event.window == window && event.time == time && couldBe(event.device);
    };
    auto own = std::find_if(seen_.begin(), seen_.end(), [&](const Event& event) {
        return candidate(event) && !(event.motion && event.device == lastDelivered_);
    });
    if (own == seen_.end())
        own = std::find_if(seen_.begin(), seen_.end(), candidate);
    if (own == seen_.end()) {
        lastDelivered_.reset();
        // Never seen (no X input, or an event Qt made up): its logical position is all there
        // is, and a warp it can stand for is taken as reported.
        const QPoint device = origin + QPoint(int(std::floor(logical.x() * scale + 0.5)),
                                              int(std::floor(logical.y() * scale + 0.5)));
        if (!motion) {
            warps_.clear();
            return {device, false};
        }
        const auto warp = std::find_if(warps_.begin(), warps_.end(), [&](const Warp& pending) {
            return couldBe(pending.device);
        });
        if (warp == warps_.end()) {
            warps_.clear();
            return {device, false};
        }
        const QPoint reported = warp->device;
        warps_.erase(warps_.begin(), warp + 1);
        return {reported, true};
    }
    const Event event = *own;
    seen_.erase(seen_.begin(), own + 1);
    lastDelivered_ = event.device;
    // Its exact pixel is known: only a warp to that very pixel, sent no later than the event
    // was made, can be what it reports.
    const auto warp = std::find_if(warps_.begin(), warps_.end(), [&](const Warp& pending) {
        return motion && pending.device == event.device && !after(pending.sequence, event.sequence);
    });
    if (warp == warps_.end()) {
        // The user's own move or click: the pointer is theirs, and a report still to come is
        // taken as a move to where the keys had put the pointer, which it is.
        warps_.clear();
        return {event.device, false};
    }
    warps_.erase(warps_.begin(), warp + 1);
    return {event.device, true};
}
