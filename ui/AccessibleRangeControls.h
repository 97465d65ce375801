#pragma once
// Range controls for assistive technology: a channel bar as a slider holding its channel's
// value, and a channel's scroll bar as Qt presents one.
class QAccessibleInterface;
class QScrollBar;
class QWidget;

namespace Accessibility {

// `bar` paints the channel that `channel` holds, from 0 to 255.
[[nodiscard]] QAccessibleInterface* channelBarInterface(QWidget* bar, QScrollBar* channel);
[[nodiscard]] QAccessibleInterface* scrollBarInterface(QScrollBar* bar);

} // namespace Accessibility
