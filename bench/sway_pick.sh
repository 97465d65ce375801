#!/usr/bin/env bash
# The screen picker on a wlroots desktop, timed from outside on a headless sway of its own
# (tests/sway.py), one sway per layout: one 1920x1080 output; two 3840x2160 side by side; two
# outputs at scales 1 and 2 (1920x1080 and 3840x2160, both 1920x1080 logical).
# For each: F9 in the main window to every overlay shown (the picker's debug line "overlays
# shown", time-stamped by Qt's message pattern against the moment the virtual keyboard's F9 was
# handled by sway; a fresh program each time), and `tintwell --pick` from its start to the same
# line; the floor in the same
# run: grim capturing the same outputs (one grim per output, all at once, PPM to nowhere). Peak
# memory: the program's VmHWM before its first F9 and after the picks. Where a wlroots desktop
# portal is installed (scripts/install-deps.sh portal), the portal route's F9 to a usable
# picker (its selection overlay on the screen, seen by grim) as well, on a private session bus.
# Goals: F9 within 1.3x the floor; peak at most the program's own before the pick plus one
# capture of every output plus 30 MiB; under a quarter of the portal route's time.
# Usage: sway_pick.sh BUILD_DIR   (TINTWELL_BENCH_LAYOUTS="one,4k" picks layouts by their keys;
# TINTWELL_BENCH_RUNS sets the number of timed picks per layout, 9 by default.)
set -euo pipefail
build=${1:-build}
exe="$build/tintwell"
input="$build/tests/virtual_input"
[[ -x "$exe" && -x "$input" ]] || { echo "sway_pick.sh: $exe or $input is not built" >&2; exit 1; }
for tool in sway swaybg grim; do
  command -v "$tool" > /dev/null ||
    { echo "sway_pick.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

export PYTHONPATH="$(cd "$(dirname "$0")/../tests" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1
exec python3 - "$exe" "$input" <<'PY'
import json, os, re, shutil, statistics, subprocess, sys, tempfile, threading, time
import private_bus
import sway
from sway import Output

exe, input_program = sys.argv[1], sys.argv[2]
RUNS = int(os.environ.get("TINTWELL_BENCH_RUNS", "9"))
TIMEOUT = 30
CATEGORY = "tintwell.picker.wlroots"

LAYOUTS = (
    ("one", "one 1920x1080", lambda: [Output(1920, 1080)]),
    ("4k", "two 3840x2160", lambda: [Output(3840, 2160, 1, 0, 0), Output(3840, 2160, 1, 3840, 0)]),
    ("mixed", "scales 1 and 2", lambda: [Output(1920, 1080, 1, 0, 0),
                                          Output(3840, 2160, 2, 1920, 0)]),
)
chosen = os.environ.get("TINTWELL_BENCH_LAYOUTS")
if chosen:
    LAYOUTS = [layout for layout in LAYOUTS if layout[0] in chosen.split(",")]


class BenchError(Exception):
    pass


def native_picker():
    text = subprocess.run([exe, "--help"], capture_output=True, text=True,
                          env={**os.environ, "QT_QPA_PLATFORM": "offscreen"}).stdout
    return "TINTWELL_PICKER" in text and "wlroots" in text


class Program:
    """The program on sway; its standard error lines are kept with the moment each was read,
    and with the moment Qt's message pattern stamped on it (CLOCK_MONOTONIC, as Python's
    time.monotonic), when there is one."""

    def __init__(self, args, env):
        self.proc = subprocess.Popen([exe, *args], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            now = time.monotonic()
            stamp = re.match(r"\s*(\d+\.\d+) ", line)
            with self.cond:
                self.lines.append((float(stamp.group(1)) if stamp else now, line.rstrip("\n")))
                self.cond.notify_all()

    def wait_for(self, text, since):
        """The time of the first line from index `since` on that contains `text`."""
        deadline = time.monotonic() + TIMEOUT
        with self.cond:
            while True:
                for stamp, line in self.lines[since:]:
                    if text in line:
                        return stamp
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise BenchError(f"no {text!r} from the program; it said "
                                     f"{[l for _, l in self.lines][-5:]}")
                self.cond.wait(0.5)

    def hwm_mib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        raise BenchError("no VmHWM")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def program_env(desk, runtime, bus_address, picker=None):
    env = {k: v for k, v in desk.env().items()
           if k not in ("QT_SCALE_FACTOR", "LC_ALL", "LC_MESSAGES", "LANGUAGE")}
    env.update(QT_QPA_PLATFORM="wayland", XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="sway",
               XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", DBUS_SESSION_BUS_ADDRESS=bus_address,
               QT_LOGGING_RULES=f"qt.qpa.*=false;{CATEGORY}.debug=true",
               QT_MESSAGE_PATTERN="%{time boot} %{if-category}%{category}: %{endif}%{message}")
    if picker:
        env["TINTWELL_PICKER"] = picker
    return env


def floor_ms(desk, outputs):
    """One grim per output, all started together, until the last has written its picture."""
    times = []
    for _ in range(RUNS):
        start = time.monotonic()
        procs = [subprocess.Popen(["grim", "-s", str(o.scale), "-o", o.name, "-t", "ppm", "-"],
                                  env=desk.env(), stdout=subprocess.DEVNULL) for o in outputs]
        for p in procs:
            if p.wait(TIMEOUT) != 0:
                raise BenchError("grim failed")
        times.append((time.monotonic() - start) * 1000)
    return statistics.median(times)


def main_window(desk, program):
    """Waits for the main window; gives it the keyboard focus."""
    deadline = time.monotonic() + TIMEOUT
    pid = program.proc.pid
    while f'"pid": {pid}' not in desk.swaymsg(kind="get_tree"):
        if time.monotonic() > deadline or program.proc.poll() is not None:
            raise BenchError("the main window did not appear")
        time.sleep(0.05)
    desk.swaymsg(f"[pid={pid}]", "focus")


def f9_ms(desk, devices, outputs, env):
    """Median F9 to overlays shown over RUNS programs, a fresh one each time (the first F9 of a
    session, the one a user waits for longest); the largest peak memory (VmHWM) of a program
    before its F9, with its window up and settled, and the largest after its overlays were
    shown and the loupe moved."""
    times, before, after = [], [], []
    for _ in range(RUNS):
        program = Program([], env)
        try:
            main_window(desk, program)
            # The window's first frames and fonts, before the peak is read.
            time.sleep(0.5)
            before.append(program.hwm_mib())
            start = time.monotonic()
            devices.send("key F9")
            times.append((program.wait_for("overlays shown", 0) - start) * 1000)
            o = outputs[-1]
            for step in range(4):
                devices.move_to(o.rect[0] + o.rect[2] * (step + 1) / 5, o.rect[1] + 7)
            devices.send("key Escape")
            after.append(program.hwm_mib())
        finally:
            program.stop()
    return statistics.median(times), max(before), max(after)


def pick_start_ms(env):
    """Median `tintwell --pick` start to overlays shown, each ended by Esc."""
    times = []
    for _ in range(max(3, RUNS // 3)):
        start = time.monotonic()
        program = Program(["--pick"], env)
        try:
            shown = program.wait_for("overlays shown", 0)
            times.append((shown - start) * 1000)
        finally:
            program.stop()
    return statistics.median(times)


def portal_missing():
    needed = ["/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-wlr",
              "/usr/libexec/xdg-desktop-portal-gtk"]
    missing = [p for p in needed if not os.access(p, os.X_OK)]
    missing += [t for t in ("slurp", "pipewire", "dbus-daemon", "gdbus") if not shutil.which(t)]
    return missing


def portal_ms(desk, devices, outputs, runtime):
    """The portal route: F9 to its picker's overlay on the screen (a point of the first output
    away from the pointer changes colour), on a private bus with PipeWire, the wlroots portal
    and the portal front end; each pick cancelled with Esc."""
    folder = tempfile.mkdtemp(prefix="bus-", dir=runtime)
    services = os.path.join(folder, "services")
    os.mkdir(services)
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as f:
        f.write(private_bus.CONFIG.format(folder=folder, services=services))
    helpers = []
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                            "--print-address=1"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    helpers.append(bus)
    try:
        address = bus.stdout.readline().strip()
        env = program_env(desk, runtime, address, "portal")
        # The front end looks for its back ends once, at its start: they come first. The
        # wlroots one offers the screenshot, and the GTK one the access check that the
        # front end's screenshot portal needs.
        for command, name in ((["pipewire"], None),
                              (["/usr/libexec/xdg-desktop-portal-wlr", "-l", "ERROR"],
                               "org.freedesktop.impl.portal.desktop.wlr"),
                              (["/usr/libexec/xdg-desktop-portal-gtk"],
                               "org.freedesktop.impl.portal.desktop.gtk"),
                              (["/usr/libexec/xdg-desktop-portal"],
                               "org.freedesktop.portal.Desktop")):
            helpers.append(subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL))
            if name and subprocess.run(["gdbus", "wait", "--session", "--timeout", "20", name],
                                       env=env).returncode != 0:
                raise BenchError(f"{name} did not come on the private bus")
        program = Program([], env)
        helpers.append(program.proc)
        main_window(desk, program)
        probe = outputs[0]
        x, y = probe.rect[0] + 5, probe.rect[1] + 5
        region = ["-g", f"{x},{y} 1x1"]

        def probe_pixel():
            return subprocess.run(["grim", *region, "-t", "ppm", "-"], env=desk.env(),
                                  capture_output=True, timeout=TIMEOUT).stdout[-3:]

        quiet = probe_pixel()
        times = []
        for _ in range(max(3, RUNS // 3)):
            desk.swaymsg(f"[pid={program.proc.pid}]", "focus")
            start = time.monotonic()
            devices.send("key F9")
            deadline = start + TIMEOUT
            while probe_pixel() == quiet:
                if time.monotonic() > deadline:
                    raise BenchError("the portal's picker did not show")
            times.append((time.monotonic() - start) * 1000)
            devices.send("key Escape")
            deadline = time.monotonic() + TIMEOUT
            while probe_pixel() != quiet:
                if time.monotonic() > deadline:
                    raise BenchError("the portal's picker did not go")
            # The program's own answer (the cancel) comes after the picker has gone.
            time.sleep(0.5)
        return statistics.median(times)
    finally:
        for proc in reversed(helpers):
            sway.stop_process(proc)


def fmt(value, form="%.1f"):
    return form % value if value is not None else "-"


native = native_picker()
if not native:
    print("sway_pick.sh: the binary has no native wlroots picker (its --help names no "
          "TINTWELL_PICKER=wlroots): only the floor and the portal route are measured", flush=True)
missing = portal_missing()
if missing:
    print(f"sway_pick.sh: the portal route is not measured: {', '.join(missing)} missing "
          f"(scripts/install-deps.sh portal)", flush=True)

status = 0
results = {}
for key, name, layout in LAYOUTS:
    print(f"== {name}", flush=True)
    outputs = layout()
    r = results[key] = dict(name=name, captured=sum(o.mode[0] * o.mode[1] * 4 for o in outputs)
                            / 2**20)
    desk = devices = None
    bus = None
    with tempfile.TemporaryDirectory(prefix="tintwell-bench-") as runtime:
        os.chmod(runtime, 0o700)
        try:
            desk = sway.Sway()
            desk.layout(outputs)
            devices = sway.VirtualInput(input_program, desk)
            # The pointer on the middle of the first output, where a user's would be.
            o = outputs[0]
            devices.move_to(o.rect[0] + o.rect[2] / 2, o.rect[1] + o.rect[3] / 2)
            r["floor"] = floor_ms(desk, outputs)
            if native:
                folder = tempfile.mkdtemp(prefix="bus-", dir=runtime)
                services = os.path.join(folder, "services")
                os.mkdir(services)
                config = os.path.join(folder, "bus.conf")
                with open(config, "w") as f:
                    f.write(private_bus.CONFIG.format(folder=folder, services=services))
                bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                                        "--print-address=1"], stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, text=True)
                env = program_env(desk, runtime, bus.stdout.readline().strip())
                r["f9"], r["before"], r["peak"] = f9_ms(desk, devices, outputs, env)
                r["start"] = pick_start_ms(env)
            if not missing:
                r["portal"] = portal_ms(desk, devices, outputs, runtime)
        except (BenchError, sway.SwayError, subprocess.TimeoutExpired) as e:
            print(f"   failed: {e}", flush=True)
            status = 1
        finally:
            if bus:
                sway.stop_process(bus)
            if devices:
                devices.stop()
            if desk:
                desk.stop()

print("\n%-16s %9s %8s %6s %10s %9s %10s %9s %8s %9s" % (
    "layout", "floor ms", "F9 ms", "ratio", "--pick ms", "portal ms", "before MiB",
    "peak MiB", "capt MiB", "+MiB"))
for key, r in results.items():
    f9, floor, portal = r.get("f9"), r.get("floor"), r.get("portal")
    before, peak = r.get("before"), r.get("peak")
    ratio = f9 / floor if f9 and floor else None
    extra = peak - before - r["captured"] if peak is not None and before is not None else None
    print("%-16s %9s %8s %6s %10s %9s %10s %9s %8s %9s" % (
        r["name"], fmt(floor), fmt(f9), fmt(ratio, "%.2f"), fmt(r.get("start")), fmt(portal),
        fmt(before), fmt(peak), fmt(r["captured"]), fmt(extra)))
    if ratio is not None and ratio > 1.3:
        print(f"   goal missed: F9 takes {ratio:.2f}x the floor (at most 1.3x)")
    if extra is not None and extra > 30:
        print(f"   goal missed: the peak is {extra:.0f} MiB above the program's own and one "
              f"capture of every output (at most 30)")
    if f9 and portal and f9 > portal / 4:
        print(f"   goal missed: F9 takes {f9 / portal:.2f} of the portal route's time "
              f"(under a quarter)")
sys.exit(status)
PY
