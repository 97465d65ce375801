/*
 * Names the platform from Qt's platform plugin name, then combines the environment and the X
 * server's own signs of XWayland into one test of whether the X screen can be read. The overloads
 * that take values do the deciding, and the others only gather those values from the environment
 * or from Qt.
 */
#include "DisplayServer.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace platform {

DisplayServer displayServer()
{
    const QString name = QGuiApplication::platformName();
    if (name == u"xcb")
        return DisplayServer::X11;
    // Any plugin name starting with wayland, such as wayland-egl, counts as Wayland.
    if (name.startsWith(u"wayland"))
        return DisplayServer::Wayland;
    if (name == u"offscreen" || name == u"minimal")
        return DisplayServer::Offscreen;
    return DisplayServer::Other;
}

bool insideWaylandSession(const QByteArray& waylandDisplay, const QByteArray& sessionType)
{
    return !waylandDisplay.isEmpty() || sessionType.trimmed().toLower() == "wayland";
}

bool insideWaylandSession()
{
    return insideWaylandSession(qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
}

bool xwaylandServer(const QStringList& screenNames, bool xwaylandExtension)
{
    return xwaylandExtension ||
           std::any_of(screenNames.begin(), screenNames.end(),
                       [](const QString& name) { return name.startsWith(u"XWAYLAND"); });
}

bool xwaylandServer(bool xwaylandExtension)
{
    // Off X11 there is no X server that could be XWayland.
    if (displayServer() != DisplayServer::X11)
        return false;
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names << screen->name();
    return xwaylandServer(names, xwaylandExtension);
}

bool readableX11Screen(bool xwaylandExtension)
{
    return displayServer() == DisplayServer::X11 && !insideWaylandSession() &&
           !xwaylandServer(xwaylandExtension);
}

} // namespace platform
