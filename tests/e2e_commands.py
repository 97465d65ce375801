#!/usr/bin/env python3
"""End-to-end checks of the main window's commands and pointer picking, on the real tintwell
binary under its own Xvfb.

Usage: e2e_commands.py TINTWELL [CASE...]

Drives the program with xdotool, reads the clipboard with xclip and the screen with ImageMagick's
import, through the Xvfb and window helpers of e2e_support.py beside this file. Without CASE
arguments every case runs. Exit code 0 when every case passes.
"""
import os
import re
import signal
import subprocess
import sys
import time

# CTest runs this script by its path in the source tree; the shared helpers lie beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as support  # noqa: E402
from e2e_support import CLIENT_HEIGHT, check, eventually, run_cases, tool  # noqa: E402

# Controls in client coordinates: left, top, width, height.
PB_G = support.control("pbG")
SPECTRUM_1 = support.control("ImageSpectrum1")
SPECTRUM_2 = support.control("ImageSpectrum2")
SWATCH = support.control("pbColor")
HEX_BOX = support.control("txtHexValue")


class ScaledApp(support.App):
    """The program at a display scale (QT_SCALE_FACTOR), in English."""

    def __init__(self, binary, display, scale):
        super().__init__(binary, display, extra_env={"QT_SCALE_FACTOR": str(scale)})


class MainWindow:
    """The main window of a running program: where its client area lies on the screen, in
    device pixels (logical client positions times `scale`)."""

    def __init__(self, display, app, title, scale=1):
        self.display = display
        self.app = app
        self.scale = scale
        self.id = support.wait_for_window(display, app.proc.pid, "^" + re.escape(title) + "$")
        # Without a window manager the window may still be moving into place when it maps.
        deadline = time.monotonic() + support.TIMEOUT
        previous = None
        while time.monotonic() < deadline:
            current = self._geometry()
            if current == previous:
                break
            previous = current
            time.sleep(0.2)
        self.left, self.top, self.width, self.height = previous
        self.menu = self.height - CLIENT_HEIGHT * scale
        check(0 < self.menu < 80 * scale,
              f"menu bar height {self.menu} from window height {self.height}")
        tool(display, "xdotool", "windowfocus", "--sync", str(self.id))

    def _geometry(self):
        out = tool(self.display, "xwininfo", "-id", str(self.id))
        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def screen(self, x, y):
        """A point of the client area on the screen."""
        return (round(self.left + x * self.scale),
                round(self.top + self.menu + y * self.scale))

    def control_rect(self, control):
        """The control's rectangle on the screen: left, top, right, bottom (exclusive)."""
        left, top = self.screen(control[0], control[1])
        right, bottom = self.screen(control[0] + control[2], control[1] + control[3])
        return left, top, right, bottom

    def xdotool(self, *args):
        return tool(self.display, "xdotool", *[str(a) for a in args])

    def move(self, x, y):
        # No --sync: while a drag lasts the program puts the pointer back, and --sync would wait
        # for a position that never comes. The pointer has settled when two looks agree.
        self.xdotool("mousemove", x, y)
        self.settled_pointer()

    def settled_pointer(self):
        """The pointer's position once it has stopped moving (the program may still be putting
        it back inside a control)."""
        last = [None]

        def still():
            now = self.pointer()
            moved = now != last[0]
            last[0] = now
            check(not moved, f"the pointer is still moving: at {now}")
            return now
        return eventually(still)

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def double_click(self, control):
        x, y = self.screen(control[0] + control[2] // 2, control[1] + control[3] // 2)
        self.move(x, y)
        self.xdotool("click", "--repeat", 2, "--delay", 80, 1)

    def capture(self):
        width, height, pixel = support.capture(self.display, self.id)
        return lambda x, y: pixel(x, y + self.menu)


def clipboard(display):
    """The clipboard's text, or None when nobody holds the clipboard."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                            env=support.x_env(display), capture_output=True,
                            timeout=support.TIMEOUT)
    return result.stdout.decode(errors="replace") if result.returncode == 0 else None


def set_clipboard(display, text):
    """Puts `text` on the clipboard; xclip stays in the background to serve it."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(),
                   env=support.x_env(display), timeout=support.TIMEOUT, check=True)


def copied_code(window):
    """The hex box's text, by way of a double-click on the swatch: the clipboard first holds a
    marker, and the copy is whatever replaces it."""
    marker = "(nothing copied yet)"
    set_clipboard(window.display, marker)
    eventually(lambda: check(clipboard(window.display) == marker, "the marker is not served"))
    window.double_click(SWATCH)

    def copied():
        text = clipboard(window.display)
        check(text not in (None, marker), "the double-click copied nothing")
        return text
    return eventually(copied)


def swatch_shows(window, colour):
    """Waits until the swatch's middle shows `colour`."""
    def look():
        pixel = window.capture()
        seen = pixel(SWATCH[0] + SWATCH[2] // 2, SWATCH[1] + SWATCH[3] // 2)
        check(seen == colour, f"swatch shows {seen}, expected {colour}")
    eventually(look)


def drag_past_edge(window, control, start, outside):
    """Presses on `control` at client point `start`, drags to the screen point `outside` and
    returns the pointer position seen while the button is still down."""
    window.move(*window.screen(*start))
    window.xdotool("mousedown", 1)
    x, y = window.screen(*start)
    # Several moves on the way out, then the far point, as a hand would.
    for step in range(1, 5):
        window.move(x + (outside[0] - x) * step // 4, y + (outside[1] - y) * step // 4)
    seen = window.settled_pointer()
    window.xdotool("mouseup", 1)
    return seen


def inside(point, rect, slack=0):
    """Inside the rectangle; `slack` device pixels allow for rounding at fractional scales."""
    return (rect[0] - slack <= point[0] < rect[2] + slack
            and rect[1] - slack <= point[1] < rect[3] + slack)


# Cases -----------------------------------------------------------------------------------------

def case_drag_past_edge(binary, display):
    """A drag past a control's edge keeps the pointer inside the control and picks the colour
    at the edge: the bottom of the vertical spectrum and the ends of the horizontal one are
    red, the right end of the green bar is full green."""
    app = support.App(binary, display, [], "C.UTF-8")
    try:
        window = MainWindow(display, app, "Orvo-Tintwell 1.20")
        runs = [
            ("vertical spectrum, below", SPECTRUM_2, (336, 200), lambda r: (r[0] + 16, 1020),
             "#FF0000"),
            ("vertical spectrum, down and right", SPECTRUM_2, (330, 300),
             lambda r: (r[2] + 150, r[3] + 90), "#FF0000"),
            ("horizontal spectrum, left", SPECTRUM_1, (150, 408), lambda r: (2, r[1] + 10),
             "#FF0000"),
            ("green bar, right", PB_G, (120, 148), lambda r: (1275, r[1] - 60), "#00FF00"),
        ]
        for name, control, start, target, expected in runs:
            # Back to black, so the bars are known; the program takes the key before the
            # pointer events that follow it.
            window.xdotool("key", "Escape")
            rect = window.control_rect(control)
            seen = drag_past_edge(window, control, start, target(rect))
            check(inside(seen, rect), f"{name}: the pointer left the control: at {seen}, "
                                      f"control {rect}")
            code = copied_code(window)
            check(code == expected, f"{name}: picked {code!r}, expected {expected}")
            # After the release the pointer is free again.
            window.move(5, 5)
            check(window.pointer() == (5, 5), f"{name}: the pointer is still held after release")
    finally:
        app.stop()


def case_drag_past_edge_scaled(binary, display):
    """At display scales 1.5 and 2 a drag past the vertical spectrum's bottom still holds the
    pointer on the control and picks its bottom colour."""
    for scale in (1.5, 2):
        app = ScaledApp(binary, display, scale)
        try:
            window = MainWindow(display, app, "Orvo-Tintwell 1.20", scale)
            rect = window.control_rect(SPECTRUM_2)
            seen = drag_past_edge(window, SPECTRUM_2, (336, 200), (rect[2] + 200, 1020))
            check(inside(seen, rect, slack=1),
                  f"scale {scale}: the pointer left the control: at {seen}, control {rect}")
            code = copied_code(window)
            check(code == "#FF0000", f"scale {scale}: picked {code!r}, expected #FF0000")
        finally:
            app.stop()


def case_clipboard_and_preview(binary, display):
    """A typed code applied with Enter, copied by a double-click on the swatch; F12 fills the
    whole screen with it and a key ends the preview, leaving the main window as it was."""
    app = support.App(binary, display, [], "C.UTF-8")
    try:
        window = MainWindow(display, app, "Orvo-Tintwell 1.20")
        check(copied_code(window) == "#000000", "the start colour was not copied as #000000")

        hx, hy = window.screen(HEX_BOX[0] + 40, HEX_BOX[1] + HEX_BOX[3] // 2)
        window.move(hx, hy)
        window.xdotool("click", 1)
        window.xdotool("key", "ctrl+a")
        window.xdotool("type", "--delay", 30, "#3366cc")
        window.xdotool("key", "Return")
        colour = (0x33, 0x66, 0xCC)
        swatch_shows(window, colour)
        code = copied_code(window)
        check(code == "#3366CC", f"the applied code was copied as {code!r}")

        window.xdotool("key", "F12")
        preview = support.wait_for_window(display, app.proc.pid, "^Test$")

        def whole_screen():
            width, height, root = support.capture(display, "root")
            for x, y in [(0, 0), (width // 2, height // 2), (width - 1, height - 1),
                         (width - 1, 0), (0, height - 1)]:
                check(root(x, y) == colour,
                      f"screen pixel {x},{y} is {root(x, y)} during the preview")
        eventually(whole_screen)
        window.xdotool("key", "space")
        support.wait_while_shown(display, preview, "a key did not end the preview")
        check(app.proc.poll() is None, "the program ended with the preview")
        swatch_shows(window, colour)
        check(copied_code(window) == "#3366CC", "the hex box changed with the preview")
    finally:
        app.stop()


def case_about_and_quit(binary, display):
    """In Swedish, F1 opens the about box titled "Om Tintwell 1.20"; Ctrl+Q ends the program
    with exit code 0."""
    app = support.App(binary, display, [], "sv_SE.UTF-8")
    try:
        window = MainWindow(display, app, "Tintwell 1.20")
        window.xdotool("key", "F1")
        about = support.wait_for_window(display, app.proc.pid, r"^Om Tintwell 1\.20$")
        names = support.window_name(display, about)
        check(all(n == "Om Tintwell 1.20" for n in names), f"about box titled {names}")
        tool(display, "xdotool", "windowfocus", "--sync", str(about))
        tool(display, "xdotool", "key", "Return")
        support.wait_while_shown(display, about, "Return did not close the about box")
        support.quit_with_ctrl_q(display, app, window.id)
    finally:
        app.stop()


def case_colour_codes(binary, display):
    """In Swedish, started with --colour in hsl(): the swatch's context menu copies the colour
    as hsl(), and Ctrl+Shift+V takes a colour in floats from the clipboard."""
    app = support.App(binary, display, ["--colour", "hsl(270deg 50% 40%)"], "sv_SE.UTF-8")
    try:
        window = MainWindow(display, app, "Tintwell 1.20")
        swatch_shows(window, (0x66, 0x33, 0x99))
        marker = "(nothing copied yet)"
        set_clipboard(display, marker)
        eventually(lambda: check(clipboard(display) == marker, "the marker is not served"))
        x, y = window.screen(SWATCH[0] + SWATCH[2] // 2, SWATCH[1] + SWATCH[3] // 2)
        window.move(x, y)
        window.xdotool("click", 3)
        # The fourth item is the code in hsl().
        window.xdotool("key", "--delay", 100, "Down", "Down", "Down", "Down", "Return")
        eventually(lambda: check(clipboard(display) == "hsl(270, 50%, 40%)",
                                 f"copied {clipboard(display)!r}"))

        set_clipboard(display, " 0.2, 0.4, 0.8\n")
        tool(display, "xdotool", "windowfocus", "--sync", str(window.id))
        window.xdotool("key", "ctrl+shift+v")
        swatch_shows(window, (0x33, 0x66, 0xCC))
        support.quit_with_ctrl_q(display, app, window.id)
    finally:
        app.stop()


# A clipboard owner that never answers, as a stopped or hung program: it takes the clipboard,
# prints "owner", then counts the questions it is asked (SelectionRequest events), one line each.
SILENT_OWNER = support.XLIB + r"""
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
d = x.XOpenDisplay(None)
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)
clipboard = x.XInternAtom(d, b"CLIPBOARD", 0)
x.XSetSelectionOwner(d, clipboard, w, 0)
if x.XGetSelectionOwner(d, clipboard) != w:
    sys.exit(1)
print("owner", flush=True)
event = ctypes.create_string_buffer(192)
while True:
    x.XNextEvent(d, event)
    if ctypes.c_int.from_buffer(event).value == 30:
        print("request", flush=True)
"""


def case_paste_from_silent_owner(binary, display):
    """Paste Colour while the program that holds the clipboard does not answer: it is asked
    once (one of Qt's waits, not three), then a message box says so (its text is checked in
    tst_commands); the window goes on."""
    app = support.App(binary, display, [], "C.UTF-8")
    owner = None
    try:
        title = "Orvo-Tintwell 1.20"
        window = MainWindow(display, app, title)
        owner = subprocess.Popen([sys.executable, "-c", SILENT_OWNER], env=support.x_env(display),
                                 stdout=subprocess.PIPE, text=True)
        check(owner.stdout.readline().strip() == "owner", "the silent owner has no clipboard")
        tool(display, "xdotool", "windowfocus", "--sync", str(window.id))
        window.xdotool("key", "ctrl+shift+v")

        def message_box():
            found = tool(display, "xdotool", "search", "--all", "--onlyvisible", "--pid",
                         str(app.proc.pid), "--name", "^" + re.escape(title) + "$",
                         check_rc=False).split()
            others = [int(w) for w in found if int(w) != window.id]
            check(others, "no message box after Paste Colour")
            return others[0]
        box = eventually(message_box, seconds=support.TIMEOUT + 10)
        owner.kill()
        questions = owner.communicate()[0].split().count("request")
        check(questions == 1, f"the clipboard's owner was asked {questions} times")
        tool(display, "xdotool", "windowfocus", "--sync", str(box))
        tool(display, "xdotool", "key", "Return")
        support.wait_while_shown(display, box, "Return did not close the message box")
        support.quit_with_ctrl_q(display, app, window.id)
    finally:
        if owner and owner.poll() is None:
            owner.kill()
            owner.communicate()
        app.stop()


CASES = {
    "drag_past_edge": case_drag_past_edge,
    "drag_past_edge_scaled": case_drag_past_edge_scaled,
    "clipboard_and_preview": case_clipboard_and_preview,
    "about_and_quit": case_about_and_quit,
    "colour_codes": case_colour_codes,
    "paste_from_silent_owner": case_paste_from_silent_owner,
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
