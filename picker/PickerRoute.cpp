/*
 * Turns a TINTWELL_PICKER value and what the session offers into a way of picking, with no desktop
 * needed. forcedRoute maps the three names to a route and reports anything else as a one-line
 * error. missingWlrootsGlobals checks a registry's globals against the three the overlays need.
 * chooseRoute then prefers a forced route, then a readable X server, then the wlroots globals,
 * else the portal.
 */
#include "PickerRoute.h"

namespace ScreenPicking {

ForcedRoute forcedRoute(const QByteArray& value)
{
    // Trimmed and lower-cased first, so " X11 " forces X11, while the error still quotes the value
    // as it was given.
    const QByteArray name = value.trimmed().toLower();
    if (name.isEmpty())
        return {};
    if (name == "wlroots")
        return {Route::Wlroots, {}};
    if (name == "portal")
        return {Route::Portal, {}};
    if (name == "x11")
        return {Route::X11, {}};
    return {std::nullopt,
            QStringLiteral("%1=\"%2\" names no way of picking; use wlroots, portal or x11, or "
                           "leave it unset")
                .arg(QLatin1String(RouteVariable), QString::fromLocal8Bit(value))};
}

ForcedRoute forcedRoute()
{
    return forcedRoute(qgetenv(RouteVariable));
}

QByteArray waylandDisplayName(const QByteArray& waylandDisplay, bool xwayland)
{
    if (!waylandDisplay.isEmpty())
        return waylandDisplay;
    return xwayland ? QByteArray("wayland-0") : QByteArray();
}

QStringList wlrootsGlobals()
{
    return {QStringLiteral("zwlr_screencopy_manager_v1"), QStringLiteral("zwlr_layer_shell_v1"),
            QStringLiteral("zxdg_output_manager_v1")};
}

QStringList missingWlrootsGlobals(const QStringList& offered)
{
    QStringList missing;
    for (const QString& name : wlrootsGlobals()) {
        if (!offered.contains(name))
            missing << name;
    }
    return missing;
}

Route chooseRoute(std::optional<Route> forced, bool readableX11, bool wlrootsOffered)
{
    if (forced)
        return *forced;
    if (readableX11)
        return Route::X11;
    return wlrootsOffered ? Route::Wlroots : Route::Portal;
}

} // namespace ScreenPicking
