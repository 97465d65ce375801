#!/usr/bin/env python3
"""Runs a test program on an X server of its own: Xvfb on a free display, ended with the run.

Usage: with_xvfb.py COMMAND [ARG...]

For Qt Test programs that need a real X server rather than the offscreen platform. Exits with
the command's exit code.
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import Xvfb, stop_process  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    xvfb = Xvfb()
    try:
        env = dict(os.environ)
        env["DISPLAY"] = xvfb.display
        env.pop("WAYLAND_DISPLAY", None)
        child = subprocess.Popen(sys.argv[1:], env=env)
        try:
            code = child.wait()
        finally:
            stop_process(child)
    finally:
        xvfb.stop()
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main())
