"""What the end-to-end scripts beside this file share: an Xvfb of their own, the program's
environment, running the program, finding and looking at its windows with xdotool, xprop,
xwininfo and ImageMagick's import, and the runner that takes the cases one by one."""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import traceback

import private_bus
from xvfb import Xvfb, stop_process  # noqa: F401 (the scripts reach both through this module)

TIMEOUT = 20.0


def _read_layout():
    """The main window's layout table, printed by the print_layout program that the build makes
    from the window's own header: named by TINTWELL_PRINT_LAYOUT (CTest sets it), or found in
    the build folder beside the tintwell binary given as the first argument."""
    program = os.environ.get("TINTWELL_PRINT_LAYOUT")
    if not program and len(sys.argv) > 1:
        program = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "tests",
                               "print_layout")
    if not program or not os.access(program, os.X_OK):
        sys.exit(f"{os.path.basename(sys.argv[0])}: no print_layout program "
                 f"(set TINTWELL_PRINT_LAYOUT)")
    return json.loads(subprocess.run([program], capture_output=True, check=True,
                                     timeout=TIMEOUT).stdout)


LAYOUT = _read_layout()
CLIENT_WIDTH, CLIENT_HEIGHT = LAYOUT["client"]


def control(name):
    """A control's rectangle in client coordinates: left, top, width, height."""
    return tuple(LAYOUT["controls"][name])

# A private runtime directory for the program, set by run_cases.
RUNTIME_DIR = ""


class Failure(Exception):
    pass


class Skip(Exception):
    """A case that cannot run here (a right the machine does not give): says why."""


# How long a check that something does NOT happen looks: there is no condition to wait for.
QUIET = 0.2


def eventually(check_once, seconds=TIMEOUT):
    """Runs check_once until it passes (raises no Failure), for at most `seconds`; returns what
    it returns. The way to wait for anything the program does."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            return check_once()
        except Failure:
            if time.monotonic() >= deadline:
                raise
            time.sleep(0.05)


def check(condition, message):
    if not condition:
        raise Failure(message)


def base_env():
    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                 "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY"):
        env.pop(name, None)
    env["LANG"] = "C.UTF-8"
    # Qt warns once about a missing runtime directory; give it one so stderr holds only ours.
    env["XDG_RUNTIME_DIR"] = RUNTIME_DIR
    env["QT_LOGGING_RULES"] = "qt.qpa.*=false"
    return env


def x_env(display):
    env = base_env()
    env["DISPLAY"] = display
    return env


# The opening of the small Xlib programs (through ctypes) that tests run beside the program to
# hold a grab or the clipboard as another program would: libX11, a display, its root window.
XLIB = r"""
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
"""


def tool(display, *args, check_rc=True):
    result = subprocess.run(list(args), env=x_env(display), capture_output=True, timeout=TIMEOUT)
    if check_rc and result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode(errors="replace")


def wait_for_window(display, pid, title_regex, visible=True):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        args = ["xdotool", "search", "--all", "--pid", str(pid), "--name", title_regex]
        if visible:
            args.insert(2, "--onlyvisible")
        out = tool(display, *args, check_rc=False).split()
        if out:
            return int(out[0])
        time.sleep(0.05)
    raise Failure(f"no window named /{title_regex}/ was mapped within {TIMEOUT} s")


def window_shown(display, window):
    """True while the window exists and is mapped."""
    result = subprocess.run(["xwininfo", "-id", str(window)], env=x_env(display),
                            capture_output=True, timeout=TIMEOUT)
    return result.returncode == 0 and b"Map State: IsViewable" in result.stdout


def wait_while_shown(display, window, message):
    """Waits for the window to go; fails with `message` when it is still shown after TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while window_shown(display, window):
        check(time.monotonic() < deadline, message)
        time.sleep(0.05)


def window_name(display, window):
    out = tool(display, "xprop", "-id", str(window), "_NET_WM_NAME", "WM_NAME")
    names = re.findall(r'= "(.*)"', out)
    check(names, f"window {window} has no name: {out!r}")
    return names


def capture(display, window):
    """The window's pixels as (width, height, rows of (r, g, b))."""
    data = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                          env=x_env(display), capture_output=True, timeout=TIMEOUT, check=True).stdout
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected picture format from import")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    def pixel(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])
    return width, height, pixel


def close_enough(actual, expected, tolerance=8):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


class PrivateBus:
    """A session bus of the test's own (private_bus.py's configuration) that stays up while a
    case starts several programs on it, in a folder of `runtime`: its only service folder is an
    empty one of its own, so that nothing installed on the machine (a real desktop portal, a
    screen reader) can be started on it. self.address is for DBUS_SESSION_BUS_ADDRESS."""

    def __init__(self, runtime):
        folder = tempfile.mkdtemp(prefix="bus-", dir=runtime)
        services = os.path.join(folder, "services")
        os.mkdir(services)
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(private_bus.CONFIG.format(folder=folder, services=services))
        self.proc = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                                      "--print-address=1"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.address = self.proc.stdout.readline().decode().strip()
        if not self.address:
            self.stop()
            raise Failure("the private session bus did not start")

    def stop(self):
        stop_process(self.proc)


class App:
    """The program on the display, in the language `lang`, with `extra_env` added."""

    def __init__(self, binary, display, args=(), lang="C.UTF-8", extra_env=None):
        env = x_env(display)
        env["LANG"] = lang
        env.update(extra_env or {})
        self.proc = subprocess.Popen([binary, *args], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        return self.proc.communicate()


def quit_with_ctrl_q(display, app, window, context=""):
    """Ctrl+Q in the window must end the program with exit code 0; `context` starts the message
    of a failure."""
    tool(display, "xdotool", "windowfocus", "--sync", str(window))
    tool(display, "xdotool", "key", "ctrl+q")
    try:
        app.proc.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{context}Ctrl+Q did not end the program")
    check(app.proc.returncode == 0, f"exit code {app.proc.returncode} after Ctrl+Q")


def run_cases(usage, cases, default=None):
    """The main function of a script: `sys.argv` holds the binary and optionally the names of
    the cases to run (when none: those of `default`, or all). Each case gets the binary and the
    display of one Xvfb shared by all. Returns the exit code: 0 when every case passed or was
    skipped, 1 when one failed, 2 for a usage error, 77 (CTest's mark of a skipped test, where
    the test says so) when every case was skipped."""
    global RUNTIME_DIR
    if len(sys.argv) < 2:
        print(usage, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(default if default is not None else cases)
    unknown = [n for n in names if n not in cases]
    if unknown:
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        print(f"{script}: unknown case {unknown[0]!r}", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="tintwell-e2e-") as runtime:
        os.chmod(runtime, 0o700)
        RUNTIME_DIR = runtime
        xvfb = Xvfb()
        failures = skipped = 0
        try:
            for name in names:
                try:
                    cases[name](binary, xvfb.display)
                    print(f"PASS   {name}")
                except Skip as why:
                    skipped += 1
                    print(f"SKIP   {name}: {why}")
                except Failure as e:
                    failures += 1
                    print(f"FAIL!  {name}: {e}")
                except Exception:
                    failures += 1
                    print(f"FAIL!  {name}: error")
                    traceback.print_exc()
                sys.stdout.flush()
        finally:
            xvfb.stop()
    print(f"{len(names) - failures - skipped} passed, {skipped} skipped, {failures} failed")
    if failures:
        return 1
    return 77 if skipped == len(names) else 0
