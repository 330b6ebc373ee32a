#!/usr/bin/env python3
"""Start-up, peak memory, key-to-frame and idle wake-ups of varkel-editor beside hexedit (and
vim and nano where installed), and its file dialog in a large folder beside ls.

Each program runs directly on a pseudo-terminal of its own (80 x 25, TERM=xterm-256color) on the
same generated 23-ship data file. The script reads the program's output as it comes:

- the start floor: bench/start_floor (built with the benchmarks), a static program that only
  writes the file's name and waits, started each round like the others, where it is built. Its
  row (in the editor's column) is what no program's start goes below on the machine: the
  fork, the exec, the pseudo-terminal and the reading of it;
- start to first full frame: from just before the fork until the last byte of the first frame,
  that is the first burst of output that holds the frame's marker (the editor's caption, or ship
  0's name when the file is named on the command line; the file's name for the peers), ended by
  a quiet spell. The editor starts twice a round: alone, and with the file named;
- peak memory: VmHWM from /proc/PID/status after that frame; for the editor started alone also
  after File > Open has read the file and shown ship 0;
- key to frame: from writing one key to the last byte of the program's answer (ended by a quiet
  spell): Down in the ship list and Up in the Power box for the editor, a cursor move (Down, then
  Up, within the first screen) for hexedit. Both programs run at once for this and take turns,
  each editor key paired with the hexedit key after it;
- idle wake-ups: voluntary context switches (/proc/PID/status) of each program left alone for
  --idle-s seconds after its first frame;
- the file dialog: in a folder of --files empty files, from the key that opens File > Open to
  the last byte of the dialog's frame, each Open paired with a run of `ls -f` and of `ls` (output
  to /dev/null) in the same folder.

The quiet spell only tells the end of an answer; it is not part of any figure. Every figure is a
ratio taken round by round (or key by key), printed as its median with the quartiles.

    bench/compare_with_hexedit.py [--build DIR] [--runs N] [--keys N] [--editor PATH]
                                  [--idle-s S] [--files N] [--dialog-runs N]

Use a Release build (cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release).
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


def spread(values):
    """Median and quartiles."""
    if len(values) < 2:
        return values[0], values[0], values[0]
    q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q2, q1, q3


def ratios(ours, theirs):
    return [a / b for a, b in zip(ours, theirs) if b > 0]


def voluntary_switches(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise Failure(f"pid {pid}: no voluntary_ctxt_switches")


def timed_run(argv, cwd):
    started = now()
    subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    return now() - started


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
    parser.add_argument("--runs", type=int, default=15, help="rounds of starts (15)")
    parser.add_argument("--keys", type=int, default=200, help="keys per key figure (200)")
    parser.add_argument("--editor", help="editor binary (default BUILD/src/varkel-editor)")
    parser.add_argument("--quiet-ms", type=float, default=30, help="silence that ends an answer")
    parser.add_argument("--timeout", type=float, default=10, help="seconds to wait for a frame")
    parser.add_argument("--idle-s", type=float, default=30, help="idle spell for wake-ups (30)")
    parser.add_argument("--files", type=int, default=100000, help="files in the dialog's folder")
    parser.add_argument("--dialog-runs", type=int, default=15, help="Opens of the dialog (15)")
    args = parser.parse_args()

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.join(root, args.build) if not os.path.isabs(args.build) else args.build
    editor_path = os.path.abspath(args.editor or os.path.join(build, "src", "varkel-editor"))
    fixture = os.path.join(build, "tests", "make_ship_fixture")
    floor_path = os.path.join(build, "bench", "start_floor")
    floor_argv = [floor_path, FILE_NAME] if os.access(floor_path, os.X_OK) else None
    hexedit_path = shutil.which("hexedit")
    for path, what in ((editor_path, "varkel-editor"), (fixture, "make_ship_fixture")):
        if not os.access(path, os.X_OK):
            sys.exit(f"build {what} in {build} first")
    if not hexedit_path:
        sys.exit("hexedit is not installed")
    peers = {}  # further peers, each with its first frame's marker
    if shutil.which("vim"):
        peers["vim"] = ([shutil.which("vim"), "-N", "-u", "NONE", "-i", "NONE", "-n", FILE_NAME],
                        FILE_NAME.encode())
    if shutil.which("nano"):
        peers["nano"] = ([shutil.which("nano"), "--ignorercfiles", FILE_NAME], FILE_NAME.encode())
    for missing in sorted({"vim", "nano"} - peers.keys()):
        print(f"note: {missing} is not installed; left out", file=sys.stderr)
    cache = subprocess.run(["cmake", "-L", "-N", build], capture_output=True, text=True).stdout
    build_type = re.search(r"CMAKE_BUILD_TYPE:STRING=(\S*)", cache)
    build_type = build_type.group(1) if build_type else "?"
    if build_type != "Release":
        print(f"warning: {build} is a {build_type or 'default'} build, not Release", file=sys.stderr)

    quiet = args.quiet_ms / 1000
    work = tempfile.mkdtemp(prefix="varkel-compare.")
    big = os.path.join(work, "many")
    programs = []

    def start(argv, cwd=work):
        program = PtyProgram(argv, cwd, args.timeout)
        programs.append(program)
        return program

    def stop(program):
        program.close()
        programs.remove(program)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    starts = {"alone": [], "named": [], "hexedit": [], "floor": []}
    peaks = {"alone": [], "opened": [], "named": [], "hexedit": []}
    for name in peers:
        starts[name], peaks[name] = [], []
    keys = {"list": [], "box": [], "hexedit list": [], "hexedit box": []}
    wakeups = {}
    dialog = {"open": [], "ls -f": [], "ls": []}
    try:
        subprocess.run([fixture, RELEASE, SEED, os.path.join(work, FILE_NAME), "--save-stable"],
                       check=True, stdout=subprocess.DEVNULL)
        size = os.path.getsize(os.path.join(work, FILE_NAME))
        editor_argv = [editor_path]
        named_argv = [editor_path, FILE_NAME]
        hexedit_argv = [hexedit_path, FILE_NAME]

        for _ in range(args.runs):  # one round after another, so all see the same machine
            p = start(editor_argv)
            starts["alone"].append(p.frame_after(EDITOR_CAPTION, 0, quiet) - p.started)
            peaks["alone"].append(p.peak_kib())
            open_game(p, quiet)
            peaks["opened"].append(p.peak_kib())
            stop(p)
            p = start(named_argv)
            starts["named"].append(p.frame_after(SHIP0_LONG_NAME, 0, quiet) - p.started)
            peaks["named"].append(p.peak_kib())
            stop(p)
            p = start(hexedit_argv)
            starts["hexedit"].append(p.frame_after(FILE_NAME.encode(), 0, quiet) - p.started)
            peaks["hexedit"].append(p.peak_kib())
            stop(p)
            if floor_argv:
                p = start(floor_argv)
                starts["floor"].append(p.frame_after(FILE_NAME.encode(), 0, quiet) - p.started)
                stop(p)
            for name, (argv, marker) in peers.items():
                p = start(argv)
                starts[name].append(p.frame_after(marker, 0, quiet) - p.started)
                peaks[name].append(p.peak_kib())
                stop(p)

        # Idle: every program started and left alone for the same spell.
        idle = {"varkel-editor": start(named_argv), "hexedit": start(hexedit_argv)}
        idle["varkel-editor"].frame_after(SHIP0_LONG_NAME, 0, quiet)
        idle["hexedit"].frame_after(FILE_NAME.encode(), 0, quiet)
        for name, (argv, marker) in peers.items():
            idle[name] = start(argv)
            idle[name].frame_after(marker, 0, quiet)
        before = {name: voluntary_switches(p.pid) for name, p in idle.items()}
        end = time.monotonic() + args.idle_s
        while time.monotonic() < end:  # drain, so that none blocks on a full terminal
            for p in idle.values():
                p.settle(0.05)
        for name, p in idle.items():
            wakeups[name] = voluntary_switches(p.pid) - before[name]
            stop(p)

        # Both programs run side by side and take turns, one key each, so that both see the
        # same moments of a busy machine.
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

        def hexedit_key(figure):
            keys["hexedit " + figure].append(hexedit.answer_time(hexedit.key(next(moves)), quiet))

        while len(keys["list"]) < args.keys:  # Home to ship 0, then Down to the last ship
            editor.send(editor.key("home"))
            editor.settle(quiet)  # no answer while ship 0 is already selected
            for _ in range(min(EDITOR_SHIPS - 1, args.keys - len(keys["list"]))):
                keys["list"].append(editor.answer_time(editor.key("down"), quiet))
                hexedit_key("list")
        for _ in range(4):  # the list, S Name, Long Name, CP F/N, then Power
            editor.answer_time(b"\t", quiet)
        for _ in range(args.keys):
            keys["box"].append(editor.answer_time(editor.key("up"), quiet))
            hexedit_key("box")
        stop(editor)
        stop(hexedit)

        # The file dialog in a folder of many files, each Open paired with ls -f and ls there.
        os.mkdir(big)
        for i in range(args.files):
            os.close(os.open(os.path.join(big, f"f{i:06d}.dat"), os.O_CREAT | os.O_WRONLY, 0o644))
        editor = start(editor_argv, big)
        editor.frame_after(EDITOR_CAPTION, 0, quiet)
        for _ in range(args.dialog_runs):
            editor.send(b"\x1bf")
            editor.settle(quiet)
            mark = len(editor.output)
            sent = editor.send(b"o")
            dialog["open"].append(editor.frame_after(b"Open File", mark, quiet) - sent)
            editor.send(b"\x1b")  # Cancel
            editor.settle(quiet)
            dialog["ls -f"].append(timed_run(["ls", "-f"], big))
            dialog["ls"].append(timed_run(["ls"], big))
        stop(editor)
    except Failure as failure:
        sys.exit(f"failed: {failure}")
    finally:
        for program in list(programs):
            program.close()
        shutil.rmtree(work, ignore_errors=True)

    med = statistics.median
    rows = []

    def row(label, ours, theirs, unit, peer="hexedit"):
        ratio, q1, q3 = spread(ratios(ours, theirs))
        scale, fmt = {"ms": (1e-6, "{:.2f} ms"), "KiB": (1, "{:.0f} KiB")}[unit]
        rows.append((label, fmt.format(med(ours) * scale), fmt.format(med(theirs) * scale), peer,
                     f"{ratio:.2f}", f"{q1:.2f}-{q3:.2f}"))

    n = args.runs
    row(f"start to first frame, alone ({n})", starts["alone"], starts["hexedit"], "ms")
    row(f"start to ship 0, file named ({n})", starts["named"], starts["hexedit"], "ms")
    if floor_argv:
        row(f"start_floor beside hexedit ({n})", starts["floor"], starts["hexedit"], "ms")
    row(f"peak memory, alone ({n})", peaks["alone"], peaks["hexedit"], "KiB")
    row(f"peak memory, after File > Open ({n})", peaks["opened"], peaks["hexedit"], "KiB")
    row(f"peak memory, file named ({n})", peaks["named"], peaks["hexedit"], "KiB")
    for name in peers:
        row(f"start, file named ({n})", starts["named"], starts[name], "ms", name)
        row(f"peak memory, file named ({n})", peaks["named"], peaks[name], "KiB", name)
    row(f"key to frame, list Down ({args.keys})", keys["list"], keys["hexedit list"], "ms")
    row(f"key to frame, box Up ({args.keys})", keys["box"], keys["hexedit box"], "ms")
    d = args.dialog_runs
    row(f"File > Open, {args.files} files ({d})", dialog["open"], dialog["ls -f"], "ms", "ls -f")
    row(f"File > Open, {args.files} files ({d})", dialog["open"], dialog["ls"], "ms", "ls")

    print(f"Machine: {machine()}")
    print(f"{build} ({build_type}); same {size}-byte ship data file; each program on its own "
          f"{COLS} x {ROWS} pseudo-terminal")
    print("Medians; ratio = varkel-editor over the peer, taken round by round (key by key), "
          "with its quartiles")
    print(f"{'':40} {'varkel-editor':>14} {'peer':>12} {'':8} {'ratio':>6} {'quartiles':>11}")
    for label, ours, theirs, peer, ratio, quartiles in rows:
        print(f"{label:40} {ours:>14} {theirs:>12} {peer:8} {ratio:>6} {quartiles:>11}")
    print(f"idle wake-ups in {args.idle_s:.0f} s (voluntary context switches): " +
          ", ".join(f"{name} {count}" for name, count in wakeups.items()))


if __name__ == "__main__":
    main()
