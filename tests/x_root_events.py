#!/usr/bin/env python3
"""Prints, one line each and flushed at once, the client messages sent to the root window of the
X display $DISPLAY ("ClientMessage WINDOW TYPE", as window managers receive _NET_ACTIVE_WINDOW)
and the changes of its properties ("PropertyNotify NAME"). Through libX11 with ctypes, as xev
cannot select SubstructureNotify alone. Runs until it is ended."""
import ctypes
import ctypes.util
import sys

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22
CLIENT_MESSAGE = 33
PROPERTY_NOTIFY = 28

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XGetAtomName.restype = ctypes.c_void_p
x11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("x_root_events: cannot open the display")
x11.XSelectInput(display, x11.XDefaultRootWindow(display),
                 SUBSTRUCTURE_NOTIFY_MASK | PROPERTY_CHANGE_MASK)
x11.XSync(display, 0)
print("ready", flush=True)


def atom_name(atom):
    pointer = x11.XGetAtomName(display, atom)
    if not pointer:
        return str(atom)
    name = ctypes.string_at(pointer).decode(errors="replace")
    x11.XFree(pointer)
    return name


# XEvent is a union of 24 longs; in both events used here the window is the fifth long and the
# message type or the property's atom the sixth.
event = (ctypes.c_ulong * 24)()
while True:
    x11.XNextEvent(display, event)
    kind = event[0] & 0xffffffff
    if kind == CLIENT_MESSAGE:
        print(f"ClientMessage {event[4]:#x} {atom_name(event[5])}", flush=True)
    elif kind == PROPERTY_NOTIFY:
        print(f"PropertyNotify {atom_name(event[5])}", flush=True)
