#!/usr/bin/env python3
"""Compiles every file of the tree with clang, syntax and warnings only, from gcc's compile
commands. gcc's precompiled headers are of no use to clang, so each one is made again for
clang once, from the same header and flags, and every file that used it uses clang's.
Fails (exit 1) on any error or warning; prints clang's diagnostics."""

import hashlib
import json
import os
import shlex
import signal
import subprocess
import sys
import shutil
import tempfile
from concurrent.futures import ThreadPoolExecutor

CLANG = os.environ.get("CLANGXX", "clang++")
SOURCE_DIRS = ("src/", "ui/", "app/", "tests/", "bench/", "tools/")
# gcc's options that clang does not take.
GCC_ONLY = {"-Winvalid-pch", "-fno-fat-lto-objects"}


def clang_arguments(entry):
    args = shlex.split(entry["command"])
    # A launcher (cmake -E env ... ccache) goes before the compiler.
    for i, a in enumerate(args):
        if os.path.basename(a) in ("c++", "g++", "gcc", "cc") or a.endswith(("/c++", "/g++")):
            args = args[i + 1:]
            break
    out, pch, skip = [], None, False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = True
            continue
        if a == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            pch = args[i + 1]
            skip = True
            continue
        if a in GCC_ONLY or a.startswith("-fpch") or a == entry["file"]:
            continue
        out.append(a)
    return out, pch


def run(command, cwd):
    r = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    return r.returncode, r.stderr


def main():
    database = sys.argv[1] if len(sys.argv) > 1 else "build/compile_commands.json"
    root = os.path.realpath(os.path.join(os.path.dirname(database), ".."))
    entries = []
    for e in json.load(open(database)):
        rel = os.path.relpath(os.path.realpath(e["file"]), root)
        # tests/build/ and the dropped-result probe hold code that must fail to compile.
        if (
            rel.startswith(SOURCE_DIRS)
            and "_autogen" not in rel
            and not rel.startswith("tests/build/")
            and rel != "tests/core/nodiscard_probe.cpp"
        ):
            entries.append(e)
    work = tempfile.mkdtemp(prefix="clangcheck-")
    # A cancelled run (CI's stop, a kill) removes the folder too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        return check_all(entries, work)
    finally:
        # The precompiled headers are a few hundred megabytes apiece.
        shutil.rmtree(work, ignore_errors=True)


def check_all(entries, work):
    # The processors this run may use (a machine may give it fewer than it has).
    jobs = len(os.sched_getaffinity(0)) or 2

    # One clang header per gcc header (and its flags).
    headers = {}
    for e in entries:
        args, pch = clang_arguments(e)
        if pch and pch not in headers:
            key = hashlib.sha1((pch + " ".join(args)).encode()).hexdigest()[:16]
            headers[pch] = (os.path.join(work, key + ".pch"), args, e["directory"])

    def make_header(item):
        pch, (out, args, cwd) = item
        # CMake marks the header a system header, which clang warns about in a header of its own.
        extra = ["-Wno-pragma-system-header-outside-header"]
        return pch, run([CLANG] + args + extra + ["-x", "c++-header", pch, "-o", out], cwd)

    failed = False
    with ThreadPoolExecutor(jobs) as pool:
        for pch, (code, err) in pool.map(make_header, headers.items()):
            if code != 0:
                print(f"clang could not precompile {pch}:\n{err}")
                failed = True
    if failed:
        return 1

    def check(e):
        args, pch = clang_arguments(e)
        if pch:
            args = args + ["-include-pch", headers[pch][0]]
        return e["file"], run([CLANG] + args + ["-fsyntax-only", "-Werror", e["file"]], e["directory"])

    bad = 0
    with ThreadPoolExecutor(jobs) as pool:
        for name, (code, err) in pool.map(check, entries):
            if code != 0 or err.strip():
                bad += 1
                print(f"--- {name}\n{err}")
    print(f"clang: {len(entries)} files, {len(headers)} precompiled headers, {bad} with findings")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
