/*
 * Maps Qt's platform plugin name to a display server: xcb to X11, wayland names to Wayland,
 * everything else to Other.
 */
#include "ScreenColorPicker.h"

#include <QGuiApplication>

namespace platform {

DisplayServer displayServer()
{
    const QString name = QGuiApplication::platformName();
    if (name == u"xcb")
        return DisplayServer::X11;
    if (name.startsWith(u"wayland"))
        return DisplayServer::Wayland;
    return DisplayServer::Other;
}

} // namespace platform
