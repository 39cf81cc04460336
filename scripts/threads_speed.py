#!/usr/bin/env python3
"""Several search threads against one, side by side: nodes per second and
the time to reach a fixed depth, over the positions of scripts/speed.py.

Each position is searched to its depth (speed.py's, plus --deeper) once
with each thread count per run, the counts taking turns, the table
cleared before each search. Times are wall-clock, from "go" to
"bestmove"; nodes are the engine's own count (summed over its threads).
Prints per position the median time of each count and the ratios, then
the medians over the positions: time to depth (one thread's time over
N threads') and nodes per second (N threads' over one thread's).

Usage: scripts/threads_speed.py [--threads N] [--runs R] [--deeper D]
                                [--engine PATH]
"""

import argparse
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from match import QUELMAR, Engine  # noqa: E402
from speed import SEARCH_POSITIONS  # noqa: E402


def search(engine, fen, depth):
    """(seconds, nodes) of one search to depth from a cleared table."""
    engine.send("setoption name Clear Hash")
    engine.send("ucinewgame")
    engine.ready()
    engine.send("position fen " + fen)
    engine.send("go depth %d" % depth)
    started = time.monotonic()
    nodes = 0
    while True:
        line = engine.lines.get()
        if line is None:
            raise RuntimeError("the engine ended")
        words = line.split()
        if words[:1] == ["bestmove"]:
            return time.monotonic() - started, nodes
        if "nodes" in words:
            nodes = int(words[words.index("nodes") + 1])


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", default=QUELMAR)
    p.add_argument("--threads", type=int, default=2)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--deeper", type=int, default=1)
    args = p.parse_args(argv)

    options = ["OwnBook=false"]
    one = Engine(args.engine, options + ["Threads=1"], "1 thread")
    many = Engine(args.engine, options + ["Threads=%d" % args.threads], "%d threads" % args.threads)
    speedups, nps_ratios = [], []
    print("%-14s %5s %10s %10s %8s %8s" % ("position", "depth", "1 thread", "%d threads" % args.threads,
                                            "speedup", "nps"))
    try:
        for name, fen, depth in SEARCH_POSITIONS:
            depth += args.deeper
            runs = {one: [], many: []}
            for _ in range(args.runs):
                for engine in (one, many):
                    runs[engine].append(search(engine, fen, depth))
            t1 = statistics.median(t for t, _ in runs[one])
            tn = statistics.median(t for t, _ in runs[many])
            nps1 = statistics.median(n / t for t, n in runs[one])
            npsn = statistics.median(n / t for t, n in runs[many])
            speedups.append(t1 / tn)
            nps_ratios.append(npsn / nps1)
            print("%-14s %5d %9.2fs %9.2fs %7.2fx %7.2fx" % (name, depth, t1, tn, t1 / tn, npsn / nps1), flush=True)
    finally:
        one.close()
        many.close()
    print("median over %d positions: time to depth %.2fx faster, nodes per second %.2fx"
          % (len(speedups), statistics.median(speedups), statistics.median(nps_ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
