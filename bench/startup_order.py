#!/usr/bin/env python3
"""Writes src/startup-order.txt: the editor's functions that run from start to ship 0 shown.

The editor runs under valgrind's callgrind on a pseudo-terminal (as in compare_with_hexedit.py):
it starts, opens the generated ship data file with File > Open, shows ship 0, takes a Down in
the ship list, and is ended. Every function of the executable that ran is listed, mangled and
sorted by name: the order of callgrind's profile follows the functions' addresses, so it would
change with every new layout, while what clusters the start-up code is which functions are
listed. The lean link (lld) lays these functions out side by side, so a start touches a few
pages of code instead of every page of the executable.

    bench/startup_order.py [--build DIR] [--check]

Run it on the build ./editor.sh makes (build: RelWithDebInfo with g++, the tests included) after
changes to the start-up path, and commit the list; a stale list still links, it only clusters
less of the start-up code. With --check it writes nothing and fails when the list differs from
what the build runs (CI does this; the same binary gives the same list run after run).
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


# The C library's string and memory functions come in variants for processor features, one
# chosen by the processor at start (memcpy as __memcpy_avx_unaligned_erms, ...).
CPU_VARIANT = re.compile(r"_(sse2|ssse3|sse4_?[12]|sse42|avx2?|avx512\w*|evex\w*)(_|$)")


def is_symbol(name):
    """Whether name is a symbol the linker can place: not callgrind's "(below main)" nor the
    address it gives code without a symbol (a PLT stub), which moves with every new layout.
    The processor's variants are left out too, so that the list is the same on every machine."""
    return (not name.startswith("(") and not re.fullmatch(r"0x[0-9a-fA-F]+", name)
            and not CPU_VARIANT.search(name))


def functions_run(profile, binary):
    """Names of the functions of binary that the callgrind profile holds, sorted."""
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
            if (m.group(1) == "fn" and current == binary and name and name not in seen
                    and is_symbol(name)):
                seen.add(name)
                order.append(name)
    return sorted(order)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="build tree (default build)")
    parser.add_argument("--check", action="store_true",
                        help="compare with src/startup-order.txt instead of writing it")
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
        order = functions_run(profile, editor)
    except compare.Failure as failure:
        sys.exit(f"failed: {failure}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if not order:
        sys.exit("no functions of the editor in the profile")
    out = os.path.join(root, "src", "startup-order.txt")
    if args.check:
        sys.exit(0 if check(out, order, args.build) else 1)
    with open(out, "w") as listing:
        listing.write("\n".join(order) + "\n")
    print(f"{out}: {len(order)} functions")


def check(path, order, build):
    """Whether the list at path is order; if not, says how they differ and how to mend it."""
    with open(path, encoding="utf-8") as listing:
        listed = listing.read().splitlines()
    if listed == order:
        print(f"{path}: up to date ({len(order)} functions)")
        return True
    ran, kept = set(order), set(listed)
    print(f"{path} is stale for this build:")
    for title, names in (("run at start-up but not listed", [n for n in order if n not in kept]),
                         ("listed but not run", [n for n in listed if n not in ran])):
        if names:
            print(f"  {len(names)} {title}, as {', '.join(names[:5])}"
                  + (", ..." if len(names) > 5 else ""))
    if ran == kept:
        print("  the same functions, not sorted by name")
    print(f"bench/startup_order.py --build {build} writes it anew; commit the result.")
    return False


if __name__ == "__main__":
    main()
