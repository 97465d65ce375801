#!/usr/bin/env python3
"""End-to-end checks of picking a colour from the screen, on the real tintwell binary under its
own Xvfb whose root window shows a pattern of known colours.

Usage: e2e_screenpick.py TINTWELL [CASE...]

The pattern gives every device pixel of the root window its own colour, so a pick one pixel off
shows: red is x mod 256, green is y mod 256, blue tells the 256-pixel tile. The main window's
colour is read through the clipboard (a double-click on the swatch), as a user would copy it.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_commands as commands  # noqa: E402
import e2e_support as support  # noqa: E402
from e2e_support import check, run_cases, tool  # noqa: E402
from xvfb import Xvfb, stop_process  # noqa: E402

WIDTH, HEIGHT = 1280, 1024
OVERLAY_TITLE = "^Tintwell: pick a colour$"


def pattern(x, y):
    return (x % 256, y % 256, 16 * (x // 256 % 16) + y // 256 % 16)


def code(rgb):
    return "#%02X%02X%02X" % rgb


def show_pattern(display, width=WIDTH, height=HEIGHT):
    """Sets the root window's background to the pattern, once per display."""
    if getattr(show_pattern, "done", None) == display:
        return
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        f.write(b"".join(bytes(c for x in range(width) for c in pattern(x, y))
                         for y in range(height)))
        path = f.name
    try:
        # display exits with 1 after setting the root window; the capture below tells.
        tool(display, "display", "-window", "root", path, check_rc=False)
    finally:
        os.unlink(path)
    # Wait until the screen really shows it.
    deadline = time.monotonic() + support.TIMEOUT
    while True:
        _, _, root = support.capture(display, "root")
        far = (width - 3, height - 5)
        if root(*far) == pattern(*far) and root(3, 5) == pattern(3, 5):
            break
        check(time.monotonic() < deadline, "the root window does not show the pattern")
        time.sleep(0.1)
    show_pattern.done = display


def overlays(display, pid):
    out = tool(display, "xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
               "--name", OVERLAY_TITLE, check_rc=False)
    return {int(w) for w in out.split()}


def wait_for_overlay(display, pid):
    """The picker's overlay (one of them, with several monitors), mapped and holding the
    keyboard."""
    overlay = support.wait_for_window(display, pid, OVERLAY_TITLE)
    deadline = time.monotonic() + support.TIMEOUT
    # Before the overlay takes it, the focus may be on no window at all, which xdotool reports
    # as an error: look again.
    def focus():
        out = tool(display, "xdotool", "getwindowfocus", check_rc=False).strip()
        return int(out) if out.isdigit() else None
    while focus() not in overlays(display, pid):
        check(time.monotonic() < deadline, "the overlay did not take the keyboard")
        time.sleep(0.05)
    return overlay


def xdotool(display, *args):
    return tool(display, "xdotool", *[str(a) for a in args])


def pick_at(display, pid, x, y, then=("click", 1)):
    """On the overlay: the pointer to device pixel (x, y), then `then`; waits for it to go."""
    overlay = wait_for_overlay(display, pid)
    xdotool(display, "mousemove", "--sync", x, y)
    xdotool(display, *then)
    support.wait_while_shown(display, overlay, "the overlay stayed after the pick")


def visible_windows(display, pid):
    """The program's windows that are mapped now (a menu popup is one of them while open)."""
    out = tool(display, "xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
               "--name", ".*", check_rc=False)
    return set(out.split())


def case_pick_in_window(binary, display):
    """F9 and the File menu's first item pick the exact device pixel: on the desktop at scales
    1, 1.5 and 2, and on the main window itself, which the frozen screen shows too."""
    show_pattern(display)
    for scale in (1, 1.5, 2):
        app = commands.ScaledApp(binary, display, scale)
        try:
            window = commands.MainWindow(display, app, "Orvo-Tintwell 1.20", scale)
            for x, y in ((5, 7), (1001, 999), (1278, 3)):
                window.xdotool("key", "F9")
                try:
                    pick_at(display, app.proc.pid, x, y)
                except support.Failure as e:
                    raise support.Failure(f"scale {scale}, F9 at {x},{y}: {e}")
                got = commands.copied_code(window)
                check(got == code(pattern(x, y)),
                      f"scale {scale}: picked {got!r} at {x},{y}, expected {code(pattern(x, y))}")
            # The window's own swatch, picked from the frozen screen through the menu.
            before = commands.copied_code(window)
            shown = visible_windows(display, app.proc.pid)
            window.xdotool("key", "alt+f")
            support.eventually(lambda: check(visible_windows(display, app.proc.pid) - shown,
                                             "Alt+F opened no menu"))
            window.xdotool("key", "Return")
            sx, sy = window.screen(commands.SWATCH[0] + 12, commands.SWATCH[1] + 12)
            try:
                pick_at(display, app.proc.pid, sx, sy)
            except support.Failure as e:
                raise support.Failure(f"scale {scale}, the menu item: {e}")
            got = commands.copied_code(window)
            check(got == before, f"scale {scale}: the swatch showing {before} was picked from "
                                 f"the screen as {got}")
        finally:
            app.stop()


def case_cancel(binary, display):
    """Esc and a right click end the pick and leave the colour as it was (Esc does not reach
    the window, where it would reset the colour to black)."""
    show_pattern(display)
    app = support.App(binary, display)
    try:
        window = commands.MainWindow(display, app, "Orvo-Tintwell 1.20")
        window.xdotool("key", "F9")
        pick_at(display, app.proc.pid, 300, 200)
        expected = code(pattern(300, 200))
        check(commands.copied_code(window) == expected, "the first pick failed")
        for how in (("key", "Escape"), ("click", 3)):
            tool(display, "xdotool", "windowfocus", "--sync", str(window.id))
            window.xdotool("key", "F9")
            pick_at(display, app.proc.pid, 900, 800, then=how)
            got = commands.copied_code(window)
            check(got == expected, f"{how[1]} changed the colour to {got!r}")
    finally:
        app.stop()


def case_arrow_keys(binary, display):
    """Arrow keys move the pick by one device pixel, Shift+arrow by ten; Enter picks."""
    show_pattern(display)
    for scale in (1, 1.5):
        app = commands.ScaledApp(binary, display, scale)
        try:
            window = commands.MainWindow(display, app, "Orvo-Tintwell 1.20", scale)
            for keys, dx, dy in ((["Right"], 1, 0), (["Down", "Down"], 0, 2),
                                 (["shift+Left"], -10, 0), (["Up", "shift+Up"], 0, -11)):
                window.xdotool("key", "F9")
                overlay = wait_for_overlay(display, app.proc.pid)
                xdotool(display, "mousemove", "--sync", 1100, 900)
                for key in keys:
                    xdotool(display, "key", key)
                xdotool(display, "key", "Return")
                support.wait_while_shown(display, overlay, "Enter did not end the pick")
                got = commands.copied_code(window)
                want = code(pattern(1100 + dx, 900 + dy))
                check(got == want, f"scale {scale}, {keys}: picked {got!r}, expected {want}")
        finally:
            app.stop()


def case_command_line(binary, display):
    """`tintwell --pick` prints the picked colour and exits 0; Esc ends it with exit code 1,
    nothing printed and one line "no colour picked"; without a display it says so in one line
    and exits 1."""
    show_pattern(display)
    app = support.App(binary, display, ["--pick"])
    try:
        pick_at(display, app.proc.pid, 640, 512)
        out, err = app.proc.communicate(timeout=support.TIMEOUT)
        check(app.proc.returncode == 0, f"exit code {app.proc.returncode} after a pick")
        check(out.decode() == code(pattern(640, 512)) + "\n", f"printed {out!r}")
    finally:
        app.stop()

    app = support.App(binary, display, ["--pick"])
    try:
        pick_at(display, app.proc.pid, 10, 10, then=("key", "Escape"))
        out, err = app.proc.communicate(timeout=support.TIMEOUT)
        check(app.proc.returncode == 1, f"exit code {app.proc.returncode} after Esc")
        check(out == b"", f"printed {out!r} after Esc")
        check(err.decode().splitlines() == ["tintwell: no colour picked"], f"said {err!r} after Esc")
    finally:
        app.stop()

    env = support.base_env()
    result = subprocess.run([binary, "--pick"], env=env, capture_output=True,
                            timeout=support.TIMEOUT)
    lines = result.stderr.decode().splitlines()
    check(result.returncode == 1, f"exit code {result.returncode} without a display")
    check(len(lines) == 1 and "display" in lines[0], f"without a display: {lines}")
    check(result.stdout == b"", f"printed {result.stdout!r} without a display")


class TwoMonitors:
    """An X screen of its own, 2304 x 800, shown by two RandR monitors of different sizes side
    by side (the right one shorter: below it is on no monitor), under openbox."""

    LEFT = (0, 0, 1280, 800)
    RIGHT = (1280, 0, 1024, 768)

    def __init__(self):
        self.xvfb = Xvfb("2304x800")
        self.display = self.xvfb.display
        self.openbox = None
        try:
            tool(self.display, "xrandr", "--setmonitor", "LEFT", "1280/339x800/212+0+0", "screen")
            tool(self.display, "xrandr", "--setmonitor", "RIGHT", "1024/271x768/203+1280+0",
                 "none")
            self.openbox = subprocess.Popen(["openbox", "--sm-disable"],
                                            env=support.x_env(self.display),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            support.eventually(lambda: check(
                "window id #" in tool(self.display, "xprop", "-root",
                                      "_NET_SUPPORTING_WM_CHECK", check_rc=False),
                "openbox did not start"))
            show_pattern(self.display, 2304, 800)
        except BaseException:
            self.stop()
            raise

    def stop(self):
        if self.openbox:
            stop_process(self.openbox)
        self.xvfb.stop()


def differences(pixel, reference, area, step=4):
    """The points of `area` (left, top, width, height) where the screen `pixel` does not show
    what `reference` did, looked at every `step` pixels."""
    left, top, width, height = area
    return [(x, y) for y in range(top, top + height, step) for x in range(left, left + width, step)
            if pixel(x, y) != reference(x, y)]


def case_two_monitors(binary, _display):
    """Two monitors under openbox: exact picks on both, one loupe (on the monitor the pointer
    is on), the arrow keys across the boundary, and a pick started with the pointer where no
    monitor is keeps every key from the window."""
    desk = TwoMonitors()
    display = desk.display
    app = support.App(binary, display)
    try:
        window = commands.MainWindow(display, app, "Orvo-Tintwell 1.20")
        pid = app.proc.pid
        for x, y in ((5, 7), (1279, 799), (1280, 0), (2000, 700), (2303, 767)):
            window.xdotool("key", "F9")
            pick_at(display, pid, x, y)
            got = commands.copied_code(window)
            check(got == code(pattern(x, y)), f"picked {got!r} at {x},{y}")

        for at, shows, blank in (((300, 300), TwoMonitors.LEFT, TwoMonitors.RIGHT),
                                 ((1800, 300), TwoMonitors.RIGHT, TwoMonitors.LEFT)):
            # The overlays show the screen as it was at F9, the window included.
            xdotool(display, "mousemove", "--sync", *at)
            _, _, before = support.capture(display, "root")
            window.xdotool("key", "F9")
            overlay = wait_for_overlay(display, pid)
            xdotool(display, "mousemove", "--sync", at[0] + 1, at[1])

            def one_loupe():
                _, _, root = support.capture(display, "root")
                check(differences(root, before, shows), f"no loupe beside the pointer at {at}")
                # The window's text caret may blink between the two pictures: not a loupe.
                stray = [(x, y) for x, y in differences(root, before, blank)
                         if not (window.left <= x < window.left + window.width
                                 and window.top <= y < window.top + window.height)]
                check(not stray, f"pointer at {at}: a loupe on the other monitor, {stray[:3]}")
            support.eventually(one_loupe)
            xdotool(display, "key", "Escape")
            support.wait_while_shown(display, overlay, "Esc did not end the pick")

        for start, key, dx in (((1279, 300), "Right", 1), ((1280, 300), "Left", -1),
                               ((1279, 790), "Right", 0)):
            window.xdotool("key", "F9")
            overlay = wait_for_overlay(display, pid)
            xdotool(display, "mousemove", "--sync", *start)
            xdotool(display, "key", key)
            xdotool(display, "key", "Return")
            support.wait_while_shown(display, overlay, "Enter did not end the pick")
            got = commands.copied_code(window)
            want = code(pattern(start[0] + dx, start[1]))
            check(got == want, f"{key} from {start}: picked {got!r}, expected {want}")

        # The pointer below the right monitor, on no monitor: Esc ends the pick there too and
        # never reaches the window (where it would reset the colour to black).
        before = commands.copied_code(window)
        xdotool(display, "mousemove", "--sync", 2000, 790)
        tool(display, "xdotool", "windowfocus", "--sync", str(window.id))
        window.xdotool("key", "F9")
        overlay = wait_for_overlay(display, pid)
        xdotool(display, "key", "Escape")
        support.wait_while_shown(display, overlay, "Esc did not end the pick off the monitors")
        got = commands.copied_code(window)
        check(got == before, f"Esc with the pointer off the monitors changed {before} to {got}")
    finally:
        app.stop()
        desk.stop()


# Holds the keyboard or the pointer grab on the root window until its standard input closes.
GRAB_HOLDER = r"""
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_int, ctypes.c_ulong]
x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                           ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
if sys.argv[1] == "keyboard":
    status = x.XGrabKeyboard(d, root, 0, 1, 1, 0)
else:
    status = x.XGrabPointer(d, root, 0, 0, 1, 1, 0, 0, 0)
x.XSync(d, 0)
print("held" if status == 0 else "status %d" % status, flush=True)
sys.stdin.read()
"""


def case_grab_held(binary, display):
    """While another program holds the keyboard or the pointer, `--pick` gives up within its
    time limit with exit code 1 and one line saying so; F9 in the window says the same in a
    message box and leaves the colour alone."""
    show_pattern(display)
    for device in ("keyboard", "pointer"):
        holder = subprocess.Popen([sys.executable, "-c", GRAB_HOLDER, device],
                                  env=support.x_env(display), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        try:
            said = holder.stdout.readline().decode().strip()
            check(said == "held", f"the {device} grab could not be taken for the test: {said}")
            app = support.App(binary, display, ["--pick"])
            try:
                out, err = app.proc.communicate(timeout=support.TIMEOUT)
            except subprocess.TimeoutExpired:
                app.stop()
                raise support.Failure(f"--pick hung while another program held the {device}")
            lines = err.decode().splitlines()
            check(app.proc.returncode == 1, f"{device}: exit code {app.proc.returncode}")
            check(out == b"", f"{device}: printed {out!r}")
            check(len(lines) == 1 and lines[0].endswith(
                "another program holds the keyboard or pointer."), f"{device}: said {lines}")
            if device == "pointer":
                # Keys still reach the window: F9 tells in a message box.
                app = support.App(binary, display)
                try:
                    window = commands.MainWindow(display, app, "Orvo-Tintwell 1.20")
                    shown = visible_windows(display, app.proc.pid)
                    window.xdotool("key", "F9")
                    support.eventually(lambda: check(
                        visible_windows(display, app.proc.pid) - shown
                        - overlays(display, app.proc.pid), "F9 showed no message box"))
                finally:
                    app.stop()
        finally:
            holder.stdin.close()
            stop_process(holder)


def case_command_line_format(binary, display):
    """`tintwell --pick --format TEMPLATE` prints the picked colour in the template."""
    show_pattern(display)
    app = support.App(binary, display, ["--pick", "--format", "{r},{g},{b} {hex}"])
    try:
        pick_at(display, app.proc.pid, 300, 200)
        out, err = app.proc.communicate(timeout=support.TIMEOUT)
        check(app.proc.returncode == 0, f"exit code {app.proc.returncode} after a pick")
        r, g, b = pattern(300, 200)
        check(out.decode() == f"{r},{g},{b} {code((r, g, b))}\n", f"printed {out!r}")
    finally:
        app.stop()


CASES = {
    "pick_in_window": case_pick_in_window,
    "cancel": case_cancel,
    "arrow_keys": case_arrow_keys,
    "command_line_format": case_command_line_format,
    "command_line": case_command_line,
    "two_monitors": case_two_monitors,
    "grab_held": case_grab_held,
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
