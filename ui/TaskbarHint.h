#pragma once
// Keeps a window that belongs to another one out of taskbars, pagers and Alt+Tab lists.
// On X11 that is the window's _NET_WM_STATE (skip taskbar, skip pager), written while the
// window is unmapped: the window manager drops the state when a window is withdrawn, and Qt
// keeps what it finds there when it maps the window. Wayland has no such hint: there a window
// with a parent (its transient parent) is the parent's, and nothing is written.
class QWindow;

namespace platform {

void keepOffTaskbar(QWindow* window);

} // namespace platform
