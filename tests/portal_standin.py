#!/usr/bin/env python3
"""A stand-in for the desktop portal's colour picker, for tests on a private session bus.

Usage: portal_standin.py MODE

Owns org.freedesktop.portal.Desktop and serves /org/freedesktop/portal/desktop:
  color R G B   PickColor answers with response 0 and the colour (three doubles 0..1)
  cancel        response 1
  failed        response 2
  error         the call itself fails with an error reply
  silent        the call returns its request object, but no response ever comes
  nopick        the portal has no Screenshot interface at all
Prints "ready" on standard output once the name is owned.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SCREENSHOT = "org.freedesktop.portal.Screenshot"
REQUEST = "org.freedesktop.portal.Request"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Screenshot(dbus.service.Object):
    def __init__(self, bus, mode, args):
        super().__init__(bus, PATH)
        self.bus = bus
        self.mode = mode
        self.args = args
        self.requests = []

    @dbus.service.method(SCREENSHOT, in_signature="sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def PickColor(self, parent_window, options, sender=None):
        if self.mode == "error":
            raise dbus.exceptions.DBusException("the stand-in refuses",
                                                name="org.freedesktop.portal.Error.Failed")
        token = str(options.get("handle_token", "t"))
        path = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        request = Request(self.bus, path)
        self.requests.append(request)
        if self.mode == "color":
            r, g, b = (float(v) for v in self.args)
            colour = dbus.Struct((dbus.Double(r), dbus.Double(g), dbus.Double(b)),
                                 signature="ddd", variant_level=1)
            results = dbus.Dictionary({"color": colour}, signature="sv")
            GLib.idle_add(lambda: request.Response(dbus.UInt32(0), results) and False)
        elif self.mode in ("cancel", "failed"):
            code = 1 if self.mode == "cancel" else 2
            GLib.idle_add(lambda: request.Response(dbus.UInt32(code),
                                                   dbus.Dictionary({}, signature="sv")) and False)
        return dbus.ObjectPath(path)


class Other(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="", out_signature="u")
    def version(self):
        return dbus.UInt32(1)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    mode, args = sys.argv[1], sys.argv[2:]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if mode == "nopick":
        served = Other(bus, PATH)
    else:
        served = Screenshot(bus, mode, args)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    loop.run()
    del served, name
    return 0


if __name__ == "__main__":
    sys.exit(main())
