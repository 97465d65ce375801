#!/usr/bin/env python3
"""End-to-end checks of the real tintwell binary on Wayland.

Usage: e2e_wayland.py TINTWELL [CASE...]

Starts Xvfb on a free display (-displayfd) and Weston inside it (its X11 backend, pixman
rendering, a socket name of its own), runs the binary there with QT_QPA_PLATFORM=wayland and
drives it with xdotool on the Xvfb display, which Weston turns into Wayland input. The window
is found on the screen by its channel bars, its title in Weston's protocol log
(WAYLAND_DEBUG=server), the clipboard is read with wl-paste. Without CASE arguments every case
runs. Exit code 0 when every case passes.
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
from e2e_support import TIMEOUT, Failure, check, close_enough, eventually, run_cases, tool  # noqa: E402

# Controls in client coordinates (left, top, width, height), from the window's layout table.
PB_R = support.control("pbR")
PB_G = support.control("pbG")
SWATCH = support.control("pbColor")
HEX_BOX = support.control("txtHexValue")
BACKGROUND = (0x20, 0x40, 0x60)
OUTPUT = (800, 600)

WESTON_INI = """\
[core]
idle-time=0
require-input=false

[shell]
locking=false
close-animation=none
startup-animation=none
focus-animation=none
panel-position=none
background-color=0xff204060

# No on-screen keyboard over the window when a text field takes the focus.
[input-method]
path=
"""


class Weston:
    """Weston on the Xvfb `display`: its output fills the X screen, its socket is
    self.socket in the runtime directory, and its protocol log is self.log_path."""

    def __init__(self, display, runtime, xwayland=False):
        self.display = display
        self.runtime = runtime
        self.socket = f"tintwell-e2e-{os.getpid()}-{time.monotonic_ns() % 1000000}"
        self.ini = os.path.join(runtime, "weston.ini")
        with open(self.ini, "w") as f:
            f.write(WESTON_INI)
        self.log_path = os.path.join(runtime, self.socket + ".log")
        self.log = open(self.log_path, "wb")
        env = support.x_env(display)
        env["WAYLAND_DEBUG"] = "server"
        # Smaller than the X screen, so that each look at it is quick; it lies at 0,0.
        width, height = OUTPUT
        self.size = OUTPUT
        self.proc = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={self.socket}",
             f"--config={self.ini}", f"--width={width}", f"--height={height}"]
            + (["--xwayland"] if xwayland else []),
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        # Ready once the socket is there and the desktop shell has painted the background.
        deadline = time.monotonic() + TIMEOUT
        corner = None
        self.window = None
        while True:
            check(self.proc.poll() is None, f"weston ended at start: {self.tail()}")
            if self.window is None and os.path.exists(os.path.join(runtime, self.socket)):
                found = tool(display, "xdotool", "search", "--class", "^Weston Compositor$",
                             check_rc=False).split()
                self.window = int(found[0]) if found else None
            if self.window is not None:
                _, _, pixel = self.capture()
                # A corner: the pointer starts in the middle.
                corner = pixel(5, height - 5)
                if close_enough(corner, BACKGROUND, 2):
                    break
            check(time.monotonic() < deadline,
                  f"weston did not show its desktop: the screen corner is {corner}")
            time.sleep(0.1)

    def capture(self):
        """The output's pixels, as support.capture gives them."""
        return support.capture(self.display, str(self.window))

    def tail(self):
        with open(self.log_path, "rb") as f:
            return f.read()[-2000:].decode(errors="replace")

    def log_size(self):
        return os.path.getsize(self.log_path)

    def log_since(self, offset):
        with open(self.log_path, "rb") as f:
            f.seek(offset)
            return f.read().decode(errors="replace")

    def xwayland_display(self):
        """The X display of Weston's XWayland (started on the first client's connection)."""
        def listening():
            found = re.search(r"xserver listening on display (:\d+)", self.log_since(0))
            check(found, "weston's XWayland is not listening")
            return found.group(1)
        return eventually(listening)

    def env(self):
        env = support.base_env()
        env["WAYLAND_DISPLAY"] = self.socket
        return env

    def stop(self):
        support.stop_process(self.proc)
        self.log.close()


class WaylandApp:
    """The program on Weston, in the language `lang`; the X display is hidden from it."""

    def __init__(self, binary, weston, lang):
        env = weston.env()
        env["LANG"] = lang
        env["QT_QPA_PLATFORM"] = "wayland"
        self.proc = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        return self.proc.communicate()


def output_bytes(weston):
    """Weston's output as (width, height, bytes r g b row by row)."""
    data = subprocess.run(["import", "-window", str(weston.window), "-depth", "8", "ppm:-"],
                          env=support.x_env(weston.display), capture_output=True, timeout=TIMEOUT,
                          check=True).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    check(m is not None, "unexpected picture format from import")
    width, height = int(m.group(1)), int(m.group(2))
    return width, height, data[m.end():m.end() + width * height * 3]


def find_client_origin(weston):
    """Where the main window's client area (below the menu bar) lies on the screen, found by
    its red and green channel bars as they are at the start: black to pure red and black to
    pure green, as wide and as far apart as the layout table says."""
    width, height, data = output_bytes(weston)
    right = PB_R[0] + PB_R[2] - 1
    gap = PB_G[1] - PB_R[1]

    def pixel(x, y):
        i = (y * width + x) * 3
        return tuple(data[i:i + 3])

    start = 0
    while (i := data.find(b"\xff\x00\x00", start)) >= 0:
        start = i + 1
        if i % 3:
            continue
        y, x = divmod(i // 3, width)
        if x < right or y + gap >= height:
            continue
        if (pixel(x - PB_R[2] + 1, y) == (0, 0, 0)
                and close_enough(pixel(x, y + gap), (0, 255, 0), 2)
                and pixel(x - PB_R[2] + 1, y + gap) == (0, 0, 0)):
            return x - right, y - PB_R[1]
    raise Failure("the main window's channel bars are not on the screen")


def input_device(weston, since, kind):
    """The id of the wl_pointer or wl_keyboard (`kind`) that the first client to ask for one after
    the log offset `since` made: the program's, when `since` is from before its start."""
    found = re.search(rf"get_{kind}\(new id wl_{kind}@(\d+)\)", weston.log_since(since))
    check(found, f"the program asked for no wl_{kind}")
    return found.group(1)


def entered(weston, since, kind):
    """Checks that Weston's last word to the program's wl_pointer or wl_keyboard (`kind`) was
    an enter: the pointer is over the program's window, or the keyboard's focus is in it."""
    device = input_device(weston, since, kind)
    events = re.findall(rf"-> wl_{kind}@{device}\.(enter|leave)\(", weston.log_since(since))
    check(events and events[-1] == "enter", f"the program's wl_{kind} has not entered its window "
                                           f"(events: {events[-4:]})")


class Session:
    """A running program and where its window is; `since` is the offset of Weston's protocol log
    from before the program started."""

    def __init__(self, display, weston, app, since):
        self.display = display
        self.weston = weston
        self.app = app
        self.since = since
        self.left, self.top = eventually(lambda: find_client_origin(weston))

    def at(self, x, y):
        return str(self.left + x), str(self.top + y)

    def centre(self, control):
        return self.at(control[0] + control[2] // 2, control[1] + control[3] // 2)

    def xdotool(self, *args):
        tool(self.display, "xdotool", *args)

    @staticmethod
    def move(x, y):
        """xdotool's arguments that move the pointer to x, y on the X screen by way of the pixel
        beside it. A move to where the X pointer already is makes no motion event, and then
        Weston goes on believing in its own, older position (at its start, 0,0), so that a
        click would land there."""
        return ["mousemove", str(int(x) + 1), str(y), "mousemove", str(x), str(y)]

    def point_at_window(self):
        """Puts the pointer on the window's own background, left of the controls, and waits
        until Weston has told the program that the pointer is over its window."""
        self.xdotool(*self.move(*self.at(8, 8)))
        eventually(lambda: entered(self.weston, self.since, "pointer"))

    def focus(self):
        # A press on the window's own background changes nothing.
        self.point_at_window()
        self.xdotool("click", "1")
        eventually(lambda: entered(self.weston, self.since, "keyboard"))

    def swatch(self):
        _, _, pixel = self.weston.capture()
        return pixel(*map(int, self.centre(SWATCH)))

    def copied(self):
        """The hex box's text, by way of a double-click on the swatch, read with wl-paste."""
        self.xdotool(*self.move(*self.centre(SWATCH)), "click", "--repeat", "2",
                     "--delay", "80", "1")

        def read():
            result = subprocess.run(["wl-paste", "--no-newline"], env=self.weston.env(),
                                    capture_output=True, timeout=TIMEOUT)
            check(result.returncode == 0, f"wl-paste: {result.stderr.decode(errors='replace')}")
            return result.stdout.decode(errors="replace")

        return read()


def wait_for_title(weston, since, title):
    needle = f'set_title("{title}")'
    deadline = time.monotonic() + TIMEOUT
    while needle not in weston.log_since(since):
        check(time.monotonic() < deadline, f"no window titled {title!r} was set up")
        time.sleep(0.1)


def session_case(lang, title):
    def case(binary, display):
        weston = Weston(display, support.RUNTIME_DIR)
        app = None
        try:
            since = weston.log_size()
            app = WaylandApp(binary, weston, lang)
            wait_for_title(weston, since, title)
            s = Session(display, weston, app, since)

            # A code typed into the hex box and entered. The keys go to the program only once
            # its window has Weston's keyboard focus; its label's key Alt+H takes the focus
            # into the hex box wherever the pointer is.
            s.focus()
            s.xdotool("key", "alt+h")
            s.xdotool("key", "ctrl+a")
            s.xdotool("type", "#336699")
            s.xdotool("key", "Return")

            def entered():
                check(close_enough(s.swatch(), (0x33, 0x66, 0x99)),
                      f"swatch is {s.swatch()} after #336699 and Enter")

            eventually(entered)
            got = s.copied()
            check(got == "#336699", f"the swatch's double-click copied {got!r}")

            # A drag on the red bar that goes past its right edge picks the edge colour.
            y = PB_R[1] + PB_R[3] // 2
            width = weston.size[0]
            past = min(width - 1, s.left + PB_R[0] + PB_R[2] + 150)
            s.xdotool(*s.move(*s.at(100, y)), "mousedown", "1")
            s.xdotool("mousemove", str(past - 100), s.at(0, y)[1])
            s.xdotool("mousemove", str(past), s.at(0, y)[1], "mouseup", "1")

            def edge():
                check(close_enough(s.swatch(), (255, 0x66, 0x99)),
                      f"swatch is {s.swatch()} after a drag past the red bar's end")

            eventually(edge)
            got = s.copied()
            check(got == "#FF6699", f"after the drag the copy is {got!r}")

            # F12 covers the output in the colour; a key alone ends it.
            s.focus()
            s.xdotool("key", "F12")
            height = weston.size[1]

            def covered():
                _, _, pixel = weston.capture()
                # The corners: Weston draws the pointer above the preview.
                for x, yy in [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]:
                    check(close_enough(pixel(x, yy), (255, 0x66, 0x99)),
                          f"preview pixel {x},{yy} is {pixel(x, yy)}")

            eventually(covered)
            s.xdotool("key", "shift")

            def ended():
                _, _, pixel = weston.capture()
                check(close_enough(pixel(0, 0), BACKGROUND, 2),
                      f"after Shift the screen corner is {pixel(0, 0)}, not the desktop")

            eventually(ended)
            check(app.proc.poll() is None, "the program ended with the preview")

            # Ctrl+Q ends the program with exit code 0 and nothing on standard error.
            s.focus()
            s.xdotool("key", "ctrl+q")
            try:
                app.proc.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                raise Failure("Ctrl+Q did not end the program")
            _, err = app.proc.communicate()
            check(app.proc.returncode == 0,
                  f"exit code {app.proc.returncode} after Ctrl+Q; standard error ends: "
                  f"{err.decode(errors='replace')[-3000:]}")
            check(not err.strip(), f"stderr: {err.decode(errors='replace')!r}")
        finally:
            if app:
                app.stop()
            weston.stop()

    case.__doc__ = (f"LANG={lang}: the window titled {title!r}; a typed code, the swatch's "
                    f"copy, a drag past a bar's edge, F12 and Ctrl+Q.")
    return case


PORTAL_STANDIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "portal_standin.py")
# The stand-in portal needs the distribution's python, which has python3-dbus and python3-gi.
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def case_xwayland(binary, display):
    """X11 inside a Wayland session (the program on Weston's XWayland, as QT_QPA_PLATFORM=xcb
    runs it there): `--pick` and F9 go through the desktop portal (the stand-in on a private
    bus), never through a frozen screen, which XWayland shows black, also when the program is
    started without the session's environment. F9 names the window to the portal."""
    weston = Weston(display, support.RUNTIME_DIR, xwayland=True)
    bus = portal = app = None
    try:
        bus = support.PrivateBus(support.RUNTIME_DIR)
        env = weston.env()
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        portal = subprocess.Popen([SYSTEM_PYTHON, PORTAL_STANDIN, "color", "0.2", "0.4", "0.6"],
                                  env=env, stdout=subprocess.PIPE)
        check(portal.stdout.readline().strip() == b"ready", "the stand-in portal did not start")
        env["QT_QPA_PLATFORM"] = "xcb"
        env["XDG_SESSION_TYPE"] = "wayland"
        env["DISPLAY"] = weston.xwayland_display()

        # XWayland starts with its first X client, this one: from here on, the first pointer and
        # keyboard that a client asks Weston for are XWayland's, the program's windows' ones.
        since = weston.log_size()
        result = subprocess.run([binary, "--pick"], env=env, capture_output=True,
                                timeout=TIMEOUT * 2)
        check(result.returncode == 0 and result.stdout == b"#336699\n",
              f"--pick: exit code {result.returncode}, printed {result.stdout!r}, "
              f"said {result.stderr.decode(errors='replace')!r}")
        check(portal.stdout.readline().strip() == b"call", "--pick did not ask the portal")

        # Started without the session's environment (a systemd unit, cron, `env -i`), the
        # program still knows XWayland from the X server itself, and asks the portal.
        bare = {k: v for k, v in env.items() if k not in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
        result = subprocess.run([binary, "--pick"], env=bare, capture_output=True,
                                timeout=TIMEOUT * 2)
        check(result.returncode == 0 and result.stdout == b"#336699\n",
              f"--pick without WAYLAND_DISPLAY: exit code {result.returncode}, printed "
              f"{result.stdout!r}, said {result.stderr.decode(errors='replace')!r}")
        check(portal.stdout.readline().strip() == b"call",
              "--pick without WAYLAND_DISPLAY did not ask the portal")

        app = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        s = Session(display, weston, app, since)
        s.focus()
        s.xdotool("key", "F9")

        def picked():
            check(close_enough(s.swatch(), (0x33, 0x66, 0x99)),
                  f"swatch is {s.swatch()} after F9 through the portal")

        eventually(picked)
        call = portal.stdout.readline().decode().strip()
        check(re.fullmatch(r"call x11:[0-9a-f]+", call), f"F9 asked the portal with {call!r}")
    finally:
        if app and app.poll() is None:
            app.kill()
            app.communicate()
        if portal:
            support.stop_process(portal)
        if bus:
            bus.stop()
        weston.stop()


CASES = {
    "english": session_case("C.UTF-8", "Orvo-Tintwell 1.20"),
    "swedish": session_case("sv_SE.UTF-8", "Tintwell 1.20"),
    "xwayland": case_xwayland,
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
