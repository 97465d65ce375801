"""A private X server for the scripts that run the real program (the end-to-end tests and the
whole-program benchmarks): Xvfb on a display number it picks itself (-displayfd), so runs side
by side never collide."""
import os
import subprocess


def stop_process(proc):
    """Ends a helper process (Xvfb, Weston): politely first, then for sure."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Xvfb:
    def __init__(self, size="1280x1024"):
        read_end, write_end = os.pipe()
        # -r: no autorepeat. A key that xdotool presses and releases would otherwise be
        # repeated by the server whenever the release comes 660 ms or more after the press,
        # as it may on a busy machine: one key sent, two or more key presses seen.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
             "-nolisten", "tcp", "-noreset", "-r"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        stop_process(self.proc)
