#!/usr/bin/env python3
"""Start-up and the command line of the real tintwell binary where the environment is against it:
closed or full standard streams, a platform without a screen, scale factors out of reason,
a disk that fills up, conflicting and mistyped options. Under its own Xvfb.

Usage: e2e_startup.py TINTWELL [CASE...]

Each case is one row of ROWS: how the program is started (arguments, environment, a shell
redirection of its standard streams) and what must come of it (the main window or the picker's
overlay, the exit code, the one line on stderr). Every run must end within LIMIT seconds of
what ends it; a run that does not is killed and fails. Without CASE arguments every row runs
but those on a small disk of their own (CTest runs them apart, as they may be skipped).
Exit code 0 when every case passes, 77 when every case named was skipped.
"""
import dataclasses
import errno
import os
import re
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_screenpick as screenpick  # noqa: E402
import e2e_support as support  # noqa: E402
from e2e_support import check, run_cases, tool  # noqa: E402

# How long a run may take to end once nothing more is asked of it. A program that hangs is
# killed after this and fails its row.
LIMIT = 60.0

MAIN_TITLE = "^Orvo-Tintwell 1\\.20$"


@dataclasses.dataclass
class Row:
    args: list
    env: dict = dataclasses.field(default_factory=dict)  # None unsets a variable
    redirect: str = ""  # applied by the shell that starts the program: ">&-", ">/dev/full"
    then: str = "exit"  # "window": Ctrl+Q in the main window; "pick": a click on the overlay
    code: int = 0
    # Parts of the one line expected on stderr; an empty list: nothing at all; None: not read
    # (the row closes stderr).
    stderr: list = dataclasses.field(default_factory=list)
    stdout: str = None  # a pattern for all the program prints, when the row says
    runs: int = 1  # closing a stream gives a race that goes wrong in some runs only: repeat
    # The program runs in a mount namespace of its own where {tmp}/disk is a small disk that is
    # nearly full; what it holds afterwards is listed in {tmp}/left. Where no such namespace
    # can be made (a container without the right, a chroot) the row is skipped, saying why.
    filling_disk: bool = False
    # The largest file the program may write, in bytes (0: no limit of ours). A write past it
    # fails with EFBIG, as the shell that starts the program ignores SIGXFSZ. Any user can set
    # this limit: the way to a write cut short part-way that needs no privilege.
    file_size_limit: int = 0
    check: object = None  # further checks, given the binary and the row's folder


# A mount namespace of the program's own: as root a plain one, otherwise one inside a user
# namespace where the user is root.
NAMESPACE = ["unshare", "--mount"] if os.geteuid() == 0 else \
    ["unshare", "--user", "--map-root-user", "--mount"]


def small_disk_refused():
    """Why no small disk can be mounted in a namespace of the program's own here (the last
    line unshare or mount said), or None when one can. Asked once: the answer does not change."""
    if not hasattr(small_disk_refused, "answer"):
        with tempfile.TemporaryDirectory(prefix="tintwell-disk-") as disk:
            result = subprocess.run(
                [*NAMESPACE, "mount", "-t", "tmpfs", "-o", "size=16k", "tintwell-disk", disk],
                stdin=subprocess.DEVNULL, capture_output=True, timeout=support.TIMEOUT)
        said = result.stderr.decode(errors="replace").strip().splitlines()
        small_disk_refused.answer = None if result.returncode == 0 else \
            f"no small disk of its own here: {said[-1] if said else 'unshare failed'}"
    return small_disk_refused.answer


def command(binary, row, tmp):
    """The program started by a shell, as a user's command line would start it."""
    args = [a.format(tmp=tmp) for a in row.args]
    if row.file_size_limit:
        return ["sh", "-c", f'trap "" XFSZ; exec prlimit --fsize={row.file_size_limit} '
                f'"$0" "$@" {row.redirect}', binary, *args]
    if not row.filling_disk:
        return ["sh", "-c", f'exec "$0" "$@" {row.redirect}', binary, *args]
    # 16 KiB, 12 KiB of them taken: room for the start of a picture, not for all of it.
    disk = os.path.join(tmp, "disk")
    os.mkdir(disk)
    script = (f'{{ mount -t tmpfs -o size=16k tintwell-disk "{disk}" && '
              f'head -c 12288 /dev/zero >"{disk}/fill"; }} || exit 99; '
              f'"$0" "$@" {row.redirect}; code=$?; ls -A "{disk}" >"{tmp}/left"; exit $code')
    return [*NAMESPACE, "sh", "-c", script, binary, *args]


def environment(display, row, tmp):
    env = support.x_env(display)
    for name, value in row.env.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value.format(tmp=tmp)
    return env


def finish(proc, row):
    """Waits at most LIMIT seconds for the program to end; returns its stdout and stderr."""
    try:
        return proc.communicate(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise support.Failure(f"still running {LIMIT:.0f} s after it was "
                              f"{'asked to end' if row.then != 'exit' else 'started'}")


def warm_font_cache(binary, display, row):
    """One screenshot without a limit, so that the font configuration's cache, when it is not
    current yet, is written now and not during a run whose every file has a size limit."""
    with tempfile.TemporaryDirectory(prefix="tintwell-warm-") as warm:
        subprocess.run([binary, "--screenshot", os.path.join(warm, "shot.png")],
                       env=environment(display, row, warm), stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=LIMIT)


def run_once(binary, display, row, tmp):
    if row.filling_disk and small_disk_refused():
        raise support.Skip(small_disk_refused())
    if row.file_size_limit:
        warm_font_cache(binary, display, row)
    proc = subprocess.Popen(command(binary, row, tmp), env=environment(display, row, tmp),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    try:
        if row.then == "window":
            window = support.wait_for_window(display, proc.pid, MAIN_TITLE)
            tool(display, "xdotool", "windowfocus", "--sync", str(window))
            tool(display, "xdotool", "key", "ctrl+q")
        elif row.then == "pick":
            screenpick.wait_for_overlay(display, proc.pid)
            # Not xdotool's --sync: it waits for the pointer to leave where it was, for as
            # long as 18 s when an earlier row left it at the same place already.
            screenpick.pointer_to(display, 40, 30)
            tool(display, "xdotool", "click", "1")
        out, err = finish(proc, row)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
    if row.filling_disk and proc.returncode == 99:
        raise support.Failure("the small disk could be made once, and not for this run")
    lines = [line for line in err.decode(errors="replace").splitlines() if line.strip()]
    check(proc.returncode == row.code,
          f"exit code {proc.returncode}, expected {row.code}; stderr {lines}")
    if row.stderr is not None:
        if row.stderr:
            parts = [part.format(tmp=tmp) for part in row.stderr]
            check(len(lines) == 1 and all(part in lines[0] for part in parts),
                  f"stderr {lines}, expected one line with {parts}")
        else:
            check(not lines, f"stderr {lines}, expected nothing")
    if row.stdout is not None:
        check(re.fullmatch(row.stdout, out.decode(errors="replace")),
              f"stdout {out!r}, expected /{row.stdout}/")
    if row.check:
        row.check(binary, tmp)


def same_picture_as(lang, args):
    """A check that the row's {tmp}/ENGLISH is the picture `--screenshot` gives with LANG=lang
    and `args`, and not the other language's."""
    def compare(binary, tmp):
        pictures = {}
        for language in ("sv_SE.UTF-8", "C.UTF-8"):
            path = os.path.join(tmp, f"{language}.png")
            env = dict(support.base_env(), LANG=language)
            subprocess.run([binary, "--screenshot", path, *args], env=env, check=True,
                           capture_output=True, timeout=LIMIT)
            with open(path, "rb") as f:
                pictures[language] = f.read()
        with open(os.path.join(tmp, "ENGLISH"), "rb") as f:
            written = f.read()
        check(pictures["sv_SE.UTF-8"] != pictures["C.UTF-8"], "the languages look the same")
        check(written == pictures[lang], f"the picture is not the one of LANG={lang}")
    return compare


def only_files(*names, folder=""):
    """A check that the row's folder (or `folder` in it) holds only `names` afterwards: nothing
    written, no temporary file left."""
    def look(binary, tmp):
        if folder == "disk":
            with open(os.path.join(tmp, "left")) as f:
                left = f.read().split()
        else:
            left = os.listdir(tmp)
        check(sorted(left) == sorted(names), f"the folder holds {left}, expected {list(names)}")
    return look


COLOUR = "#[0-9A-F]{6}\n"

ROWS = {
    # Closed standard streams: nothing may take their numbers (the X connection would).
    "pick_with_stdout_closed": Row(["--pick"], redirect=">&-", then="pick", code=1,
                                   stderr=["standard output", "Bad file descriptor"], runs=3),
    "no_runtime_dir_with_stderr_closed": Row([], env={"XDG_RUNTIME_DIR": None},
                                             redirect="2>&-", then="window", stderr=None,
                                             runs=3),
    "help_with_stdout_closed": Row(["--help"], redirect=">&-", code=1,
                                   stderr=["standard output", "Bad file descriptor"]),
    "version_to_full_device": Row(["--version"], redirect=">/dev/full", code=1,
                                  stderr=["standard output", "No space left on device"]),
    "pick_to_full_device": Row(["--pick"], redirect=">/dev/full", then="pick", code=1,
                               stderr=["standard output", "No space left on device"]),
    # A platform that starts without a screen (no frame buffer at the path it is given).
    "platform_without_screen": Row([], env={"QT_QPA_PLATFORM": "linuxfb:fb={tmp}/fb0"}, code=1,
                                   stderr=['"linuxfb"', "QT_QPA_PLATFORM=xcb"]),
    "scale_factor_zero": Row([], env={"QT_SCALE_FACTOR": "0"}, then="window",
                             stderr=["QT_SCALE_FACTOR", '"0"']),
    "scale_factor_zero_pick": Row(["--pick"], env={"QT_SCALE_FACTOR": "0"}, then="pick",
                                  stderr=["QT_SCALE_FACTOR"], stdout=COLOUR),
    "scale_factor_huge": Row([], env={"QT_SCALE_FACTOR": "1e6"}, then="window",
                             stderr=["QT_SCALE_FACTOR", '"1e6"']),
    "screen_scale_factor_huge": Row([], env={"QT_SCREEN_SCALE_FACTORS": "100"}, then="window",
                                    stderr=["QT_SCREEN_SCALE_FACTORS", '"100"']),
    # A disk with room for part of the picture: the system's reason, and no file left.
    "screenshot_filling_disk": Row(["--screenshot", "{tmp}/disk/shot.png"], code=1,
                                   stderr=["{tmp}/disk/shot.png", "No space left on device"],
                                   filling_disk=True, check=only_files("fill", folder="disk")),
    # The same write cut short part-way where the file size limit ends it: runs anywhere.
    "screenshot_past_file_size_limit": Row(["--screenshot", "{tmp}/shot.png"], code=1,
                                           stderr=["{tmp}/shot.png", os.strerror(errno.EFBIG)],
                                           file_size_limit=4096, check=only_files()),
    "screenshot_file_named_like_a_language": Row(
        ["--screenshot", "{tmp}/ENGLISH"], env={"LANG": "sv_SE.UTF-8"},
        check=same_picture_as("sv_SE.UTF-8", [])),
    "pick_and_screenshot_conflict": Row(["--pick", "--screenshot", "{tmp}/f.png"], code=2,
                                        stderr=["--pick", "--screenshot", "together"],
                                        check=only_files()),
    "short_unknown_option_v": Row(["-v"], then="window", stderr=["-v"]),
    "short_unknown_option_x": Row(["-x"], then="window", stderr=["-x"]),
    "help_in_capitals": Row(["--HELP"], then="window", stderr=["--HELP"]),
    # "--" ends the options, ours and Qt's: the window starts as if none were given.
    "options_after_dashdash": Row(["--", "--colour", "red", "--screenshot", "{tmp}/o.png"],
                                  then="window", check=only_files()),
    "pick_after_dashdash": Row(["--", "--pick"], then="window"),
    "qt_option_after_dashdash": Row(["--", "-platform", "offscreen"], then="window"),
    # An option never takes an option as its value.
    "screenshot_then_h": Row(["--screenshot", "-h"], code=2, stdout="",
                             stderr=["--screenshot needs", '"-h"', "--screenshot=VALUE"]),
    "colour_then_help": Row(["--colour", "--help"], code=2, stdout="",
                            stderr=["--colour needs", '"--help"']),
    "format_then_colour": Row(["--pick", "--format", "--colour"], code=2,
                              stderr=["--format needs", '"--colour"']),
    "version_over_a_usage_error": Row(["--screenshot", "{tmp}/a.xyz", "--version"],
                                      stdout="Tintwell 1\\.20\n", check=only_files()),
    # Messages quote the value as it was typed (braces doubled here for {tmp}'s sake).
    "format_placeholder_with_blank": Row(["--pick", "--format", "{{ hex}}"], code=2,
                                         stderr=['"{{ hex}}"']),
    "format_lone_closing_brace": Row(["--pick", "--format", "{{r}}}}"], code=2,
                                     stderr=['"}}" without its "{{"']),
    "colour_of_blanks": Row(["--colour", "     "], code=2, stderr=['"     "']),
    "colour_as_decimal_number": Row(["--colour", "16777215"], code=2,
                                    stderr=['"16777215"', "#RRGGBBAA"]),
    # A misspelt language flag chooses nothing (the locale decides) and is named.
    "misspelt_language_flag": Row(["/SWEDSH"], then="window", stderr=["/SWEDSH"]),
}


def make_case(row):
    def case(binary, display):
        for run in range(row.runs):
            with tempfile.TemporaryDirectory(prefix="tintwell-startup-") as tmp:
                try:
                    run_once(binary, display, row, tmp)
                except support.Failure as e:
                    raise support.Failure(f"run {run + 1} of {row.runs}: {e}"
                                          if row.runs > 1 else str(e))
    return case


CASES = {name: make_case(row) for name, row in ROWS.items()}
# The rows that run when none is named.
DEFAULT = [name for name, row in ROWS.items() if not row.filling_disk]


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(run_cases(__doc__, CASES, DEFAULT))
