#include "DisplayServer.h"

#include <QGuiApplication>

namespace platform {

DisplayServer displayServer()
{
    const QString name = QGuiApplication::platformName();
    if (name == u"xcb")
        return DisplayServer::X11;
    if (name.startsWith(u"wayland"))
        return DisplayServer::Wayland;
    if (name == u"offscreen" || name == u"minimal")
        return DisplayServer::Offscreen;
    return DisplayServer::Other;
}

} // namespace platform
