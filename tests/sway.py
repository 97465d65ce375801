"""A headless sway of the scripts' own, for those that run the real program on a wlroots desktop
(the end-to-end tests in e2e_sway.py and bench/sway_pick.sh).

sway refuses to run as root, and CI runs as root: there it runs as an unprivileged account
(`nobody`) through setpriv, in a private runtime folder (mode 700) owned by that account, which
holds its sockets, its configuration, a transparent cursor theme and the pictures its outputs
show. The program under test and the scripts' tools (grim, swaymsg, the virtual input client)
run as the caller: root reaches the account's sockets, and an ordinary user runs sway as itself.
The headless backend has no input devices and draws the cursor into what screencopy and grim
read, hence the virtual pointer and keyboard of tests/virtual_input.c and the transparent theme.
Outputs are made with `swaymsg create_output` and set up by `layout`."""
import json
import math
import os
import pwd
import struct
import subprocess
import tempfile
import time
import zlib

from xvfb import stop_process

TIMEOUT = 20.0
ACCOUNT = "nobody"
CURSOR_THEME = "tintwell-none"
# Every name a client or sway may ask the theme for; all are the same transparent image.
CURSOR_NAMES = ("default", "left_ptr", "arrow", "crosshair", "cross", "tcross", "text", "xterm",
                "ibeam", "pointer", "hand1", "hand2", "pointing_hand", "grab", "grabbing",
                "move", "all-scroll", "not-allowed", "wait", "watch", "progress", "left_side",
                "right_side", "top_side", "bottom_side", "top_left_corner",
                "top_right_corner", "bottom_left_corner", "bottom_right_corner", "col-resize",
                "row-resize", "ew-resize", "ns-resize", "nesw-resize", "nwse-resize",
                "size_hor", "size_ver", "size_bdiag", "size_fdiag", "sb_h_double_arrow",
                "sb_v_double_arrow", "openhand", "closedhand", "forbidden", "help",
                "question_arrow", "whats_this", "dnd-move", "dnd-copy", "dnd-none", "copy")

# sway's transform names, and whether each turns the output a quarter.
QUARTER_TURNS = {"normal": False, "90": True, "180": False, "270": True, "flipped": False,
                 "flipped-90": True, "flipped-180": False, "flipped-270": True}


class SwayError(Exception):
    pass


def _wait(condition, message, seconds=TIMEOUT):
    """Runs condition until it returns something true, for at most `seconds`; `message` (a text,
    or a function giving one) says what failed."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise SwayError(message() if callable(message) else message)
        time.sleep(0.05)


def pattern(index, x, y):
    """The colour of device pixel x, y of output number `index`'s picture: every pixel of an
    output up to 4096 wide and 4096 tall has its own, and neighbours differ in red or green."""
    return (x % 256, y % 256, (16 * (x // 256 % 16) + y // 256 % 16 + 85 * index) % 256)


def png(width, height, pixel_row):
    """A PNG (8-bit RGB) of width x height whose row y is pixel_row(y), bytes r g b."""
    raw = b"".join(b"\0" + pixel_row(y) for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def pattern_png(index, width, height):
    def row(y):
        return bytes(c for x in range(width) for c in pattern(index, x, y))
    return png(width, height, row)


def xcursor(size):
    """An Xcursor file holding one transparent image, nominal size `size`, hot spot 0,0."""
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1)
    toc = struct.pack("<III", 0xfffd0002, size, 16 + 12)
    image = struct.pack("<IIIIIIIII", 36, 0xfffd0002, size, 1, 1, 1, 0, 0, 0)
    return header + toc + image + b"\0\0\0\0"


class Picture:
    """What grim read from one output: device pixels in the layout's orientation."""

    def __init__(self, data):
        fields = data.split(maxsplit=4)
        if len(fields) < 5 or fields[0] != b"P6" or fields[3] != b"255":
            raise SwayError(f"grim gave no 8-bit PPM: {data[:20]!r}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = fields[4]
        if len(self.data) < self.width * self.height * 3:
            raise SwayError("grim's picture is cut short")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class Output:
    """One output as a test sets it up: its device size as its mode gives it (before the
    transform), scale, transform, position in logical layout coordinates; after `layout`, also
    its logical rectangle as sway reports it."""

    def __init__(self, width, height, scale=1, x=0, y=0, transform="normal"):
        self.mode = (width, height)
        self.scale = scale
        self.position = (x, y)
        self.transform = transform
        self.name = None
        self.rect = None

    @property
    def drawn_scale(self):
        """The scale swaybg draws the output's picture at: sway tells clients the next whole
        number above a fractional scale and scales their buffers down itself."""
        return math.ceil(self.scale)

    @property
    def picture_size(self):
        """The size of the picture the output shows: its device size where the scale is whole
        (one picture pixel a device pixel, exactly), else its logical size at the drawn scale,
        which sway scales down by scale / drawn scale: then the colours of neighbouring device
        pixels still differ, as they would not if a device-sized picture were scaled up and down
        again."""
        w, h = self.device_size
        if float(self.scale).is_integer():
            return w, h
        return (round(w / self.scale) * self.drawn_scale,
                round(h / self.scale) * self.drawn_scale)

    def expected(self, index, x, y):
        """The colour of device pixel x, y as the picture gives it, and whether it is exact:
        where the output's scale is fractional, the picture pixel under the device pixel's
        middle, which sway's filtering blends with its neighbours."""
        if float(self.scale).is_integer():
            return pattern(index, x, y), True
        factor = self.drawn_scale / self.scale
        return pattern(index, int((x + 0.5) * factor), int((y + 0.5) * factor)), False

    @property
    def device_size(self):
        """The device size in the layout's orientation: what grim reads."""
        w, h = self.mode
        return (h, w) if QUARTER_TURNS[self.transform] else (w, h)

    def __repr__(self):
        return (f"{self.name} {self.mode[0]}x{self.mode[1]} scale {self.scale} at "
                f"{self.position[0]},{self.position[1]} {self.transform}")


def unusable():
    """Why no sway of ours can run its outputs here, or None. sway shares the pictures it draws
    through POSIX shared memory (/dev/shm): where the account it runs as cannot write there (a
    chroot whose /dev is bound without the tmpfs on /dev/shm leaves a root-only folder), it
    starts, but every copy of an output fails."""
    if os.geteuid() == 0:
        account = pwd.getpwnam(ACCOUNT)
        writable = subprocess.run(
            ["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}",
             "--init-groups", "test", "-w", "/dev/shm", "-a", "-x", "/dev/shm"],
            check=False).returncode == 0
        who = f"the account {ACCOUNT}"
    else:
        writable = os.access("/dev/shm", os.W_OK | os.X_OK)
        who = "this account"
    if not writable:
        return (f"{who} cannot write /dev/shm (a chroot's /dev without its tmpfs?), where sway "
                f"shares the pictures of its outputs")
    return None


class Sway:
    """sway on the headless backend, with `xwayland` or without. self.socket is its Wayland
    socket's absolute path, self.env() the environment of a client of it."""

    def __init__(self, xwayland=False):
        self.proc = None
        self.folder = tempfile.mkdtemp(prefix="tintwell-sway-")
        os.chmod(self.folder, 0o700)
        self.as_account = os.geteuid() == 0
        self.log_path = os.path.join(self.folder, "sway.log")
        self.pictures = {}
        self.outputs = []
        try:
            self._start(xwayland)
        except BaseException:
            self.stop()
            raise

    def _start(self, xwayland):
        cursors = os.path.join(self.folder, "icons", CURSOR_THEME, "cursors")
        os.makedirs(cursors)
        with open(os.path.join(cursors, "..", "index.theme"), "w") as f:
            f.write(f"[Icon Theme]\nName={CURSOR_THEME}\n")
        data = b"".join(xcursor(s) for s in (24,))
        for name in CURSOR_NAMES:
            with open(os.path.join(cursors, name), "wb") as f:
                f.write(data)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(f"xwayland {'enable' if xwayland else 'disable'}\n"
                    "seat seat0 fallback true\n"
                    f"seat seat0 xcursor_theme {CURSOR_THEME} 24\n"
                    "focus_follows_mouse no\n"
                    "default_border none\n"
                    "default_floating_border none\n"
                    "output * bg #000000 solid_color\n")
        if self.as_account:
            account = pwd.getpwnam(ACCOUNT)
            for root, dirs, files in os.walk(self.folder):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, account.pw_uid, account.pw_gid)
            command = ["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}",
                       "--init-groups", "sway", "-c", config]
        else:
            command = ["sway", "-c", config]
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.folder,
               "XDG_RUNTIME_DIR": self.folder, "LANG": "C.UTF-8",
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": "1",
               "XCURSOR_PATH": os.path.join(self.folder, "icons"),
               "XCURSOR_THEME": CURSOR_THEME, "XCURSOR_SIZE": "24"}
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                     cwd=self.folder)

        def ready():
            if self.proc.poll() is not None:
                raise SwayError(f"sway ended at start: {self.tail()}")
            names = os.listdir(self.folder)
            sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.") and n.endswith(".sock")]
            return (sockets[0], ipc[0]) if sockets and ipc else None

        socket, ipc = _wait(ready, "sway made no sockets")
        self.socket = os.path.join(self.folder, socket)
        self.ipc = os.path.join(self.folder, ipc)
        _wait(lambda: self._try_outputs(), f"sway answers no IPC: {self.tail()}")

    def tail(self):
        with open(self.log_path, "rb") as f:
            return f.read()[-2000:].decode(errors="replace")

    def env(self):
        """The environment of a client: the caller's, the session's Wayland socket and cursor
        theme, no X display."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SWAYSOCK",
                            "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "QT_SCALE_FACTOR",
                            "QT_SCREEN_SCALE_FACTORS")}
        env.update(WAYLAND_DISPLAY=self.socket, SWAYSOCK=self.ipc,
                   XCURSOR_PATH=os.path.join(self.folder, "icons"), XCURSOR_THEME=CURSOR_THEME,
                   XCURSOR_SIZE="24")
        env.setdefault("XDG_RUNTIME_DIR", self.folder)
        return env

    def swaymsg(self, *args, kind=None):
        """A command (the words of `args`), or a message of the type `kind` (raw JSON back)."""
        options = ["-r", "-t", kind] if kind else []
        result = subprocess.run(["swaymsg", "-s", self.ipc, *options, "--", *args],
                                capture_output=True, timeout=TIMEOUT)
        if result.returncode != 0:
            raise SwayError(f"swaymsg {' '.join(args)}: "
                            f"{(result.stdout + result.stderr).decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    def _try_outputs(self):
        try:
            return json.loads(self.swaymsg(kind="get_outputs"))
        except (SwayError, subprocess.TimeoutExpired):
            return None

    def get_outputs(self):
        return json.loads(self.swaymsg(kind="get_outputs"))

    def _chown(self, path):
        if self.as_account:
            account = pwd.getpwnam(ACCOUNT)
            os.chown(path, account.pw_uid, account.pw_gid)

    def layout(self, outputs, show=True):
        """Sets the outputs up as listed (the first call makes them), each showing its pattern
        picture (see `pattern`) stretched over it; waits until grim reads them. Returns the
        outputs with their names and logical rectangles filled in. sway cannot disable or
        remove a headless output: a session keeps the number of outputs it first had."""
        while len(self.get_outputs()) < len(outputs):
            self.swaymsg("create_output")
        if len(self.get_outputs()) != len(outputs):
            raise SwayError(f"this sway has {len(self.get_outputs())} outputs, not "
                            f"{len(outputs)}: a layout of another number needs a sway of its own")
        names = sorted((o["name"] for o in self.get_outputs()),
                       key=lambda n: (len(n), n))
        for index, (output, name) in enumerate(zip(outputs, names)):
            output.name = name
            w, h = output.picture_size
            key = (index, w, h)
            if key not in self.pictures:
                path = os.path.join(self.folder, f"picture-{index}-{w}x{h}.png")
                with open(path, "wb") as f:
                    f.write(pattern_png(index, w, h))
                self._chown(path)
                self.pictures[key] = path
            self.swaymsg("output", name, "enable", "mode", f"{output.mode[0]}x{output.mode[1]}",
                         "scale", str(output.scale), "transform", output.transform,
                         "pos", str(output.position[0]), str(output.position[1]),
                         "bg", self.pictures[key], "stretch")
        # New windows open on the first output.
        self.swaymsg("focus", "output", outputs[0].name)
        self.outputs = outputs
        by_name = {o["name"]: o for o in self.get_outputs()}
        for output in outputs:
            reported = by_name[output.name]
            rect = reported["rect"]
            output.rect = (rect["x"], rect["y"], rect["width"], rect["height"])
            want = (output.position[0], output.position[1])
            if (rect["x"], rect["y"]) != want:
                raise SwayError(f"{output.name} lies at {rect['x']},{rect['y']}, not at {want}")
        if show:
            for index, output in enumerate(outputs):
                self.wait_for_picture(index, output)
        return outputs

    def grim(self, output):
        """The output's device pixels as grim reads them, in the layout's orientation."""
        # grim scales to the largest integer scale of an output by default; the output's own
        # scale gives its device size, which for fractional scales is no resampling at all.
        result = subprocess.run(["grim", "-s", str(output.scale), "-o", output.name,
                                 "-t", "ppm", "-"], env=self.env(), capture_output=True,
                                timeout=TIMEOUT)
        if result.returncode != 0:
            raise SwayError(f"grim -o {output.name}: {result.stderr.decode(errors='replace')}")
        return Picture(result.stdout)

    def wait_for_picture(self, index, output):
        """Waits until grim reads the output's picture (see Output.expected): exactly where its
        scale is whole, nearly where it is not. Returns the picture."""
        width, height = output.device_size
        samples = [(x, y) for x in range(1, width - 1, max(1, width // 17))
                   for y in range(1, height - 1, max(1, height // 13))]
        last = []

        def wrong(picture, x, y):
            want, exact = output.expected(index, x, y)
            got = picture.pixel(x, y)
            if exact:
                return got != want
            # Blending across the pattern's wrap from 255 to 0 may give anything.
            return (want[0] % 256 not in (0, 1, 254, 255) and want[1] not in (0, 1, 254, 255)
                    and any(abs(a - b) > 6 for a, b in zip(got, want)))

        def shown():
            picture = self.grim(output)
            if (picture.width, picture.height) != (width, height):
                last[:] = [f"grim reads {picture.width}x{picture.height}"]
                return None
            bad = [(x, y) for x, y in samples if wrong(picture, x, y)]
            if bad:
                x, y = bad[0]
                last[:] = [f"{len(bad)} of {len(samples)} samples differ, e.g. {x},{y}: "
                           f"{picture.pixel(x, y)} for {output.expected(index, x, y)[0]}"]
                return None
            return picture

        return _wait(shown, lambda: (
            f"{output!r} does not show its picture: {last[0] if last else '?'}"))

    def bounding_box(self):
        rects = [o.rect for o in self.outputs]
        left = min(r[0] for r in rects)
        top = min(r[1] for r in rects)
        right = max(r[0] + r[2] for r in rects)
        bottom = max(r[1] + r[3] for r in rects)
        return left, top, right - left, bottom - top

    def stop(self):
        if self.proc:
            stop_process(self.proc)
        if getattr(self, "log", None):
            self.log.close()
        subprocess.run(["rm", "-rf", self.folder], check=False)


class VirtualInput:
    """tests/virtual_input: a virtual pointer and keyboard held for the whole session."""

    def __init__(self, program, sway):
        self.sway = sway
        self.proc = subprocess.Popen([program], env=sway.env(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.proc.stdout.readline().strip()
        if line != b"ready":
            err = self.proc.stderr.read().decode(errors="replace") if self.proc.poll() else ""
            self.stop()
            raise SwayError(f"the virtual input client did not start: {line!r} {err}")

    def send(self, command):
        """Sends one command; returns once the compositor has handled it."""
        self.proc.stdin.write(command.encode() + b"\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().decode().strip()
        if answer != "ok":
            raise SwayError(f"virtual input: {command!r}: {answer or 'no answer'}")

    def move_to(self, x, y):
        """The pointer to x, y in logical layout coordinates (1/256 of a logical pixel
        precision; sway sends clients wl_fixed positions of that precision)."""
        left, top, width, height = self.sway.bounding_box()
        self.send(f"move {round((x - left) * 256)} {round((y - top) * 256)} "
                  f"{width * 256} {height * 256}")

    def point_at(self, output, x, y):
        """The pointer to the middle of device pixel x, y of `output` (layout orientation)."""
        ox, oy, _, _ = output.rect
        self.move_to(ox + (x + 0.5) / output.scale, oy + (y + 0.5) / output.scale)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                pass
        stop_process(self.proc)
