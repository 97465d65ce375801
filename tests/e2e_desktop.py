#!/usr/bin/env python3
"""How the real tintwell binary's windows present themselves to an X11 desktop, under its own
Xvfb: the full-screen preview belongs to the main window (WM_TRANSIENT_FOR), stays out of
taskbars and pagers (_NET_WM_STATE) and asks to be activated once per showing, and on a screen
smaller than the window the window's top left corner stays on the screen, with no window manager
and under openbox (its frame's corner).

Usage: e2e_desktop.py TINTWELL [CASE...]

Without CASE arguments every case runs. Exit code 0 when every case passes.
"""
import os
import re
import signal
import subprocess
import sys
import time

# CTest runs this script by its path in the source tree; the shared helpers lie beside it.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import e2e_support as support  # noqa: E402
from e2e_support import TIMEOUT, App, check, run_cases, tool  # noqa: E402
from xvfb import stop_process  # noqa: E402


def net_wm_state(display, window):
    out = tool(display, "xprop", "-id", str(window), "_NET_WM_STATE")
    return set(re.findall(r"_NET_WM_STATE_\w+", out))


def transient_for(display, window):
    out = tool(display, "xprop", "-id", str(window), "WM_TRANSIENT_FOR")
    m = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
    return int(m.group(1), 16) if m else None


def case_preview_belongs_to_main(binary, display):
    """At every showing the preview is transient for the main window and skips the taskbar
    and the pager; the main window itself does neither."""
    app = App(binary, display, [], "C.UTF-8")
    try:
        window = support.wait_for_window(display, app.proc.pid, "^Orvo-Tintwell 1\\.20$")
        check(not net_wm_state(display, window) & {"_NET_WM_STATE_SKIP_TASKBAR",
                                                   "_NET_WM_STATE_SKIP_PAGER"},
              f"the main window skips the taskbar: {net_wm_state(display, window)}")
        check(transient_for(display, window) is None, "the main window is transient")
        for showing in (1, 2):
            tool(display, "xdotool", "windowfocus", "--sync", str(window))
            tool(display, "xdotool", "key", "F12")
            preview = support.wait_for_window(display, app.proc.pid, "^Test$")
            owner = transient_for(display, preview)
            check(owner == window, f"showing {showing}: the preview is transient for "
                                   f"{owner and hex(owner)}, not the main window {hex(window)}")
            state = net_wm_state(display, preview)
            for hint in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
                check(hint in state, f"showing {showing}: the preview's _NET_WM_STATE {state} "
                                     f"lacks {hint}")
            tool(display, "xdotool", "key", "shift")
            support.wait_while_shown(display, preview, "Shift did not end the preview")
        support.quit_with_ctrl_q(display, app, window)
    finally:
        app.stop()


class RootListener:
    """x_root_events.py on the root window, writing to a file: it sees the client messages that
    ask the window manager to activate a window (_NET_ACTIVE_WINDOW), and a property of our own
    set on the root tells when it has seen everything sent before."""

    def __init__(self, display, folder):
        self.display = display
        self.path = os.path.join(folder, "root-events.txt")
        self.out = open(self.path, "wb")
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "x_root_events.py")],
                                     env=support.x_env(display), stdout=self.out,
                                     stderr=subprocess.STDOUT)
        support.eventually(lambda: check(self.text().startswith("ready"),
                                         f"x_root_events.py did not start: {self.text()!r}"))
        self.marks = 0

    def text(self):
        with open(self.path, "rb") as f:
            return f.read().decode(errors="replace")

    def sync(self):
        """Returns once xev has printed every event sent before this call."""
        self.marks += 1
        tool(self.display, "xprop", "-root", "-f", "_TINTWELL_MARK", "32c", "-set",
             "_TINTWELL_MARK", str(self.marks))
        support.eventually(lambda: check(
            self.text().count("PropertyNotify _TINTWELL_MARK") >= self.marks,
            "x_root_events.py did not see our mark"))

    def activations(self, window):
        """How many times a client has asked to activate `window` so far."""
        self.sync()
        found = re.findall(r"^ClientMessage (0x[0-9a-f]+) _NET_ACTIVE_WINDOW$", self.text(), re.M)
        return sum(int(w, 16) == window for w in found)

    def stop(self):
        stop_process(self.proc)
        self.out.close()


def start_window_manager(display, manager):
    wm = subprocess.Popen([manager], env=support.x_env(display), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    support.eventually(lambda: check(
        "window id" in tool(display, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                            check_rc=False), f"{manager} did not start"))
    return wm


def root_pixel(display, x, y):
    _, _, pixel = support.capture(display, "root")
    return pixel(x, y)


def case_preview_activates_once(binary, display):
    """Under openbox the preview does not ask to be activated again, nor takes the focus back,
    when the focus has gone elsewhere and a window that was over it goes away: desktops announce a window
    that asks again as "ready", or give it the focus away from the window the user has just
    opened. Shift alone still ends the preview, which holds the keyboard."""
    screen = support.Xvfb("640x480")
    wm = listener = thief = cover = app = None
    try:
        wm = start_window_manager(screen.display, "openbox")
        listener = RootListener(screen.display, support.RUNTIME_DIR)
        app = App(binary, screen.display, [], "C.UTF-8")
        window = support.wait_for_window(screen.display, app.proc.pid, "^Orvo-Tintwell 1\\.20$")
        tool(screen.display, "xdotool", "windowfocus", "--sync", str(window))
        # The focus starts on the red scroll bar: End makes the colour pure red.
        tool(screen.display, "xdotool", "key", "End", "F12")
        preview = support.wait_for_window(screen.display, app.proc.pid, "^Test$")
        red = (255, 0, 0)
        support.eventually(lambda: check(support.close_enough(root_pixel(screen.display, 150, 150), red),
                                         "the preview does not show red"))
        # As when another program's window comes up: it takes the focus (below the preview,
        # which stays on top), and a window of its own is over the preview for a moment.
        env = support.x_env(screen.display)
        thief = subprocess.Popen(["xlogo", "-geometry", "100x100+400+300"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        thief_window = int(tool(screen.display, "xdotool", "search", "--sync", "--onlyvisible",
                                "--class", "xlogo").split()[0])
        tool(screen.display, "xdotool", "windowfocus", "--sync", str(thief_window))
        shown = listener.activations(preview)
        cover = subprocess.Popen(["xlogo", "-xrm", "*overrideRedirect: true", "-geometry",
                                  "200x150+100+100"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        support.eventually(lambda: check(not support.close_enough(
            root_pixel(screen.display, 150, 150), red), "the other window is not over the preview"))
        stop_process(cover)
        # Red again: the preview has handled the expose and painted.
        support.eventually(lambda: check(support.close_enough(
            root_pixel(screen.display, 150, 150), red), "the preview did not paint itself again"))
        again = listener.activations(preview) - shown
        check(again == 0, f"the preview asked to be activated {again} more times after a window "
                          f"over it went away")
        time.sleep(support.QUIET)  # the window manager acts on a request in its own time
        focus = int(tool(screen.display, "xdotool", "getwindowfocus").strip() or 0)
        check(focus == thief_window, f"the preview took the focus back: {focus:#x} has it, not "
                                     f"the other program's window {thief_window:#x}")

        tool(screen.display, "xdotool", "key", "shift")
        support.wait_while_shown(screen.display, preview,
                                 "Shift did not end the preview after a window was over it")
        support.quit_with_ctrl_q(screen.display, app, window)
    finally:
        if app:
            app.stop()
        for helper in (cover, thief):
            if helper:
                stop_process(helper)
        if listener:
            listener.stop()
        if wm:
            stop_process(wm)
        screen.stop()


def absolute_geometry(display, window):
    out = tool(display, "xwininfo", "-id", str(window))

    def field(name):
        return int(re.search(name + r":\s+(-?\d+)", out).group(1))

    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def settled_geometry(display, window):
    """The window's place once it has stopped moving (it may still be moving when it maps)."""
    deadline = time.monotonic() + TIMEOUT
    previous = None
    while time.monotonic() < deadline:
        current = absolute_geometry(display, window)
        if current == previous:
            return current
        previous = current
        time.sleep(0.2)
    return previous


def frame_extents(display, window):
    """The window manager's frame around the window: left, right, top, bottom."""
    out = tool(display, "xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else None


def case_small_screen(binary, display):
    """On a 640x480 screen the window is centred across; where it is taller than the screen
    (at display scale 1.5, and at scale 1 once framed) its top lies on the screen's top edge
    instead of above it. With no window manager that is the window's own top; under openbox it
    is the top of its frame, the title bar, once openbox has framed it."""
    screen = support.Xvfb("640x480")
    try:
        for manager in (None, "openbox"):
            wm = None
            try:
                if manager:
                    wm = start_window_manager(screen.display, manager)
                for scale in ("1", "1.5"):
                    small_screen_once(binary, screen.display, manager, scale)
            finally:
                if wm:
                    stop_process(wm)
    finally:
        screen.stop()


def small_screen_once(binary, display, manager, scale):
    app = App(binary, display, [], "C.UTF-8", {"QT_SCALE_FACTOR": scale})
    try:
        window = support.wait_for_window(display, app.proc.pid, "^Orvo-Tintwell 1\\.20$")
        extents = (0, 0, 0, 0)
        if manager:
            def framed():
                found = frame_extents(display, window)
                check(found is not None, f"{manager} set no _NET_FRAME_EXTENTS")
                return found

            extents = support.eventually(framed)
        fl, fr, ft, fb = extents

        def placed():
            left, top, width, height = settled_geometry(display, window)
            left, top, width, height = left - fl, top - ft, width + fl + fr, height + ft + fb
            where = (f"{manager or 'no window manager'}, scale {scale}: "
                     f"{'frame' if manager else 'window'} {width}x{height} at {left},{top}")
            # Whole pixels of a frame measured at a fractional scale may be one off.
            check(abs(left - (640 - width) // 2) <= 1, f"{where} is not centred across")
            if height <= 480:
                # The window is centred when it fits; a frame's title bar adds to its top.
                check(abs(top - (480 - height) // 2) <= 1 + ft, f"{where} is not centred")
            else:
                check(0 <= top <= 1, f"{where}: its top is not on the screen's top edge")
            return where

        # A busy machine frames the window late; the program moves it once the frame is known.
        where = support.eventually(placed, seconds=10)
        support.quit_with_ctrl_q(display, app, window, f"{where}: ")
    finally:
        app.stop()


CASES = {
    "preview_belongs_to_main": case_preview_belongs_to_main,
    "preview_activates_once": case_preview_activates_once,
    "small_screen": case_small_screen,
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
