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
    pointer_to(display, x, y)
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
                pointer_to(display, 1100, 900)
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


class Desk:
    """An X screen of its own, `size` ("WxH"), shown by the RandR monitors `monitors` (pairs of
    a name and a geometry as `xrandr --setmonitor` takes it), under openbox, with the pattern on
    its root window."""

    def __init__(self, size, monitors):
        self.xvfb = Xvfb(size)
        self.display = self.xvfb.display
        self.openbox = None
        try:
            for i, (name, geometry) in enumerate(monitors):
                tool(self.display, "xrandr", "--setmonitor", name, geometry,
                     "screen" if i == 0 else "none")
            self.openbox = subprocess.Popen(["openbox", "--sm-disable"],
                                            env=support.x_env(self.display),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            support.eventually(lambda: check(
                "window id #" in tool(self.display, "xprop", "-root",
                                      "_NET_SUPPORTING_WM_CHECK", check_rc=False),
                "openbox did not start"))
            show_pattern(self.display, *map(int, size.split("x")))
        except BaseException:
            self.stop()
            raise

    def stop(self):
        if self.openbox:
            stop_process(self.openbox)
        self.xvfb.stop()
        # A later X server may get the same display number: it shows no pattern yet.
        if getattr(show_pattern, "done", None) == self.display:
            show_pattern.done = None


class TwoMonitors(Desk):
    """2304 x 800, shown by two monitors of different sizes side by side (the right one
    shorter: below it is on no monitor)."""

    LEFT = (0, 0, 1280, 800)
    RIGHT = (1280, 0, 1024, 768)

    def __init__(self):
        super().__init__("2304x800", (("LEFT", "1280/339x800/212+0+0"),
                                      ("RIGHT", "1024/271x768/203+1280+0")))


def pointer_to(display, x, y):
    """Moves the pointer to (x, y) and waits until it is there (xdotool's --sync waits for a
    move, and there is none when the pointer is there already)."""
    xdotool(display, "mousemove", x, y)

    def there():
        out = xdotool(display, "getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        check((int(values["X"]), int(values["Y"])) == (x, y), f"the pointer is not at {x},{y}")
    support.eventually(there)


def pick_by_keys(binary, display, at, keys, extra_env=None, then=()):
    """`tintwell --pick` started with the pointer already at `at`; once its overlay holds the
    keyboard, `then` (xdotool commands) and the keys, all at once, and Enter. Returns the exit
    code and what it printed."""
    pointer_to(display, *at)
    app = support.App(binary, display, ["--pick"], extra_env=extra_env)
    try:
        wait_for_overlay(display, app.proc.pid)
        for command in then:
            xdotool(display, *command)
        if keys:
            xdotool(display, "key", "--delay", 0, *keys)
        xdotool(display, "key", "Return")
        out, _ = app.proc.communicate(timeout=support.TIMEOUT)
    except subprocess.TimeoutExpired:
        raise support.Failure(f"--pick from {at} with {len(keys)} keys did not end")
    finally:
        app.stop()
    return app.proc.returncode, out.decode()


def check_picked(result, where, context):
    rc, out = result
    want = code(pattern(*where)) + "\n"
    check((rc, out) == (0, want), f"{context}: exit code {rc}, printed {out!r}, expected "
                                  f"{want.strip()} (the pixel at {where[0]},{where[1]})")


def case_keyboard_only(binary, display):
    """The pointer already where the user wants it, and no mouse move: at scales 1.5, 1.75 and
    2, `--pick` (and F9) then Enter picks exactly the device pixel under the pointer, from odd
    and even pixels, and each arrow moves exactly one device pixel, Shift+arrow ten."""
    show_pattern(display)
    for scale in (1.5, 1.75, 2):
        env = {"QT_SCALE_FACTOR": str(scale)}
        for at in ((500, 300), (501, 299), (333, 518)):
            for keys, (dx, dy) in (([], (0, 0)), (["Right"], (1, 0)),
                                   (["Down", "Down", "shift+Right", "Left"], (9, 2))):
                check_picked(pick_by_keys(binary, display, at, keys, env),
                             (at[0] + dx, at[1] + dy), f"scale {scale}, from {at}, keys {keys}")
    # F9 in the window, the pointer left where it was.
    app = commands.ScaledApp(binary, display, 1.75)
    try:
        window = commands.MainWindow(display, app, "Orvo-Tintwell 1.20", 1.75)
        # Beside the window (the frozen screen shows the window too).
        x = window.left + window.width + 31
        check(x + 2 < WIDTH, f"no room right of the window at {window.left},{window.width}")
        for at, keys, (dx, dy) in (((x, 601), [], (0, 0)), ((x + 1, 603), ["Up"], (0, -1))):
            pointer_to(display, *at)
            window.xdotool("key", "F9")
            overlay = wait_for_overlay(display, app.proc.pid)
            for key in keys + ["Return"]:
                xdotool(display, "key", key)
            support.wait_while_shown(display, overlay, "Enter did not end the pick")
            got = commands.copied_code(window)
            want = code(pattern(at[0] + dx, at[1] + dy))
            check(got == want, f"F9 at scale 1.75 from {at}, keys {keys}: picked {got!r}, "
                               f"expected {want}")
    finally:
        app.stop()


def case_no_monitor(binary, _display):
    """With the pointer where no monitor shows the X screen (below a shorter monitor, in a gap
    between two), Enter, Space and a click pick nothing and the pick stays open; back on a
    monitor, Enter picks there."""
    for size, monitors, start, off, back in (
            ("2304x800", (("LEFT", "1280/339x800/212+0+0"), ("RIGHT", "1024/271x768/203+1280+0")),
             (2000, 790), (2000, 790), (2000, 700)),
            ("2800x800", (("LEFT", "1280/339x800/212+0+0"), ("RIGHT", "1024/271x768/203+1400+0")),
             (1340, 400), (1300, 500), (1279, 500)),
            # Started on a monitor, then moved off it.
            ("2304x800", (("LEFT", "1280/339x800/212+0+0"), ("RIGHT", "1024/271x768/203+1280+0")),
             (1500, 300), (1290, 795), (1290, 767))):
        desk = Desk(size, monitors)
        try:
            then = [("mousemove", *off), ("key", "Return"), ("key", "space"), ("click", 1),
                    ("mousemove", *back)]
            check_picked(pick_by_keys(binary, desk.display, start, [], then=then), back,
                         f"{size}, off the monitors at {off}")
        finally:
            desk.stop()


def case_outer_edge(binary, _display):
    """A monitor that reaches past the X screen's edge (RandR allows it): the arrow keys stop
    where the X screen ends, the loupe stays whole on the X screen, nothing beyond is picked."""
    desk = Desk("1280x1024", (("OUT", "1280/339x800/212+-300+100"),))
    try:
        # Several keys at once: the X server holds the pointer on the X screen, and a single
        # key's own pointer move could carry the hot spot back by itself.
        for at, keys, where in (((0, 500), ["Left"] * 5, (0, 500)),
                                ((5, 500), ["shift+Left"] * 3 + ["Right"], (1, 500)),
                                ((3, 100), ["Up"] * 2 + ["Left"] * 4 + ["Down"], (0, 101))):
            check_picked(pick_by_keys(binary, desk.display, at, keys), where,
                         f"monitor at -300+100, from {at}, keys {keys}")
    finally:
        desk.stop()
    desk = Desk("1280x1024", (("TALL", "1280/339x1200/318+0+0"),))
    try:
        at = (600, 1020)
        pointer_to(desk.display, *at)
        app = support.App(binary, desk.display, ["--pick"])
        try:
            wait_for_overlay(desk.display, app.proc.pid)
            # The loupe beside the pointer, on the X screen: above it, as below is no room.
            above = (at[0] - 150, at[1] - 200, 300, 190)

            def loupe_above():
                _, _, root = support.capture(desk.display, "root")
                check(differences(root, lambda x, y: pattern(x, y), above, step=2),
                      "the loupe is not shown above the pointer at the X screen's bottom")
            support.eventually(loupe_above)
            xdotool(desk.display, "key", "shift+Down")
            xdotool(desk.display, "key", "Down")
            xdotool(desk.display, "key", "Return")
            out, _ = app.proc.communicate(timeout=support.TIMEOUT)
            check_picked((app.proc.returncode, out.decode()), (600, 1023),
                         "monitor taller than the X screen, Shift+Down at the bottom")
        finally:
            app.stop()
    finally:
        desk.stop()


def case_key_burst(binary, display):
    """A hundred arrow keys sent at once: each one is one step, none is lost."""
    show_pattern(display)
    for scale in (1, 1, 1, 1.75):
        for keys, (dx, dy) in ((["Right"] * 100, (100, 0)),
                               (["Left"] * 60 + ["Down"] * 40, (-60, 40))):
            env = {"QT_SCALE_FACTOR": str(scale)}
            check_picked(pick_by_keys(binary, display, (400, 300), keys, env),
                         (400 + dx, 300 + dy), f"scale {scale}, {len(keys)} keys at once")


def pointer_is_at(display, x, y):
    out = xdotool(display, "getmouselocation", "--shell")
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    check((int(values["X"]), int(values["Y"])) == (x, y), f"the pointer is not at {x},{y}")


def case_move_onto_a_warp(binary, display):
    """Arrow keys move the pointer with the hot spot; the pointer then moved by hand back onto
    a pixel a key took it to is a move of the user's, and Enter picks there."""
    show_pattern(display)
    for scale in (1, 1.75, 2):
        pointer_to(display, 400, 300)
        app = support.App(binary, display, ["--pick"], extra_env={"QT_SCALE_FACTOR": str(scale)})
        try:
            wait_for_overlay(display, app.proc.pid)
            xdotool(display, "key", "--delay", 0, "Right", "Right", "Right")
            support.eventually(lambda: pointer_is_at(display, 403, 300))
            pointer_to(display, 401, 300)
            xdotool(display, "key", "Return")
            out, _ = app.proc.communicate(timeout=support.TIMEOUT)
            check_picked((app.proc.returncode, out.decode()), (401, 300),
                         f"scale {scale}, Right x3 from 400,300, then the pointer to 401,300")
        finally:
            app.stop()


def case_mixed_scales(binary, _display):
    """Monitors at different scales (1.75 and 1): every device pixel of both monitors is frozen
    (none shows the desktop changing underneath), the loupe at the boundary shows the other
    monitor's real pixels, and the pick is exact."""
    desk = TwoMonitors()
    display = desk.display
    try:
        at = (1279, 400)
        pointer_to(display, *at)
        app = support.App(binary, display, ["--pick"],
                          extra_env={"QT_SCREEN_SCALE_FACTORS": "LEFT=1.75;RIGHT=1"})
        try:
            wait_for_overlay(display, app.proc.pid)
            beyond = pattern(1281, 400)

            def loupe_shows_beyond():
                width, height, root = support.capture(display, "root")
                shown = sum(1 for y in range(0, height) for x in range(1000, 1280)
                            if root(x, y) == beyond)
                check(shown >= 10, f"the loupe at {at} does not show the right monitor's "
                                   f"pixel 1281,400 ({shown} pixels show it)")
            support.eventually(loupe_shows_beyond)
            # The desktop underneath changes: wherever the overlays leave a gap, it shows.
            solid = (0x12, 0x34, 0x56)
            tool(display, "xsetroot", "-solid", code(solid))
            support.eventually(lambda: check(support.capture(display, "root")[2](2000, 790)
                                             == solid, "the root window did not change"))
            width, height, root = support.capture(display, "root")
            gaps = [(x, y) for (left, top, w, h) in (TwoMonitors.LEFT, TwoMonitors.RIGHT)
                    for y in range(top, top + h) for x in range(left, left + w)
                    if root(x, y) == solid]
            check(not gaps, f"{len(gaps)} device pixels of the monitors are not frozen, "
                            f"e.g. {gaps[:3]}")
            xdotool(display, "key", "Return")
            out, _ = app.proc.communicate(timeout=support.TIMEOUT)
            check_picked((app.proc.returncode, out.decode()), at, "mixed scales, Enter")
        finally:
            app.stop()
    finally:
        desk.stop()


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
            pointer_to(display, *at)
            _, _, before = support.capture(display, "root")
            window.xdotool("key", "F9")
            overlay = wait_for_overlay(display, pid)
            pointer_to(display, at[0] + 1, at[1])

            def one_loupe():
                _, _, root = support.capture(display, "root")
                check(differences(root, before, shows), f"no loupe beside the pointer at {at}")
                # The hex box's text cursor blinks in the window: not a loupe.
                left, top, right, bottom = window.control_rect(commands.HEX_BOX)
                stray = [(x, y) for x, y in differences(root, before, blank)
                         if not (left <= x < right and top <= y < bottom)]
                check(not stray, f"pointer at {at}: a loupe on the other monitor, {stray[:3]}")
            support.eventually(one_loupe)
            xdotool(display, "key", "Escape")
            support.wait_while_shown(display, overlay, "Esc did not end the pick")

        for start, key, dx in (((1279, 300), "Right", 1), ((1280, 300), "Left", -1),
                               ((1279, 790), "Right", 0)):
            window.xdotool("key", "F9")
            overlay = wait_for_overlay(display, pid)
            pointer_to(display, *start)
            xdotool(display, "key", key)
            xdotool(display, "key", "Return")
            support.wait_while_shown(display, overlay, "Enter did not end the pick")
            got = commands.copied_code(window)
            want = code(pattern(start[0] + dx, start[1]))
            check(got == want, f"{key} from {start}: picked {got!r}, expected {want}")

        # The pointer below the right monitor, on no monitor: Esc ends the pick there too and
        # never reaches the window (where it would reset the colour to black).
        before = commands.copied_code(window)
        pointer_to(display, 2000, 790)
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


# Xlib through ctypes, for the small programs below that take grabs of their own.
XLIB = support.XLIB + r"""
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_int, ctypes.c_ulong]
"""

# Holds the keyboard or the pointer grab on the root window until its standard input closes.
GRAB_HOLDER = XLIB + r"""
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


# Exits 1 when another client holds the keyboard (its own grab is refused), else 0.
KEYBOARD_PROBE = XLIB + r"""
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
status = x.XGrabKeyboard(d, x.XDefaultRootWindow(d), 0, 1, 1, 0)
x.XCloseDisplay(d)
sys.exit(1 if status == 1 else 0)
"""


def keyboard_held(display):
    return subprocess.run([sys.executable, "-c", KEYBOARD_PROBE], env=support.x_env(display),
                          timeout=support.TIMEOUT).returncode == 1


def focused_overlay(display, pid):
    out = tool(display, "xdotool", "getwindowfocus", check_rc=False).strip()
    return out.isdigit() and int(out) in overlays(display, pid)


def case_menu_open_elsewhere(binary, display):
    """A second tintwell has its File menu open (F10), which holds the keyboard and the pointer.
    `--pick` then either holds the keyboard itself (the overlay has the focus only once it holds
    both grabs, and the arrow keys and Enter work there) or says in one line that another
    program holds the keyboard or pointer, exit code 1; never a frozen screen whose keys go to
    the menu. Either way the other program's menu is left as it was, open."""
    show_pattern(display)
    other = support.App(binary, display)
    try:
        other_window = commands.MainWindow(display, other, "Orvo-Tintwell 1.20")
        plain = visible_windows(display, other.proc.pid)
        other_window.xdotool("key", "F10")
        support.eventually(lambda: check(visible_windows(display, other.proc.pid) - plain,
                                         "F10 opened no menu in the other program"))
        with_menu = visible_windows(display, other.proc.pid)
        support.eventually(lambda: check(keyboard_held(display),
                                         "the other program's open menu holds no grab"))
        app = support.App(binary, display, ["--pick"])
        try:
            deadline = time.monotonic() + support.TIMEOUT
            while app.proc.poll() is None and not focused_overlay(display, app.proc.pid):
                check(time.monotonic() < deadline, "--pick neither took the keyboard nor gave up")
                time.sleep(0.05)
            if app.proc.poll() is None:
                # Away from the other window, which the frozen screen shows too.
                pointer_to(display, 100, 900)
                xdotool(display, "key", "Right")
                xdotool(display, "key", "Return")
            try:
                out, err = app.proc.communicate(timeout=support.TIMEOUT)
            except subprocess.TimeoutExpired:
                raise support.Failure("the keys went past the overlay: --pick did not end")
            lines = err.decode().splitlines()
            if app.proc.returncode == 0:
                check(out.decode() == code(pattern(101, 900)) + "\n", f"printed {out!r}")
            else:
                check(app.proc.returncode == 1 and out == b"" and len(lines) == 1 and
                      lines[0].endswith("another program holds the keyboard or pointer."),
                      f"exit code {app.proc.returncode}, printed {out!r}, said {lines}")
                check(visible_windows(display, other.proc.pid) == with_menu,
                      "the other program's menu did not stay as it was")
        finally:
            app.stop()
    finally:
        other.stop()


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
    "keyboard_only": case_keyboard_only,
    "no_monitor": case_no_monitor,
    "outer_edge": case_outer_edge,
    "key_burst": case_key_burst,
    "move_onto_a_warp": case_move_onto_a_warp,
    "mixed_scales": case_mixed_scales,
    "menu_open_elsewhere": case_menu_open_elsewhere,
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
