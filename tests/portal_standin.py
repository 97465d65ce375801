#!/usr/bin/env python3
"""A stand-in for the desktop portal's colour picker, for tests on a private session bus.

Usage: portal_standin.py MODE [ARGS...] [OPTIONS...]

Owns org.freedesktop.portal.Desktop and serves /org/freedesktop/portal/desktop:
  color R G B   PickColor answers with response 0 and the colour (three doubles 0..1)
  cancel        response 1
  closed        response 2, as a real portal answers when the user closes its picker
  empty         response 0 without a colour
  error         the call itself fails with an error reply
  silent        the call returns its request object, but no response ever comes
  nopick        the portal has no Screenshot interface at all
Options:
  --own-path       ignores handle_token and makes request paths of its own
  --one-at-a-time  a request waits until the one before it has answered or been closed
  --silent-first   the first request never answers (until it is closed)
  --stale-first    the first call's reply is held back until the second call comes; then the
                   first reply, a response to the first request (black), and only then the
                   second call's reply and response follow
Prints "ready" on standard output once the name is owned, then one line per call:
"call PARENT_WINDOW" and "close PATH".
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
EMPTY = dbus.Dictionary({}, signature="sv")


def colour_results(r, g, b):
    colour = dbus.Struct((dbus.Double(r), dbus.Double(g), dbus.Double(b)),
                         signature="ddd", variant_level=1)
    return dbus.Dictionary({"color": colour}, signature="sv")


class Request(dbus.service.Object):
    def __init__(self, bus, path, owner):
        super().__init__(bus, path)
        self.path = path
        self.owner = owner
        self.open = True

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        print(f"close {self.path}", flush=True)
        self.owner.finished(self)

    def answer(self, code, results):
        if self.open:
            self.Response(dbus.UInt32(code), results)
            self.owner.finished(self)


class Screenshot(dbus.service.Object):
    def __init__(self, bus, mode, args, options):
        super().__init__(bus, PATH)
        self.bus = bus
        self.mode = mode
        self.args = args
        self.options = options
        self.calls = 0
        self.queue = []      # requests waiting for the one before them (--one-at-a-time)
        self.current = None  # the request being answered (--one-at-a-time)
        self.held = None     # the first call's reply, held back (--stale-first)

    def finished(self, request):
        if not request.open:
            return
        request.open = False
        if self.held and self.held[1] is request:
            return  # its response is still to be sent
        try:
            request.remove_from_connection()
        except LookupError:
            pass
        if self.current is request:
            self.current = None
            if self.queue:
                self.begin(self.queue.pop(0))

    def begin(self, request):
        self.current = request
        if request.silent:
            return
        if self.mode == "color":
            results = colour_results(*(float(v) for v in self.args))
            GLib.idle_add(lambda: request.answer(0, results) and False)
        elif self.mode == "empty":
            GLib.idle_add(lambda: request.answer(0, EMPTY) and False)
        elif self.mode in ("cancel", "closed"):
            code = 1 if self.mode == "cancel" else 2
            GLib.idle_add(lambda: request.answer(code, EMPTY) and False)

    @dbus.service.method(SCREENSHOT, in_signature="sa{sv}", out_signature="o",
                         sender_keyword="sender", async_callbacks=("reply", "error"))
    def PickColor(self, parent_window, options, sender=None, reply=None, error=None):
        self.calls += 1
        print(f"call {parent_window}", flush=True)
        if self.mode == "error":
            error(dbus.exceptions.DBusException("the stand-in refuses",
                                                name="org.freedesktop.portal.Error.Failed"))
            return
        if "--own-path" in self.options:
            path = f"{PATH}/request/standin/r{self.calls}"
        else:
            token = str(options.get("handle_token", "t"))
            path = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        request = Request(self.bus, path, self)
        request.silent = self.calls == 1 and "--silent-first" in self.options

        if "--stale-first" in self.options and self.calls == 1:
            self.held = (reply, request)
            return
        if self.held:
            first_reply, first = self.held
            self.held = None
            first_reply(dbus.ObjectPath(first.path))
            # Sent whether or not the client has closed it: it was on its way.
            first.Response(dbus.UInt32(0), colour_results(0.0, 0.0, 0.0))
            first.open = True
            self.finished(first)

        reply(dbus.ObjectPath(path))
        if "--one-at-a-time" in self.options and self.current is not None:
            self.queue.append(request)
        elif self.mode != "silent":
            self.begin(request)


class Other(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="", out_signature="u")
    def version(self):
        return dbus.UInt32(1)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    mode = sys.argv[1]
    args = [a for a in sys.argv[2:] if not a.startswith("--")]
    options = [a for a in sys.argv[2:] if a.startswith("--")]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if mode == "nopick":
        served = Other(bus, PATH)
    else:
        served = Screenshot(bus, mode, args, options)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    loop.run()
    del served, name
    return 0


if __name__ == "__main__":
    sys.exit(main())
