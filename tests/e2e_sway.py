#!/usr/bin/env python3
"""End-to-end checks of picking a colour on a wlroots desktop: the real tintwell binary under a
real headless sway of the test's own (tests/sway.py), driven by a virtual pointer and keyboard
held for the whole session (tests/virtual_input.c).

Usage: e2e_sway.py TINTWELL [CASE...]

Every output shows a picture with its own colour in every device pixel (sway.pattern), read
back with grim before each pick. A pick row puts the pointer on a device pixel of an output,
starts `tintwell --pick`, waits until the program says that every overlay is shown (its debug
line "overlays shown" in the category tintwell.picker.wlroots), acts as a user would (a click,
keys, the wheel), and compares what the program printed with the pixel grim read at the device
position the row expects. One sway serves each group of rows; rows lay its outputs out anew.

The rows that need the native wlroots picker are skipped, each with the reason, when the binary
has none (its --help does not name the route variable TINTWELL_PICKER and its wlroots route);
the script then exits with 77, which CTest reports as skipped. Without CASE arguments every
case runs. Exit code 0 when every case passes.
"""
import os
import pwd
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as support  # noqa: E402
import sway  # noqa: E402
from e2e_support import TIMEOUT, Failure, check, close_enough, eventually  # noqa: E402
from sway import Output  # noqa: E402

SKIPPED = 77
DEBUG_CATEGORY = "tintwell.picker.wlroots"
PORTAL_STANDIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "portal_standin.py")
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
PB_R = support.control("pbR")
PB_G = support.control("pbG")
SWATCH = support.control("pbColor")


def code(rgb):
    return "#%02X%02X%02X" % tuple(rgb)


def has_wlroots_picker(binary):
    """Whether the binary has the native wlroots picker: its --help names the variable that
    forces a route, with wlroots among the routes."""
    result = subprocess.run([binary, "--help"], capture_output=True, timeout=TIMEOUT,
                            env={**support.base_env(), "QT_QPA_PLATFORM": "offscreen"})
    text = result.stdout.decode(errors="replace")
    return "TINTWELL_PICKER" in text and "wlroots" in text


class Desk:
    """A group's sway (its number of outputs cannot change: see sway.Sway.layout), its virtual
    input client and a private session bus on which nothing installed can start (so that no
    real portal answers)."""

    def __init__(self, xwayland=False):
        self.sway = sway.Sway(xwayland=xwayland)
        self.input = self.bus = None
        self.x_display = None
        try:
            self.input = sway.VirtualInput(VIRTUAL_INPUT, self.sway)
            self.bus = support.PrivateBus(support.RUNTIME_DIR)
            if xwayland:
                self.x_display = self._start_xwayland()
        except BaseException:
            self.stop()
            raise

    def _start_xwayland(self):
        """sway's XWayland display, opened to the account that runs the program (XWayland
        admits only sway's own account until told otherwise)."""
        done = os.path.join(self.sway.folder, "xhost.out")
        script = os.path.join(self.sway.folder, "xhost.sh")
        user = pwd.getpwuid(os.geteuid()).pw_name
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\n{{ echo "display=$DISPLAY"; xhost +si:localuser:{user}; '
                    f'echo "status=$?"; }} > {done}.part 2>&1\nmv {done}.part {done}\n')
        os.chmod(script, 0o755)
        # sway would split a command line of its own at the semicolons.
        self.sway.swaymsg("exec", script)

        def opened():
            check(os.path.exists(done), "xhost has not run inside sway yet")
            with open(done) as f:
                return f.read()

        out = eventually(opened, TIMEOUT * 2)
        lines = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        check(lines.get("status") == "0" and lines.get("display", "").startswith(":"),
              f"xhost inside sway failed: {out!r}")
        return lines["display"]

    def layout(self, outputs):
        """Lays the outputs out (see sway.Sway.layout); returns grim's pictures of them."""
        try:
            self.sway.layout(outputs)
            return [self.sway.grim(o) for o in outputs]
        except sway.SwayError as e:
            raise Failure(str(e))

    def env(self, platform="wayland"):
        env = support.base_env()
        env.update({k: v for k, v in self.sway.env().items()
                    if k in ("WAYLAND_DISPLAY", "XCURSOR_PATH", "XCURSOR_THEME", "XCURSOR_SIZE")})
        env.update(QT_QPA_PLATFORM=platform, XDG_SESSION_TYPE="wayland",
                   XDG_CURRENT_DESKTOP="sway", DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                   QT_LOGGING_RULES=f"qt.qpa.*=false;{DEBUG_CATEGORY}.debug=true")
        if platform == "xcb":
            env["DISPLAY"] = self.x_display
        return env

    def stop(self):
        if self.bus:
            self.bus.stop()
        if self.input:
            self.input.stop()
        self.sway.stop()


class Program:
    """The program running on a desk; its standard error is read as it comes."""

    def __init__(self, binary, env, args=()):
        self.proc = subprocess.Popen([binary, *args], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stderr:
            self.lines.append(line.decode(errors="replace").rstrip("\n"))

    def wait_for_overlays(self):
        def shown():
            if any("overlays shown" in line for line in self.lines):
                return
            check(self.proc.poll() is None,
                  f"the program ended (exit code {self.proc.returncode}) before its overlays "
                  f"were shown; it said {self.lines}")
            raise Failure(f"the program did not say that its overlays are shown; it said "
                          f"{self.lines}")
        eventually(shown)

    def finish(self):
        """Waits for the end: (exit code, standard output, standard error's lines other than
        the picker's debug lines)."""
        # Not communicate(): it would read standard error too, beside the reader.
        try:
            self.proc.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end; it said {self.lines}")
        out = self.proc.stdout.read()
        self.reader.join(TIMEOUT)
        said = [line for line in self.lines if not line.startswith(DEBUG_CATEGORY + ":")]
        return self.proc.returncode, out.decode(errors="replace"), said

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def pick(desk, binary, outputs, pictures, start, steps, expect, args=(), printed=None,
         platform="wayland"):
    """One `tintwell --pick`: the pointer on `start` (output index, device x, y) before the
    program starts, then `steps` once its overlays are shown: ("point", index, x, y) moves the
    pointer (by way of the pixel beside, so that a move to where it is still moves), ("click",
    button), ("key", name), ("wheel", steps). `expect` is the output index and device pixel
    whose colour must be printed (as `printed(rgb)` gives it, #RRGGBB by default), or None for
    a cancelled pick."""
    desk.input.point_at(outputs[start[0]], start[1], start[2])
    program = Program(binary, desk.env(platform), ["--pick", *args])
    try:
        program.wait_for_overlays()
        for step in steps:
            if step[0] == "point":
                output = outputs[step[1]]
                desk.input.point_at(output, step[2] + (1 if step[2] == 0 else -1), step[3])
                desk.input.point_at(output, step[2], step[3])
            elif step[0] == "click":
                desk.input.send(f"click {step[1]}")
            elif step[0] == "key":
                desk.input.send(f"key {step[1]}")
            elif step[0] == "wheel":
                desk.input.send(f"wheel {step[1]}")
            elif step[0] == "wait":
                time.sleep(step[1])
        code_, out, said = program.finish()
    finally:
        program.stop()
    where = f"from {start} after {steps}"
    if expect is None:
        check(code_ == 1 and out == "" and said == ["tintwell: no colour picked"],
              f"{where}: exit code {code_}, printed {out!r}, said {said} (a cancel)")
        return
    index, x, y = expect
    rgb = pictures[index].pixel(x, y)
    want = (printed or code)(rgb) + "\n"
    check(code_ == 0 and out == want and said == [],
          f"{where}: exit code {code_}, printed {out!r} for {want!r} (output {index} pixel "
          f"{x},{y}), said {said}")


def distinct_around(picture, x, y):
    """The row's pixel differs from its eight neighbours, so that a pick one pixel off shows."""
    here = picture.pixel(x, y)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            nx, ny = x + dx, y + dy
            if (dx or dy) and 0 <= nx < picture.width and 0 <= ny < picture.height:
                check(picture.pixel(nx, ny) != here,
                      f"pixels {x},{y} and {nx},{ny} show the same colour {here}")


def pick_rows(layout, picks, args=(), printed=None, platform="wayland"):
    """A case: the outputs of `layout()` laid out, then every pick of `picks` (start, steps,
    expect) in turn."""
    def case(binary, desk):
        outputs = layout()
        pictures = desk.layout(outputs)
        for start, steps, expect in picks:
            if expect is not None:
                distinct_around(pictures[expect[0]], expect[1], expect[2])
            pick(desk, binary, outputs, pictures, start, steps, expect, args, printed, platform)
    return case


def click_at(index, x, y):
    """Starts elsewhere on the same output, points at x, y and clicks."""
    return ((index, 7, 5), [("point", index, x, y), ("click", "left")], (index, x, y))


def enter_after(index, x, y, keys, expect):
    """The pointer on x, y before the start; keys, then Return."""
    return ((index, x, y), [("key", k) for k in keys] + [("key", "Return")], expect)


def one(width, height, scale=1, transform="normal"):
    return lambda: [Output(width, height, scale, transform=transform)]


# The device sizes keep every output small, so that grim reads it in a moment, and make the
# logical sizes whole at every scale.
SCALE_1 = one(640, 480)
SCALE_1_5 = one(960, 720, 1.5)
SCALE_2 = one(1280, 960, 2)


def two_side_by_side():
    return [Output(640, 480, 1, 0, 0), Output(800, 600, 2, 640, 0)]


def two_negative():
    return [Output(640, 480, 1, 0, 0), Output(800, 600, 2, -400, -100)]


def two_same_scale():
    # The right one is taller: left of its lower part no output is.
    return [Output(640, 480, 1, 0, 0), Output(800, 600, 1, 640, 0)]


def pictures_case(*layouts):
    """The harness: grim reads back every device pixel of the picture each output shows, in
    each of the layouts."""
    return lambda binary, desk: [check_pictures(desk, layout()) for layout in layouts]


def check_pictures(desk, outputs):
    pictures = desk.layout(outputs)
    for index, (output, picture) in enumerate(zip(outputs, pictures)):
        width, height = output.device_size
        check((picture.width, picture.height) == (width, height),
              f"{output!r}: grim reads {picture.width}x{picture.height}")
        want = b"".join(bytes(c for x in range(width) for c in sway.pattern(index, x, y))
                        for y in range(height))
        if picture.data[:len(want)] != want:
            at = next(i for i in range(len(want)) if picture.data[i] != want[i]) // 3
            x, y = at % width, at // width
            raise Failure(f"{output!r}: pixel {x},{y} reads {picture.pixel(x, y)}, "
                          f"the picture has {sway.pattern(index, x, y)}")


def client_origin(picture):
    """Where the main window's client area lies in grim's picture, found by its red and green
    channel bars as they are at the start (black to pure red and black to pure green)."""
    right = PB_R[0] + PB_R[2] - 1
    gap = PB_G[1] - PB_R[1]
    start = 0
    data = picture.data
    while (i := data.find(b"\xff\x00\x00", start)) >= 0:
        start = i + 1
        if i % 3:
            continue
        y, x = divmod(i // 3, picture.width)
        if x < right or y + gap >= picture.height:
            continue
        if (picture.pixel(x - PB_R[2] + 1, y) == (0, 0, 0)
                and close_enough(picture.pixel(x, y + gap), (0, 255, 0), 2)
                and picture.pixel(x - PB_R[2] + 1, y + gap) == (0, 0, 0)):
            return x - right, y - PB_R[1]
    raise Failure("the main window's channel bars are not on the screen")


def case_input(binary, desk):
    """The harness: the virtual keyboard and pointer reach a real Qt window on sway. A code typed
    into the hex box shows in the swatch; a drag on the red bar past its end gives the bar's
    end colour; Ctrl+Q ends the program with exit code 0 and nothing said."""
    outputs = [Output(1024, 768)]
    desk.layout(outputs)
    output = outputs[0]
    program = Program(binary, desk.env())
    try:
        left, top = eventually(lambda: client_origin(desk.sway.grim(output)))

        def swatch_is(colour):
            def look():
                seen = desk.sway.grim(output).pixel(left + SWATCH[0] + SWATCH[2] // 2,
                                                    top + SWATCH[1] + SWATCH[3] // 2)
                check(close_enough(seen, colour), f"the swatch shows {seen}, not {colour}")
            eventually(look)

        desk.input.point_at(output, left + 8, top + 8)
        desk.input.send("click left")
        for key in ("alt+h", "ctrl+a", "shift+3", "3", "3", "6", "6", "9", "9", "Return"):
            desk.input.send(f"key {key}")
        swatch_is((0x33, 0x66, 0x99))

        y = top + PB_R[1] + PB_R[3] // 2
        desk.input.point_at(output, left + PB_R[0] + 100, y)
        desk.input.send("press left")
        desk.input.point_at(output, left + PB_R[0] + PB_R[2] + 60, y)
        desk.input.point_at(output, left + PB_R[0] + PB_R[2] + 150, y)
        desk.input.send("release left")
        swatch_is((0xff, 0x66, 0x99))

        desk.input.send("key ctrl+q")
        code_, out, said = program.finish()
        check(code_ == 0 and said == [], f"Ctrl+Q: exit code {code_}, said {said}")
    finally:
        program.stop()


def portal_forced(platform):
    """TINTWELL_PICKER=portal sends `--pick` to the desktop portal (the stand-in on the private
    bus) although sway offers everything the native picker needs; with `platform` xcb, the X11
    program through sway's XWayland."""
    return lambda binary, desk: case_portal_forced(binary, desk, platform)


def case_portal_forced(binary, desk, platform):
    desk.layout(SCALE_1())
    portal = subprocess.Popen([SYSTEM_PYTHON, PORTAL_STANDIN, "color", "0.2", "0.4", "0.6"],
                              env={**desk.env(), "DBUS_SESSION_BUS_ADDRESS": desk.bus.address},
                              stdout=subprocess.PIPE)
    try:
        check(portal.stdout.readline().strip() == b"ready", "the stand-in portal did not start")
        program = Program(binary, {**desk.env(platform), "TINTWELL_PICKER": "portal"},
                          ["--pick"])
        try:
            code_, out, said = program.finish()
        finally:
            program.stop()
        check(code_ == 0 and out == "#336699\n" and said == [],
              f"exit code {code_}, printed {out!r}, said {said}")
        check(portal.stdout.readline().strip().startswith(b"call"),
              "--pick did not ask the portal")
    finally:
        sway.stop_process(portal)


def rgb_printed(rgb):
    return "rgb(%d, %d, %d)" % tuple(rgb)


def template_printed(rgb):
    return "%d,%d,%d %s" % (*rgb, code(rgb))


# (name, group, needs the native picker, case)
CASES = [
    # At scales 1 and 2, turned 90 and flipped-180.
    ("pictures", "one", False, pictures_case(SCALE_1, SCALE_2, one(640, 480, 1, "90"),
                                             one(640, 480, 2, "flipped-180"))),
    ("input", "one", False, case_input),
    ("portal_forced", "one", False, portal_forced("wayland")),
    ("scale_1", "one", True, pick_rows(SCALE_1, [click_at(0, 201, 123), click_at(0, 0, 479)])),
    ("scale_1.5", "one", True,
     pick_rows(SCALE_1_5, [click_at(0, 301, 203), click_at(0, 300, 202),
                           click_at(0, 959, 719)])),
    ("scale_2", "one", True,
     pick_rows(SCALE_2, [click_at(0, 301, 203), click_at(0, 300, 202), click_at(0, 1279, 1)])),
    ("transform_90", "one", True,
     pick_rows(one(640, 480, 2, "90"), [click_at(0, 101, 517), click_at(0, 470, 3)])),
    ("transform_flipped_180", "one", True,
     pick_rows(one(640, 480, 1, "flipped-180"), [click_at(0, 5, 9), click_at(0, 600, 401)])),
    ("arrows_enter", "one", True, pick_rows(SCALE_2, [
        enter_after(0, 301, 203, ["Right"], (0, 302, 203)),
        enter_after(0, 300, 202, ["Down", "Down"], (0, 300, 204)),
        enter_after(0, 301, 203, ["shift+Left"], (0, 291, 203)),
        enter_after(0, 300, 202, ["Up", "shift+Up"], (0, 300, 191)),
        enter_after(0, 301, 203, [], (0, 301, 203)),
    ])),
    # A key's release can come in while its press still moves the loupe: no key may go on
    # repeating after it (sway's repeat delay is 600 ms).
    ("arrows_then_rest", "one", True, pick_rows(SCALE_2, [
        ((0, 301, 203), [("key", "Down"), ("wait", 1.5), ("key", "Return")], (0, 301, 204)),
        ((0, 300, 202), [("key", "shift+Right"), ("wait", 1.5), ("key", "Return")],
         (0, 310, 202)),
    ])),
    ("arrows_enter_scale_1.5", "one", True, pick_rows(SCALE_1_5, [
        enter_after(0, 301, 201, ["Right", "Right"], (0, 303, 201)),
        enter_after(0, 300, 200, ["Left", "Up"], (0, 299, 199)),
    ])),
    ("space_after_wheel", "one", True, pick_rows(SCALE_2, [
        ((0, 7, 5), [("point", 0, 501, 403), ("wheel", -2), ("wheel", 1), ("key", "space")],
         (0, 501, 403)),
    ])),
    ("cancel", "one", True, pick_rows(SCALE_2, [
        ((0, 301, 203), [("key", "Escape")], None),
        ((0, 301, 203), [("point", 0, 401, 303), ("click", "right")], None),
    ])),
    ("format_rgb", "one", True,
     pick_rows(SCALE_2, [click_at(0, 301, 203)], ["--format", "rgb"], rgb_printed)),
    ("format_template", "one", True,
     pick_rows(SCALE_1_5, [click_at(0, 301, 203)], ["--format", "{r},{g},{b} {hex}"],
               template_printed)),
    # Two outputs, one at a negative position.
    ("pictures_two", "two", False, pictures_case(two_negative)),
    ("two_outputs_scales_1_2", "two", True, pick_rows(two_side_by_side, [
        click_at(0, 639, 10), click_at(1, 0, 0), click_at(1, 401, 301), click_at(1, 799, 599),
    ])),
    ("negative_position", "two", True, pick_rows(two_negative, [
        click_at(1, 0, 0), click_at(1, 799, 599), click_at(1, 333, 257), click_at(0, 0, 0),
    ])),
    ("crossing_outputs", "two", True, pick_rows(two_same_scale, [
        enter_after(0, 638, 200, ["Right", "Right"], (1, 0, 200)),
        enter_after(0, 635, 20, ["shift+Right"], (1, 5, 20)),
        enter_after(1, 1, 300, ["Left", "Left", "Left"], (0, 638, 300)),
        # Nothing is shown left of the right output's lower part, nor right of it.
        enter_after(1, 1, 550, ["Left", "Left", "Left"], (1, 0, 550)),
        enter_after(1, 798, 10, ["Right", "Right"], (1, 799, 10)),
    ])),
    ("portal_forced_xwayland", "xwayland", False, portal_forced("xcb")),
    ("xwayland", "xwayland", True,
     pick_rows(SCALE_2, [click_at(0, 301, 203), enter_after(0, 300, 202, ["Right"], (0, 301, 202))],
               platform="xcb")),
]

VIRTUAL_INPUT = ""


def main():
    global VIRTUAL_INPUT
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    VIRTUAL_INPUT = os.environ.get("TINTWELL_VIRTUAL_INPUT") or os.path.join(
        os.path.dirname(binary), "tests", "virtual_input")
    if not os.access(VIRTUAL_INPUT, os.X_OK):
        print(f"e2e_sway: no virtual input client {VIRTUAL_INPUT} (set TINTWELL_VIRTUAL_INPUT)",
              file=sys.stderr)
        return 2
    known = {name for name, _, _, _ in CASES}
    names = sys.argv[2:] or [name for name, _, _, _ in CASES]
    unknown = [n for n in names if n not in known]
    if unknown:
        print(f"e2e_sway: unknown case {unknown[0]!r}", file=sys.stderr)
        return 2
    native = has_wlroots_picker(binary)
    no_sway = sway.unusable()
    failures = skipped = 0
    with tempfile.TemporaryDirectory(prefix="tintwell-e2e-") as runtime:
        os.chmod(runtime, 0o700)
        support.RUNTIME_DIR = runtime
        desk = None
        group = None
        try:
            for name, case_group, needs_native, case in CASES:
                if name not in names:
                    continue
                if no_sway:
                    skipped += 1
                    print(f"SKIP   {name}: {no_sway}")
                    sys.stdout.flush()
                    continue
                if needs_native and not native:
                    skipped += 1
                    print(f"SKIP   {name}: the binary has no native wlroots picker (its --help "
                          f"names no TINTWELL_PICKER=wlroots)")
                    sys.stdout.flush()
                    continue
                try:
                    if group != case_group or desk is None:
                        if desk:
                            desk.stop()
                            desk = None
                        desk = Desk(xwayland=case_group == "xwayland")
                        group = case_group
                    case(binary, desk)
                    print(f"PASS   {name}")
                except (Failure, sway.SwayError) as e:
                    failures += 1
                    print(f"FAIL!  {name}: {e}")
                except Exception:
                    failures += 1
                    print(f"FAIL!  {name}: error")
                    traceback.print_exc()
                    # A desk in an unknown state serves no further row.
                    if desk:
                        desk.stop()
                    desk = group = None
                sys.stdout.flush()
        finally:
            if desk:
                desk.stop()
    ran = len(names) - skipped
    print(f"{ran - failures} passed, {failures} failed, {skipped} skipped")
    if failures:
        return 1
    return SKIPPED if skipped else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
