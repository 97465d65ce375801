#pragma once
// Keeps a window that belongs to another one out of taskbars, pagers and Alt+Tab lists.
// On X11 that is the window's _NET_WM_STATE (skip taskbar, skip pager), written while the
// window is unmapped: the window manager drops the state when a window is withdrawn, and Qt
// keeps what it finds there when it maps the window. Wayland has no such hint: there a window
// with a parent (its transient parent) is the parent's, and nothing is written.
//
// Returns whether the hint was written. When it is not (no X11, the window already shown, or the
// X server refusing a request, say for a window it no longer knows), the window keeps its
// taskbar entry and nothing else changes: the hint only tidies the taskbar, so a failure is not
// reported, and the X error is taken here rather than logged by Qt.
class QWindow;

namespace platform {

bool keepOffTaskbar(QWindow* window);

} // namespace platform
