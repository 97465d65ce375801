#pragma once
// The kind of desktop the application runs on: the one place in the program that asks.
#include <QByteArray>
#include <QStringList>

namespace platform {

enum class DisplayServer {
    X11,
    Wayland,
    Offscreen, // no windows of its own: the offscreen and minimal platforms of tests and renders
    Other,
};
[[nodiscard]] DisplayServer displayServer();

// True in a Wayland session (WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland set), where an X11
// program talks to XWayland: the X server then cannot read other programs' windows.
[[nodiscard]] bool insideWaylandSession();
[[nodiscard]] bool insideWaylandSession(const QByteArray& waylandDisplay,
                                        const QByteArray& sessionType);

// True when the X server is XWayland, recognised from the server itself rather than from the
// environment (which a systemd unit, cron or `env -i` strips): newer servers have an extension
// named XWAYLAND (and name their outputs after the compositor's, DP-1, eDP-1...); older ones
// have none, but name their RandR outputs, and so the screens, XWAYLAND0, XWAYLAND1...
// `xwaylandExtension`: the X server said it has that extension (the X11 picker asks it).
[[nodiscard]] bool xwaylandServer(bool xwaylandExtension);
[[nodiscard]] bool xwaylandServer(const QStringList& screenNames, bool xwaylandExtension);

// X11 where the screen can be read through the X server: neither inside a Wayland session nor
// on XWayland.
[[nodiscard]] bool readableX11Screen(bool xwaylandExtension);

} // namespace platform
