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

WIDTH, HEIGHT = 1280, 1024
OVERLAY_TITLE = "^Tintwell: pick a colour$"


def pattern(x, y):
    return (x % 256, y % 256, 16 * (x // 256 % 16) + y // 256 % 16)


def code(rgb):
    return "#%02X%02X%02X" % rgb


def show_pattern(display):
    """Sets the root window's background to the pattern, once per display."""
    if getattr(show_pattern, "done", None) == display:
        return
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
        f.write(b"P6 %d %d 255\n" % (WIDTH, HEIGHT))
        f.write(b"".join(bytes(c for x in range(WIDTH) for c in pattern(x, y))
                         for y in range(HEIGHT)))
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
        if root(700, 900) == pattern(700, 900) and root(3, 5) == pattern(3, 5):
            break
        check(time.monotonic() < deadline, "the root window does not show the pattern")
        time.sleep(0.1)
    show_pattern.done = display


def wait_for_overlay(display, pid):
    """The picker's overlay, mapped and holding the keyboard."""
    overlay = support.wait_for_window(display, pid, OVERLAY_TITLE)
    deadline = time.monotonic() + support.TIMEOUT
    # Before the overlay takes it, the focus may be on no window at all, which xdotool reports
    # as an error: look again.
    while tool(display, "xdotool", "getwindowfocus", check_rc=False).strip() != str(overlay):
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
    """`tintwell --pick` prints the picked colour and exits 0; Esc ends it with exit code 1 and
    nothing printed; without a display it says so in one line and exits 1."""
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
    finally:
        app.stop()

    env = support.base_env()
    result = subprocess.run([binary, "--pick"], env=env, capture_output=True,
                            timeout=support.TIMEOUT)
    lines = result.stderr.decode().splitlines()
    check(result.returncode == 1, f"exit code {result.returncode} without a display")
    check(len(lines) == 1 and "display" in lines[0], f"without a display: {lines}")
    check(result.stdout == b"", f"printed {result.stdout!r} without a display")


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
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
