#!/usr/bin/env python3
"""How the real tintwell binary's windows present themselves to an X11 desktop, under its own
Xvfb: the full-screen preview belongs to the main window (WM_TRANSIENT_FOR) and stays out of
taskbars and pagers (_NET_WM_STATE), and on a screen smaller than the window the window's top
left corner stays on the screen.

Usage: e2e_desktop.py TINTWELL [CASE...]

Without CASE arguments every case runs. Exit code 0 when every case passes.
"""
import os
import re
import signal
import sys
import time

# CTest runs this script by its path in the source tree; the shared helpers lie beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as support  # noqa: E402
from e2e_support import TIMEOUT, App, check, run_cases, tool  # noqa: E402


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


def case_small_screen(binary, display):
    """On a 640x480 screen the window is centred across; where it is taller than the screen
    (at display scale 1.5) its top lies on the screen's top edge instead of above it."""
    screen = support.Xvfb("640x480")
    try:
        for scale in ("1", "1.5"):
            app = App(binary, screen.display, [], "C.UTF-8", {"QT_SCALE_FACTOR": scale})
            try:
                window = support.wait_for_window(screen.display, app.proc.pid,
                                                 "^Orvo-Tintwell 1\\.20$")
                left, top, width, height = settled_geometry(screen.display, window)
                where = f"scale {scale}: window {width}x{height} at {left},{top}"
                check(abs(left - (640 - width) // 2) <= 1, f"{where} is not centred across")
                if height <= 480:
                    check(abs(top - (480 - height) // 2) <= 1, f"{where} is not centred")
                else:
                    check(top == 0, f"{where}: its top is not on the screen's top edge")
                support.quit_with_ctrl_q(screen.display, app, window, f"scale {scale}: ")
            finally:
                app.stop()
    finally:
        screen.stop()


CASES = {
    "preview_belongs_to_main": case_preview_belongs_to_main,
    "small_screen": case_small_screen,
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
