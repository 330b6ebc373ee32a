#!/usr/bin/env python3
"""Start-up, peak memory and key-to-frame of varkel-editor beside hexedit.

Each program runs directly on a pseudo-terminal of its own (80 x 25, TERM=xterm-256color) on the
same generated 23-ship data file. The script reads the program's output as it comes:

- start to first full frame: from just before the fork until the last byte of the first frame,
  that is the first burst of output that holds the frame's marker (the editor's caption, hexedit's
  file name in its status line), ended by a quiet spell;
- peak memory: VmHWM from /proc/PID/status, for the editor after File > Open has read the file
  and shown ship 0 (it takes no file argument), for hexedit after its first screen;
- key to frame: from writing one key to the last byte of the program's answer (ended by a quiet
  spell): Down in the ship list and Up in the Power box for the editor, a cursor move (Down, then
  Up, within the first screen) for hexedit. Both programs run at once for this and take turns.

The quiet spell only tells the end of an answer; it is not part of any figure.

    bench/compare_with_hexedit.py [--build DIR] [--runs N] [--keys N] [--editor PATH]

Use a Release build (cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release). Medians and the ratios,
editor over hexedit, are printed last.
"""

import argparse
import fcntl
import os
import platform
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
EDITOR_CAPTION = b"Varkel Ship Editor 4.0a"
SHIP0_LONG_NAME = b"Varkel Mk II"  # what the fixture generator puts into ship 0
FILE_NAME = "GAME.OVL"
RELEASE, SEED = "1.2", "7"  # release 1.2 has 23 ships
EDITOR_SHIPS = 23
HEXEDIT_STEPS = 20  # cursor moves down, then as many up: no scrolling at 25 rows


class Failure(Exception):
    pass


def now():
    return time.perf_counter_ns()


class PtyProgram:
    """One program on a pseudo-terminal of its own, its output read with arrival times."""

    def __init__(self, argv, cwd, timeout):
        self.timeout = timeout
        self.output = bytearray()
        self.app_cursor_keys = False
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/tmp"),
            "TERM": "xterm-256color",
            "LANG": "C.UTF-8",
        }
        self.started = now()
        pid = os.fork()
        if pid == 0:  # child: the slave becomes its controlling terminal and standard streams
            try:
                os.close(master)
                os.login_tty(slave)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid = pid
        self.fd = master
        self.alive = True

    def _read(self, wait_s):
        """Reads what arrives within wait_s; returns its arrival time or None."""
        ready, _, _ = select.select([self.fd], [], [], max(wait_s, 0))
        if not ready:
            return None
        at = now()
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:  # EIO: the program closed its terminal
            chunk = b""
        if not chunk:
            raise Failure(f"{self.name()}: ended early; last output: {self.tail()!r}")
        self.output += chunk
        # Keypad transmit mode (smkx) switches the cursor keys to their SS3 form.
        for m in re.finditer(rb"\x1b\[\?1([hl])", chunk):
            self.app_cursor_keys = m.group(1) == b"h"
        return at

    def name(self):
        return f"pid {self.pid}"

    def tail(self):
        return bytes(self.output[-200:])

    def wait_for(self, marker, since):
        """Reads until marker shows in the output after offset since; returns its arrival time."""
        deadline = time.monotonic() + self.timeout
        at = None
        while marker not in self.output[since:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"{self.name()}: {marker!r} not seen; last output: {self.tail()!r}")
            at = self._read(left) or at
        return at if at is not None else now()

    def settle(self, quiet_s, last=None):
        """Reads until no output came for quiet_s; returns the time of the last byte."""
        deadline = time.monotonic() + self.timeout
        while True:
            at = self._read(quiet_s)
            if at is None:
                return last
            last = at
            if time.monotonic() > deadline:
                raise Failure(f"{self.name()}: output does not go quiet")

    def frame_after(self, marker, since, quiet_s):
        """Time of the last byte of the burst that shows marker."""
        return self.settle(quiet_s, last=self.wait_for(marker, since))

    def send(self, data):
        os.write(self.fd, data)
        return now()

    def key(self, name):
        codes = {"up": "A", "down": "B", "home": "H"}
        return (b"\x1bO" if self.app_cursor_keys else b"\x1b[") + codes[name].encode()

    def answer_time(self, data, quiet_s):
        """Writes data; time from writing to the last byte of the answer."""
        sent = self.send(data)
        last = self.settle(quiet_s)
        if last is None:
            raise Failure(f"{self.name()}: no answer to {data!r}")
        return last - sent

    def peak_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise Failure(f"{self.name()}: no VmHWM")

    def close(self):
        if not self.alive:
            return
        self.alive = False
        for sig, grace in ((signal.SIGTERM, 1.0), (signal.SIGKILL, 5.0)):
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                pass
            end = time.monotonic() + grace
            while time.monotonic() < end:
                try:  # keep draining so a program that writes on exit does not block
                    if select.select([self.fd], [], [], 0.01)[0]:
                        os.read(self.fd, 65536)
                except OSError:
                    pass
                done, _ = os.waitpid(self.pid, os.WNOHANG)
                if done:
                    os.close(self.fd)
                    return
        os.close(self.fd)


def open_game(editor, quiet_s):
    """File > Open, the file's name, Enter; returns once ship 0 is shown."""
    editor.send(b"\x1bf")
    editor.settle(quiet_s)
    mark = len(editor.output)
    editor.send(b"o")
    editor.frame_after(b"Open File", mark, quiet_s)
    editor.send(FILE_NAME.encode())
    editor.settle(quiet_s)
    mark = len(editor.output)
    editor.send(b"\r")
    editor.frame_after(SHIP0_LONG_NAME, mark, quiet_s)


def ms(ns):
    return ns / 1e6


def machine():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()[0]
    return f"{cpu}, {os.cpu_count()} cores, load average {load:.1f}, {platform.system()} {platform.release()}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build-rel", help="build tree (default build-rel)")
    parser.add_argument("--runs", type=int, default=15, help="starts of each program (15)")
    parser.add_argument("--keys", type=int, default=200, help="keys per key figure (200)")
    parser.add_argument("--editor", help="editor binary (default BUILD/src/varkel-editor)")
    parser.add_argument("--quiet-ms", type=float, default=30, help="silence that ends an answer")
    parser.add_argument("--timeout", type=float, default=10, help="seconds to wait for a frame")
    args = parser.parse_args()

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.join(root, args.build) if not os.path.isabs(args.build) else args.build
    editor_path = os.path.abspath(args.editor or os.path.join(build, "src", "varkel-editor"))
    fixture = os.path.join(build, "tests", "make_ship_fixture")
    hexedit_path = shutil.which("hexedit")
    for path, what in ((editor_path, "varkel-editor"), (fixture, "make_ship_fixture")):
        if not os.access(path, os.X_OK):
            sys.exit(f"build {what} in {build} first")
    if not hexedit_path:
        sys.exit("hexedit is not installed")
    cache = subprocess.run(["cmake", "-L", "-N", build], capture_output=True, text=True).stdout
    build_type = re.search(r"CMAKE_BUILD_TYPE:STRING=(\S*)", cache)
    build_type = build_type.group(1) if build_type else "?"
    if build_type != "Release":
        print(f"warning: {build} is a {build_type or 'default'} build, not Release", file=sys.stderr)

    quiet = args.quiet_ms / 1000
    work = tempfile.mkdtemp(prefix="varkel-compare.")
    programs = []

    def start(argv):
        program = PtyProgram(argv, work, args.timeout)
        programs.append(program)
        return program

    def stop(program):
        program.close()
        programs.remove(program)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        subprocess.run([fixture, RELEASE, SEED, os.path.join(work, FILE_NAME)], check=True,
                       stdout=subprocess.DEVNULL)
        size = os.path.getsize(os.path.join(work, FILE_NAME))
        editor_argv = [editor_path]
        hexedit_argv = [hexedit_path, FILE_NAME]

        starts = {"editor": [], "hexedit": []}
        peaks = {"editor": [], "hexedit": []}
        for _ in range(args.runs):  # alternate, so both see the same machine
            p = start(editor_argv)
            starts["editor"].append(p.frame_after(EDITOR_CAPTION, 0, quiet) - p.started)
            open_game(p, quiet)
            peaks["editor"].append(p.peak_kib())
            stop(p)
            p = start(hexedit_argv)
            starts["hexedit"].append(p.frame_after(FILE_NAME.encode(), 0, quiet) - p.started)
            peaks["hexedit"].append(p.peak_kib())
            stop(p)

        # Both programs run side by side and take turns, one key each, so that both see the
        # same moments of a busy machine.
        keys = {"list": [], "box": [], "hexedit": []}
        editor = start(editor_argv)
        editor.frame_after(EDITOR_CAPTION, 0, quiet)
        open_game(editor, quiet)
        hexedit = start(hexedit_argv)
        hexedit.frame_after(FILE_NAME.encode(), 0, quiet)
        def hexedit_moves():
            while True:
                for name in ("down", "up"):
                    for _ in range(HEXEDIT_STEPS):
                        yield name

        moves = hexedit_moves()

        def hexedit_key():
            keys["hexedit"].append(hexedit.answer_time(hexedit.key(next(moves)), quiet))

        while len(keys["list"]) < args.keys:  # Home to ship 0, then Down to the last ship
            editor.send(editor.key("home"))
            editor.settle(quiet)  # no answer while ship 0 is already selected
            for _ in range(min(EDITOR_SHIPS - 1, args.keys - len(keys["list"]))):
                keys["list"].append(editor.answer_time(editor.key("down"), quiet))
                hexedit_key()
        for _ in range(4):  # the list, S Name, Long Name, CP F/N, then Power
            editor.answer_time(b"\t", quiet)
        for _ in range(args.keys):
            keys["box"].append(editor.answer_time(editor.key("up"), quiet))
            hexedit_key()
        stop(editor)
        stop(hexedit)
    except Failure as failure:
        sys.exit(f"failed: {failure}")
    finally:
        for program in list(programs):
            program.close()
        shutil.rmtree(work, ignore_errors=True)

    med = statistics.median
    start_e, start_h = med(starts["editor"]), med(starts["hexedit"])
    peak_e, peak_h = med(peaks["editor"]), med(peaks["hexedit"])
    key_h = med(keys["hexedit"])
    rows = [
        (f"start to first full frame ({args.runs} runs)", f"{ms(start_e):.2f} ms",
         f"{ms(start_h):.2f} ms", start_e / start_h),
        (f"peak memory, VmHWM ({args.runs} runs)", f"{peak_e:.0f} KiB", f"{peak_h:.0f} KiB",
         peak_e / peak_h),
        (f"key to frame, list Down ({args.keys} keys)", f"{ms(med(keys['list'])):.3f} ms",
         f"{ms(key_h):.3f} ms", med(keys["list"]) / key_h),
        (f"key to frame, box Up ({args.keys} keys)", f"{ms(med(keys['box'])):.3f} ms",
         f"{ms(key_h):.3f} ms", med(keys["box"]) / key_h),
    ]
    print(f"Machine: {machine()}")
    print(f"{build} ({build_type}); same {size}-byte ship data file; each program on its own "
          f"{COLS} x {ROWS} pseudo-terminal")
    print(f"Medians; hexedit's key is a cursor move ({len(keys['hexedit'])} keys, taken in turn "
          f"with the editor's). Runs: {args.runs}, keys: {args.keys}")
    print(f"{'':40} {'varkel-editor':>14} {'hexedit':>12} {'ratio':>7}")
    for label, editor_text, hexedit_text, ratio in rows:
        print(f"{label:40} {editor_text:>14} {hexedit_text:>12} {ratio:7.2f}")


if __name__ == "__main__":
    main()
