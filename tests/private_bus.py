#!/usr/bin/env python3
"""A private D-Bus session bus for one test run, which meets nothing installed on the machine.

Usage: private_bus.py COMMAND [ARG...]

Starts dbus-daemon with a configuration of its own, runs COMMAND with DBUS_SESSION_BUS_ADDRESS
naming that bus, ends the bus and exits with the command's exit code.

dbus-run-session reads the standard service folders, so a call to a name that no test process
owns starts whatever the machine has installed for it (a desktop portal, a screen reader's
services). Here the only service folder is an empty one of the run's own: a name is owned only
by what the test starts itself, and a call to any other name fails at once.

Scripts written in Python can use `run(command, env)` instead of the command line.
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile

from xvfb import stop_process

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# Linux's prctl(PR_SET_PDEATHSIG): the bus ends with this script even when it is killed.
PR_SET_PDEATHSIG = 1


def _end_with_parent():
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except (OSError, AttributeError):
        pass


def run(command, env=None):
    """Runs `command` (a list) on a private session bus and returns its exit code."""
    env = dict(os.environ if env is None else env)
    with tempfile.TemporaryDirectory(prefix="tintwell-bus-") as folder:
        services = os.path.join(folder, "services")
        os.mkdir(services)
        config = os.path.join(folder, "session.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(CONFIG.format(folder=folder, services=services))
        # What the daemon says (as root: that it cannot raise its file limit) is shown only
        # when it fails to start.
        log = open(os.path.join(folder, "daemon.log"), "w+b")
        daemon = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
             "--print-address=1"],
            stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL,
            preexec_fn=_end_with_parent)
        try:
            address = daemon.stdout.readline().decode().strip()
            if not address:
                log.seek(0)
                print("private_bus: dbus-daemon did not start: "
                      + log.read().decode(errors="replace").strip(), file=sys.stderr)
                return 1
            env["DBUS_SESSION_BUS_ADDRESS"] = address
            env.pop("DBUS_SESSION_BUS_PID", None)
            env.pop("DBUS_SESSION_BUS_WINDOWID", None)
            child = subprocess.Popen(command, env=env)

            # A run ended from outside (CTest's time limit) ends the command as well.
            def forward(signum, _frame):
                child.send_signal(signum)

            previous = {s: signal.signal(s, forward) for s in (signal.SIGTERM, signal.SIGINT)}
            try:
                return child.wait()
            finally:
                for s, handler in previous.items():
                    signal.signal(s, handler)
                stop_process(child)
        finally:
            stop_process(daemon)
            daemon.stdout.close()
            log.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    code = run(sys.argv[1:])
    # A command ended by a signal is reported the way a shell does.
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main())
