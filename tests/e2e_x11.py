#!/usr/bin/env python3
"""End-to-end checks of the real tintwell binary under its own Xvfb.

Usage: e2e_x11.py TINTWELL [CASE...]

Starts Xvfb on a free display (-displayfd), runs the binary the way a user does and looks at it
with xdotool, xprop and ImageMagick's import. Without CASE arguments every case runs. Exit code 0
when every case passes.
"""
import os
import re
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time

# CTest runs this script by its path in the source tree; the shared helpers lie beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import (  # noqa: E402
    CLIENT_HEIGHT, CLIENT_WIDTH, QUIET, TIMEOUT, App, Failure, base_env, capture, check, close_enough,
    control, eventually,
    quit_with_ctrl_q, run_cases, tool, wait_for_window, wait_while_shown, window_name,
    window_shown)


def normal_hints(display, window):
    out = tool(display, "xprop", "-id", str(window), "WM_NORMAL_HINTS")
    def size(label):
        m = re.search(label + r" size: (\d+) by (\d+)", out)
        return (int(m.group(1)), int(m.group(2))) if m else None
    return size("minimum"), size("maximum"), out


def geometry(display, window):
    out = tool(display, "xwininfo", "-id", str(window))
    width = int(re.search(r"Width: (\d+)", out).group(1))
    height = int(re.search(r"Height: (\d+)", out).group(1))
    map_state = re.search(r"Map State: (\w+)", out).group(1)
    return width, height, map_state


def run_cli(binary, args, env):
    return subprocess.run([binary, *args], env=env, capture_output=True, timeout=TIMEOUT)


PNG_MAGIC = b"\x89PNG\r\n\x1a\n"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == PNG_MAGIC, f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def stderr_lines(result):
    return [line for line in result.stderr.decode(errors="replace").splitlines() if line.strip()]


# Cases -----------------------------------------------------------------------------------------

def case_titles(binary, display):
    """The window title per language, the fixed size, and quitting with exit code 0."""
    runs = [
        ("sv_SE.UTF-8", [], "Tintwell 1.20"),
        ("C.UTF-8", [], "Orvo-Tintwell 1.20"),
        ("sv_SE.UTF-8", ["/ENGLISH"], "Orvo-Tintwell 1.20"),
    ]
    for lang, args, title in runs:
        app = App(binary, display, args, lang)
        try:
            window = wait_for_window(display, app.proc.pid, "^" + re.escape(title) + "$")
            for name in window_name(display, window):
                check(name == title, f"LANG={lang} {args}: title {name!r}, expected {title!r}")
            minimum, maximum, raw = normal_hints(display, window)
            check(minimum is not None and minimum == maximum,
                  f"LANG={lang} {args}: size hints are not fixed: {raw!r}")
            width, height, _ = geometry(display, window)
            check(minimum == (width, height),
                  f"fixed size {minimum} differs from the window's {width}x{height}")
            check(width == CLIENT_WIDTH and height > CLIENT_HEIGHT,
                  f"window is {width}x{height}, expected {CLIENT_WIDTH} x ({CLIENT_HEIGHT} + menu bar)")
            quit_with_ctrl_q(display, app, window, f"LANG={lang} {args}: ")
        finally:
            app.stop()


def case_initial_picture(binary, display):
    """Swatch black, red bar from black to red, in the window as mapped."""
    app = App(binary, display, [], "C.UTF-8")
    try:
        window = wait_for_window(display, app.proc.pid, "^Orvo-Tintwell 1\\.20$")

        def look():
            width, height, pixel = capture(display, window)
            menu = height - CLIENT_HEIGHT
            check(0 < menu < 60, f"menu bar height {menu} from a window of {width}x{height}")

            def client(x, y):
                return pixel(x, y + menu)

            sx, sy, sw, sh = control("pbColor")
            for x, y in [(sx, sy), (sx + sw - 1, sy + sh - 1), (sx + sw // 2, sy + sh // 2)]:
                check(close_enough(client(x, y), (0, 0, 0)), f"swatch at {x},{y} is {client(x, y)}")
            bx, by, bw, bh = control("pbR")
            row = by + bh // 2
            left, middle, right = client(bx, row), client(bx + bw // 2, row), client(bx + bw - 1, row)
            check(close_enough(left, (0, 0, 0)), f"red bar starts at {left}, not black")
            check(close_enough(right, (255, 0, 0)), f"red bar ends at {right}, not red")
            check(100 <= middle[0] <= 155 and middle[1] < 8 and middle[2] < 8,
                  f"red bar middle is {middle}, not half red")
            check(close_enough(client(bx, by), (0, 0, 0))
                  and close_enough(client(bx + bw - 1, by + bh - 1), (255, 0, 0)),
                  f"red bar does not fill {bw}x{bh}")

        eventually(look)
    finally:
        app.stop()


def case_preview(binary, display):
    """F12 covers the screen in the current colour, again at every showing; a key alone ends it
    (the keyboard is really grabbed), and so does a right-button press; pointer moves do not."""
    app = App(binary, display, [], "C.UTF-8")
    try:
        window = wait_for_window(display, app.proc.pid, "^Orvo-Tintwell 1\\.20$")
        # The focus starts on the red scroll bar: End takes red to 255, so the preview must show
        # pure red, which nothing else on the screen is.
        tool(display, "xdotool", "windowfocus", "--sync", str(window))
        tool(display, "xdotool", "key", "End")
        for ending in [["key", "shift"], ["key", "alt"], ["key", "F12"], ["click", "3"]]:
            tool(display, "xdotool", "windowfocus", "--sync", str(window))
            tool(display, "xdotool", "key", "F12")
            preview = wait_for_window(display, app.proc.pid, "^Test$")
            width, height, _ = geometry(display, preview)
            check((width, height) == (1280, 1024), f"preview is {width}x{height}, not the screen")

            def look():
                _, _, pixel = capture(display, preview)
                for x, y in [(0, 0), (640, 512), (1279, 1023)]:
                    check(close_enough(pixel(x, y), (255, 0, 0)),
                          f"preview pixel {x},{y} is {pixel(x, y)}")

            eventually(look)
            tool(display, "xdotool", "mousemove", "100", "100", "mousemove", "700", "500")
            # Nothing may happen here, so there is no condition to wait for: look for a while.
            time.sleep(QUIET)
            check(window_shown(display, preview), "a pointer move ended the preview")
            tool(display, "xdotool", *ending)
            wait_while_shown(display, preview, f"{' '.join(ending)} did not end the preview")
            time.sleep(QUIET)  # no second preview may come up
            check(not preview_visible(display, app.proc.pid),
                  f"{' '.join(ending)} ended the preview but another one is shown")
            check(app.proc.poll() is None, "the program ended with the preview")
    finally:
        app.stop()


def preview_visible(display, pid):
    """True when a preview window is visible right now."""
    out = tool(display, "xdotool", "search", "--onlyvisible", "--all", "--pid", str(pid),
               "--name", "^Test$", check_rc=False).split()
    return bool(out)


def case_no_display(binary, display):
    """No display, or one that cannot be opened: one line on stderr, exit code 1."""
    env = base_env()
    result = run_cli(binary, [], env)
    check(result.returncode == 1, f"no display: exit code {result.returncode}")
    lines = stderr_lines(result)
    check(len(lines) == 1 and "display" in lines[0], f"no display: stderr {lines}")
    env["DISPLAY"] = ":" + str(unused_display_number())
    result = run_cli(binary, [], env)
    check(result.returncode == 1, f"unopenable display: exit code {result.returncode}")
    lines = stderr_lines(result)
    check(len(lines) == 1 and env["DISPLAY"] in lines[0], f"unopenable display: stderr {lines}")


def case_screenshot(binary, display):
    """--screenshot writes a client-size (plus menu bar) PNG without a display; errors exit 1."""
    with tempfile.TemporaryDirectory() as tmp:
        env = base_env()
        out = os.path.join(tmp, "shot.png")
        result = run_cli(binary, ["--screenshot", out, "-platform", "xcb"], env)
        check(result.returncode == 0, f"--screenshot: exit code {result.returncode}, "
                                      f"stderr {stderr_lines(result)}")
        width, height = png_size(out)
        check(width == CLIENT_WIDTH and CLIENT_HEIGHT < height < CLIENT_HEIGHT + 60,
              f"screenshot is {width}x{height}")

        # In the chosen language: the Swedish and the English window differ.
        pictures = []
        for lang, args in [("sv_SE.UTF-8", []), ("C.UTF-8", []), ("sv_SE.UTF-8", ["/english"])]:
            path = os.path.join(tmp, f"shot-{len(pictures)}.png")
            run_env = dict(env, LANG=lang)
            result = run_cli(binary, ["--screenshot", path, *args], run_env)
            check(result.returncode == 0, f"--screenshot {args} LANG={lang}: {result.returncode}")
            with open(path, "rb") as f:
                pictures.append(f.read())
        check(pictures[0] != pictures[1], "the Swedish and the English screenshots are the same")
        check(pictures[1] == pictures[2], "/english does not give the English screenshot")

        for bad in [os.path.join(tmp, "missing", "shot.png"), tmp]:
            result = run_cli(binary, ["--screenshot", bad], env)
            check(result.returncode == 1, f"--screenshot {bad}: exit code {result.returncode}")
            lines = stderr_lines(result)
            check(len(lines) == 1 and bad in lines[0], f"--screenshot {bad}: stderr {lines}")

        result = run_cli(binary, ["--screenshot"], env)
        check(result.returncode != 0 and len(stderr_lines(result)) == 1,
              f"--screenshot without a file: {result.returncode}, {stderr_lines(result)}")


def case_screenshot_targets(binary, display):
    """--screenshot - writes PNG to stdout, the suffix picks the format, an existing file is
    replaced, a FIFO or a device is written through and stays what it was."""
    env = base_env()
    result = run_cli(binary, ["--screenshot", "-"], env)
    check(result.returncode == 0, f"--screenshot -: exit code {result.returncode}, "
                                  f"stderr {stderr_lines(result)}")
    check(result.stdout[:8] == PNG_MAGIC, f"--screenshot -: stdout starts {result.stdout[:8]!r}")
    width, _ = struct.unpack(">II", result.stdout[16:24])
    check(width == CLIENT_WIDTH, f"--screenshot -: the PNG is {width} wide")

    with tempfile.TemporaryDirectory() as tmp:
        for name, magic in [("shot.jpg", b"\xff\xd8\xff"), ("shot.JPEG", b"\xff\xd8\xff"),
                            ("shot.bmp", b"BM"), ("shot", PNG_MAGIC)]:
            path = os.path.join(tmp, name)
            with open(path, "wb") as f:
                f.write(b"old contents")
            result = run_cli(binary, ["--screenshot", path], env)
            check(result.returncode == 0, f"--screenshot {name}: exit code {result.returncode}")
            with open(path, "rb") as f:
                head = f.read(8)
            check(head.startswith(magic), f"--screenshot {name}: the file starts {head!r}")

        fifo = os.path.join(tmp, "pipe.png")
        os.mkfifo(fifo)
        received = []

        def read_fifo():
            with open(fifo, "rb") as f:
                received.append(f.read())

        reader = threading.Thread(target=read_fifo, daemon=True)
        reader.start()
        result = run_cli(binary, ["--screenshot", fifo], env)
        reader.join(TIMEOUT)
        check(result.returncode == 0, f"--screenshot FIFO: exit code {result.returncode}, "
                                      f"stderr {stderr_lines(result)}")
        check(stat.S_ISFIFO(os.lstat(fifo).st_mode), "--screenshot replaced the FIFO")
        check(received and received[0][:8] == PNG_MAGIC, "the FIFO's reader got no PNG")

        # Device nodes of our own (only root can make them), never the system's; a container
        # may refuse to open them, or hold the folder on a file system without devices.
        try:
            for name, minor in [("null", 3), ("full", 7)]:
                path = os.path.join(tmp, name)
                os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, minor))
                os.close(os.open(path, os.O_WRONLY))
        except PermissionError:
            return
        for name, code in [("null", 0), ("full", 1)]:
            path = os.path.join(tmp, name)
            result = run_cli(binary, ["--screenshot", path], env)
            check(result.returncode == code, f"--screenshot {name}: exit code {result.returncode}")
            lines = stderr_lines(result)
            check(len(lines) == code and (not lines or path in lines[0]),
                  f"--screenshot {name}: stderr {lines}")
            check(stat.S_ISCHR(os.lstat(path).st_mode), f"--screenshot replaced the {name} device")


def case_usage_errors(binary, display):
    """Command-line mistakes: one line on stderr, exit code 2, no file written."""
    env = base_env()
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a.png"), os.path.join(tmp, "b.png")
        for args, says in [(["--screenshot", os.path.join(tmp, "shot.xyz")], '"xyz"'),
                           (["--screenshot", a, "--screenshot", b], "more than once"),
                           (["--screenshot"], "--screenshot")]:
            result = run_cli(binary, args, env)
            check(result.returncode == 2, f"{args}: exit code {result.returncode}")
            lines = stderr_lines(result)
            check(len(lines) == 1 and says in lines[0], f"{args}: stderr {lines}")
            check(not os.listdir(tmp), f"{args}: wrote {os.listdir(tmp)}")


def case_unknown_option(binary, display):
    """An unknown long option is named in one warning; the program starts all the same."""
    app = App(binary, display, ["--frobnicate", "/ENGLISH"], "sv_SE.UTF-8")
    try:
        window = wait_for_window(display, app.proc.pid, "^Orvo-Tintwell 1\\.20$")
        quit_with_ctrl_q(display, app, window, "--frobnicate: ")
    finally:
        _, err = app.stop()
    lines = [line for line in err.decode(errors="replace").splitlines() if line.strip()]
    check(len(lines) == 1 and "--frobnicate" in lines[0], f"--frobnicate: stderr {lines}")

    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "shot.png")
        result = run_cli(binary, ["--zoom=2", "--screenshot", out], base_env())
        lines = stderr_lines(result)
        check(result.returncode == 0 and os.path.exists(out),
              f"--zoom=2 --screenshot: exit code {result.returncode}")
        check(len(lines) == 1 and "--zoom=2" in lines[0], f"--zoom=2 --screenshot: stderr {lines}")


def case_help_version(binary, display):
    env = base_env()
    for args, expected in [(["--version"], "Tintwell 1.20"), (["--help"], "--screenshot"),
                           (["-h"], "--screenshot"),
                           (["/ENGLISH", "--help"], "Usage"),
                           (["--screenshot", "shot.xyz", "--help"], "Usage"),
                           (["--help", "--screenshot"], "Usage")]:
        result = run_cli(binary, args, env)
        check(result.returncode == 0, f"{args}: exit code {result.returncode}")
        check(expected in result.stdout.decode(), f"{args}: stdout {result.stdout!r}")
        check(not stderr_lines(result), f"{args}: stderr {stderr_lines(result)}")


def unused_display_number():
    for n in range(150, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise Failure("no free display number")


CASES = {
    "titles": case_titles,
    "picture": case_initial_picture,
    "preview": case_preview,
    "no_display": case_no_display,
    "screenshot": case_screenshot,
    "screenshot_targets": case_screenshot_targets,
    "usage_errors": case_usage_errors,
    "unknown_option": case_unknown_option,
    "help_version": case_help_version,
}


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES))
