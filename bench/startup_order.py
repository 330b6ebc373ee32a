#!/usr/bin/env python3
"""Writes src/startup-order.txt: the editor's functions that run from start to ship 0 shown.

The editor runs under valgrind's callgrind on a pseudo-terminal (as in compare_with_hexedit.py):
it starts, opens the generated ship data file with File > Open, shows ship 0, takes a Down in
the ship list, and is ended. Every function of the executable that ran is listed, mangled, in
the order callgrind first met it. The lean link (lld) lays these functions out side by side, so
a start touches a few pages of code instead of every page of the executable.

    bench/startup_order.py [--build DIR]

Run it on a Release build after changes to the start-up path; a stale list still links, it
only clusters less of the start-up code.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_with_hexedit as compare  # noqa: E402


def functions_in_order(profile, binary):
    """Names of the functions of binary that the callgrind profile holds, first met first."""
    objects, names, order, seen = {}, {}, [], set()
    current = None
    for line in open(profile, encoding="utf-8", errors="replace"):
        m = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?", line)
        if m:
            if m.group(3):
                objects[m.group(2)] = m.group(3)
            if m.group(1) == "ob":
                current = os.path.realpath(objects.get(m.group(2), ""))
            continue
        m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?", line)
        if m:
            if m.group(3):
                names[m.group(2)] = m.group(3).strip()
            name = names.get(m.group(2))
            if m.group(1) == "fn" and current == binary and name and name not in seen:
                seen.add(name)
                order.append(name)
    return order


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build-rel", help="build tree (default build-rel)")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.join(root, args.build) if not os.path.isabs(args.build) else args.build
    editor = os.path.realpath(os.path.join(build, "src", "varkel-editor"))
    fixture = os.path.join(build, "tests", "make_ship_fixture")
    valgrind = shutil.which("valgrind")
    if not valgrind:
        sys.exit("valgrind is not installed")
    for path in (editor, fixture):
        if not os.access(path, os.X_OK):
            sys.exit(f"build {os.path.basename(path)} in {build} first")

    work = tempfile.mkdtemp(prefix="varkel-order.")
    profile = os.path.join(work, "callgrind.out")
    quiet = 0.5  # the editor runs some fifty times slower under callgrind
    try:
        subprocess.run([fixture, compare.RELEASE, compare.SEED,
                        os.path.join(work, compare.FILE_NAME), "--save-stable"], check=True,
                       stdout=subprocess.DEVNULL)
        argv = [valgrind, "--tool=callgrind", "--demangle=no",
                f"--callgrind-out-file={profile}", editor]
        program = compare.PtyProgram(argv, work, 120)
        try:
            program.frame_after(compare.EDITOR_CAPTION, 0, quiet)
            compare.open_game(program, quiet)
            program.answer_time(program.key("down"), quiet)
        finally:
            program.close()  # callgrind writes its profile as the editor ends
        order = functions_in_order(profile, editor)
    except compare.Failure as failure:
        sys.exit(f"failed: {failure}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if not order:
        sys.exit("no functions of the editor in the profile")
    out = os.path.join(root, "src", "startup-order.txt")
    with open(out, "w") as listing:
        listing.write("\n".join(order) + "\n")
    print(f"{out}: {len(order)} functions")


if __name__ == "__main__":
    main()
