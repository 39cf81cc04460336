#!/usr/bin/env python3
"""The root Makefile, as the workers of a distributed testing framework use it.

The source tree is copied without its build folders, as a fresh clone
would have it (uncommitted changes included), and built there with
`make -j EXE=...` in each of these ways:

- no CXX, EXE a path outside the tree;
- EXE a plain name: the engine goes to the root of the tree;
- CXX=clang++ (when clang++ is installed) after the build with the default
  compiler: the engine must come from clang, not from the cache that the
  other compiler left.

Each engine, run as `<engine> bench` with no input, must exit with status
0 within a minute and, read from its last lines as those workers read it,
report the signature node count, 215771 ("215771 nodes" or "Nodes
searched: 215771"), and its speed ("<N> nps").  The builds must write
nothing in the tree outside build/ and the engines they were asked for,
and `make clean` must leave no build folder of theirs.

Usage: test_makefile.py
Set E2E_KEEP=1 to keep the scratch directory with the copy.
"""

import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "scripts"))
from matchkit.checks import verdict  # noqa: E402
from matchkit.programs import (ScratchDir,  # noqa: E402
                               install_signal_handlers, log, require_tools)

SIGNATURE = 215771
BUILD_TIMEOUT = 900
BENCH_TIMEOUT = 60
NODES = re.compile(r"(\d+) nodes\b|Nodes searched\s*:\s*(\d+)")
SPEED = re.compile(r"(\d+) nps\b")


def copy_source(dest):
    """The tree without what builds, runs and version control leave."""
    def ignore(directory, names):
        top = os.path.samefile(directory, SOURCE)
        return [n for n in names
                if n in ("__pycache__", ".git") or n.endswith(".pyc")
                or (top and (n.startswith("build") or n == "corpus-out"))]
    shutil.copytree(SOURCE, dest, ignore=ignore, symlinks=True)


def files_under(top, skip=()):
    found = set()
    for d, dirs, names in os.walk(top):
        if d == top:
            dirs[:] = [x for x in dirs if x not in skip]
        found.update(os.path.relpath(os.path.join(d, f), top) for f in names)
    return found


def make(tree, args, failures, what):
    """Runs make in the tree; True when it succeeded."""
    command = ["make", "-j"] + args
    log("$ " + " ".join(command))
    try:
        done = subprocess.run(command, cwd=tree, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=BUILD_TIMEOUT)
    except subprocess.TimeoutExpired:
        failures.append("%s: make still running after %d s" % (what, BUILD_TIMEOUT))
        return False
    log("\n".join("    " + l for l in done.stdout.splitlines()[-6:]))
    if done.returncode != 0:
        log(done.stdout[-4000:])
        failures.append("%s: make exit status %d" % (what, done.returncode))
        return False
    return True


def bench(engine):
    """`<engine> bench` with no input: (exit status or None when it was
    stopped, what it printed)."""
    try:
        done = subprocess.run([engine, "bench"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=BENCH_TIMEOUT)
    except subprocess.TimeoutExpired as stopped:
        return None, (stopped.output or b"").decode(errors="replace") + \
            "\n(still running after %d s, stopped)" % BENCH_TIMEOUT
    return done.returncode, done.stdout


def last_numbers(out):
    """The node count and the speed as the workers read them: each from
    the last line that holds it."""
    nodes = speed = None
    for line in reversed(out.splitlines()):
        found = NODES.search(line)
        if nodes is None and found:
            nodes = int(found.group(1) or found.group(2))
        found = SPEED.search(line)
        if speed is None and found:
            speed = int(found.group(1))
    return nodes, speed


def check_engine(engine, what, failures, compiler=None):
    if not (os.path.isfile(engine) and os.access(engine, os.X_OK)):
        failures.append("%s: no executable at %s" % (what, engine))
        return
    status, out = bench(engine)
    log("    " + "\n    ".join(out.splitlines()[-4:]))
    nodes, speed = last_numbers(out)
    if status != 0 or nodes != SIGNATURE or not speed:
        failures.append("%s: bench exit status %s, %s nodes, %s nps; expected "
                        "status 0, %d nodes and a speed:\n%s"
                        % (what, status, nodes, speed, SIGNATURE, out[-1500:]))
    if compiler == "clang":
        with open(engine, "rb") as f:
            if b"clang version" not in f.read():
                failures.append("%s: the engine was not compiled by clang"
                                % what)


def main(argv):
    if argv:
        raise SystemExit(__doc__)
    require_tools(["make", "cmake", "ninja"])
    install_signal_handlers()
    failures = []
    with ScratchDir("quelmar-makefile-") as scratch:
        tree = os.path.join(scratch, "source")
        out = os.path.join(scratch, "out")
        os.mkdir(out)
        copy_source(tree)
        before = files_under(tree)

        log("== EXE a path, default compiler")
        engine = os.path.join(out, "engine")
        if make(tree, ["EXE=" + engine], failures, "EXE a path"):
            check_engine(engine, "EXE a path", failures)

        log("== EXE a plain name")
        if make(tree, ["EXE=engine-named"], failures, "EXE a plain name"):
            check_engine(os.path.join(tree, "engine-named"),
                         "EXE a plain name", failures)

        clang = shutil.which("clang++")
        if clang:
            log("== CXX=clang++ after the default compiler")
            engine = os.path.join(out, "engine-clang")
            if make(tree, ["CXX=clang++", "EXE=" + engine], failures,
                    "CXX=clang++"):
                check_engine(engine, "CXX=clang++", failures, "clang")
        else:
            log("clang++ is not installed: no build with CXX=clang++")

        made = files_under(tree, skip=("build",)) - before
        if made != {"engine-named"}:
            failures.append("the builds left in the tree, outside build/: %s"
                            % ", ".join(sorted(made)))

        log("== make clean")
        if make(tree, ["clean"], failures, "make clean"):
            left = [d for d in os.listdir(os.path.join(tree, "build"))
                    if d.startswith("make-")] \
                if os.path.isdir(os.path.join(tree, "build")) else []
            if left:
                failures.append("make clean left build/%s" % ", build/".join(left))

    log("")
    return verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
