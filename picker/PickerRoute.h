#pragma once
// Which way a pick from the screen goes, decided as plain values so that every case can be
// tried without a desktop: our own overlay on an X server that can be read, our own overlays on
// a Wayland compositor that offers what they need (wlroots' screencopy and layer shell, and
// xdg-output), else the desktop portal. The environment variable TINTWELL_PICKER forces one of
// the three, for a compositor that misbehaves and for tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ScreenPicking {

enum class Route { X11, Wlroots, Portal };

inline constexpr char RouteVariable[] = "TINTWELL_PICKER";

struct ForcedRoute
{
    std::optional<Route> route; // none: the program chooses
    QString error;              // one line when the value names no route
};

// The route a value of TINTWELL_PICKER forces: "wlroots", "portal" or "x11" (any letter case,
// blanks around it ignored); unset or empty forces none.
[[nodiscard]] ForcedRoute forcedRoute(const QByteArray& value);
// The same for the program's own environment.
[[nodiscard]] ForcedRoute forcedRoute();

// The Wayland display our own connection goes to: WAYLAND_DISPLAY, else the compositor's
// default socket when the X server is XWayland (an X11 program started without the variable);
// empty when there is none to try.
[[nodiscard]] QByteArray waylandDisplayName(const QByteArray& waylandDisplay, bool xwayland);

// The globals the native wlroots overlays need, and those of them a registry lacks.
[[nodiscard]] QStringList wlrootsGlobals();
[[nodiscard]] QStringList missingWlrootsGlobals(const QStringList& offered);

// The route taken: the forced one, else the X11 overlay where the X screen can be read, else
// the wlroots overlays where the compositor offers them, else the portal.
[[nodiscard]] Route chooseRoute(std::optional<Route> forced, bool readableX11, bool wlrootsOffered);

} // namespace ScreenPicking
