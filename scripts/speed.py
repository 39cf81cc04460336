#!/usr/bin/env python3
"""Speed of the working tree against a baseline revision, on the same tree.

Builds the baseline revision (from `git archive`) and the working tree,
both as Release builds outside the source tree, then runs the two
executables alternately, A then B, several times:

- fixed-depth searches of the bench position and a set of varied
  positions (open and closed middlegames, endgames, positions full of
  captures): nodes per second of CPU time;
- perft 6 from the start position and perft 5 of kiwipete: leaves (the
  totals of every depth the command prints) per second of CPU time.

It prints, for each item, the rate of the working tree over the baseline's
as the median ratio of the runs with its minimum and maximum, and fails
(exit status 1) when the two builds disagree on anything they print other
than times: every thinking line (depth, score, nodes, principal variation),
the move played, every perft count.

Rates are taken over the CPU time of the engine process (user + system),
which keeps the figures steady on a loaded machine, less the CPU time of
the same build's start-up (the least of a few runs that only start the
engine, set a position and count perft 1: mostly clearing the table);
alternating the builds cancels slow drift in the load.  Each engine runs
in an empty scratch directory, so it uses the default table size as a
user without a configuration file would.

Usage: scripts/speed.py [--baseline REV] [--runs N] [--shallower N]
                        [--perft-start N] [--perft-kiwipete N]
                        [--workdir DIR] [--only search|perft]
"""

import argparse
import hashlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

BENCH_FEN = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1"
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

# (name, FEN, depth in plies): middlegames at 7 to 9 plies, endgames
# deeper so that every search runs for a measurable time.
SEARCH_POSITIONS = [
    ("bench", BENCH_FEN, 8),
    ("start", START_FEN, 9),
    ("kiwipete", KIWIPETE_FEN, 7),
    ("open-iqp", "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 0 10", 8),
    ("closed-kid", "r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BBPP/R2QNRK1 w - - 0 11", 8),
    ("sicilian", "r1b1kb1r/1pqp1ppp/p1n1pn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 0 8", 7),
    ("captures", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 7),
    ("promotion", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 8),
    ("queen-ending", "6k1/5pp1/7p/8/3Q4/6P1/q4PKP/8 w - - 0 1", 9),
    ("rook-ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 11),
    ("minor-ending", "8/5pk1/4p1p1/3bP3/5P2/2B3K1/6P1/8 w - - 0 1", 12),
    ("pawn-ending", "8/pp3k2/2p1p1p1/3pP1P1/3P4/2P2K2/PP6/8 w - - 0 1", 12),
]

PROMPT = re.compile(r"Quelmar> ")
THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+)(( \S+)*)$")


def sh(cmd, **kw):
    subprocess.run(cmd, check=True, **kw)


def build(src, build_dir):
    sh(["cmake", "-S", src, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
        "-DQUELMAR_TESTS=OFF", "-DQUELMAR_PERF=OFF", "-DQUELMAR_BENCH=OFF",
        "-Wno-dev", "--no-warn-unused-cli"], stdout=subprocess.DEVNULL)
    sh(["cmake", "--build", build_dir, "--target", "quelmar"], stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "quelmar")


def build_baseline(rev, workdir):
    full = subprocess.run(["git", "-C", REPO, "rev-parse", rev], check=True,
                          capture_output=True, text=True).stdout.strip()
    src = os.path.join(workdir, "baseline-" + full[:12])
    if not os.path.isdir(src):
        os.makedirs(src)
        archive = subprocess.Popen(["git", "-C", REPO, "archive", full], stdout=subprocess.PIPE)
        sh(["tar", "-x", "-C", src], stdin=archive.stdout)
        if archive.wait() != 0:
            raise SystemExit("git archive failed")
    return build(src, os.path.join(workdir, "build-baseline-" + full[:12]))


def run_engine(exe, commands, done):
    """Feeds the console commands, reads until done(line) is true, then
    quits. Returns (lines, cpu seconds of the engine process)."""
    scratch = tempfile.mkdtemp(prefix="quelmar-speed-")
    try:
        proc = subprocess.Popen([exe], cwd=scratch, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True, bufsize=1)
        proc.stdin.write("".join(c + "\n" for c in commands))
        proc.stdin.flush()
        lines = []
        for raw in proc.stdout:
            line = PROMPT.sub("", raw).rstrip("\n")
            lines.append(line)
            if done(line):
                break
        else:
            raise SystemExit(f"{exe}: output ended early:\n" + "\n".join(lines[-20:]))
        proc.stdin.write("quit\n")
        proc.stdin.close()
        proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = status
        return lines, usage.ru_utime + usage.ru_stime
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def search_item(fen, depth):
    def run(exe):
        lines, cpu = run_engine(exe, [f"setboard {fen}", f"sd {depth}", "go"],
                                lambda l: l.startswith("move "))
        shown = []
        nodes = 0
        for line in lines:
            m = THINKING.match(line)
            if m:
                # Everything but the time (third field).
                shown.append(f"{m.group(1)} {m.group(2)} {m.group(4)}{m.group(5)}")
                nodes = int(m.group(4))
            elif line.startswith("move "):
                shown.append(line)
        return shown, nodes, cpu
    return run


def perft_item(fen, depth):
    def run(exe):
        prefix = f"depth {depth} - total moves="
        lines, cpu = run_engine(exe, [f"setboard {fen}", f"perft {depth}"],
                                lambda l: l.startswith(prefix))
        counts = [l.split(" (time=")[0] for l in lines if l.startswith("depth ")]
        leaves = sum(int(c.split("=")[1]) for c in counts)
        return counts, leaves, cpu
    return run


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--baseline", default="8cc0ee9")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--shallower", type=int, default=0,
                    help="search every position this many plies less deep (quick checks)")
    ap.add_argument("--perft-start", type=int, default=6)
    ap.add_argument("--perft-kiwipete", type=int, default=5)
    ap.add_argument("--workdir", default=os.path.join(tempfile.gettempdir(),
                                                      f"quelmar-speed-{os.getuid()}"))
    ap.add_argument("--only", choices=["search", "perft"])
    args = ap.parse_args()

    os.makedirs(args.workdir, exist_ok=True)
    print(f"building baseline {args.baseline} and the working tree in {args.workdir}", flush=True)
    exe_a = build_baseline(args.baseline, args.workdir)
    # One build folder per checkout: a CMake cache belongs to one source tree.
    work_dir = os.path.join(args.workdir, "build-work-" + hashlib.sha1(REPO.encode()).hexdigest()[:12])
    exe_b = build(REPO, work_dir)

    items = []
    if args.only != "perft":
        for name, fen, depth in SEARCH_POSITIONS:
            d = depth - args.shallower
            items.append((f"search {name} d{d}", "nodes/s", search_item(fen, d)))
    if args.only != "search":
        items.append((f"perft {args.perft_start} start", "leaves/s",
                      perft_item(START_FEN, args.perft_start)))
        items.append((f"perft {args.perft_kiwipete} kiwipete", "leaves/s",
                      perft_item(KIWIPETE_FEN, args.perft_kiwipete)))

    overhead = []
    for exe in (exe_a, exe_b):
        overhead.append(min(perft_item(START_FEN, 1)(exe)[2] for _ in range(5)))
    print(f"start-up CPU time: baseline {overhead[0] * 1000:.0f} ms, "
          f"work {overhead[1] * 1000:.0f} ms", flush=True)

    ratios = {name: [] for name, _, _ in items}
    rates = {name: ([], []) for name, _, _ in items}
    totals = {"search": [[0, 0.0], [0, 0.0]], "perft": [[0, 0.0], [0, 0.0]]}
    differences = []
    for run in range(args.runs):
        print(f"run {run + 1} of {args.runs}", flush=True)
        for name, unit, item in items:
            out_a, count_a, cpu_a = item(exe_a)
            out_b, count_b, cpu_b = item(exe_b)
            cpu_a -= overhead[0]
            cpu_b -= overhead[1]
            if out_a != out_b and name not in (d[0] for d in differences):
                differences.append((name, out_a, out_b))
            rate_a, rate_b = count_a / cpu_a, count_b / cpu_b
            rates[name][0].append(rate_a)
            rates[name][1].append(rate_b)
            ratios[name].append(rate_b / rate_a)
            kind = name.split()[0]
            totals[kind][0][0] += count_a
            totals[kind][0][1] += cpu_a
            totals[kind][1][0] += count_b
            totals[kind][1][1] += cpu_b

    print()
    print(f"{'item':32} {'baseline':>12} {'work':>12}  ratio median [min .. max]")
    for name, unit, _ in items:
        r = ratios[name]
        a = statistics.median(rates[name][0])
        b = statistics.median(rates[name][1])
        print(f"{name:32} {a / 1e6:9.2f} M/s {b / 1e6:9.2f} M/s  "
              f"{statistics.median(r):5.2f} [{min(r):.2f} .. {max(r):.2f}]")
    for kind, ((na, ca), (nb, cb)) in totals.items():
        if ca > 0 and cb > 0:
            print(f"{'all ' + kind + ' (sum over runs)':32} {na / ca / 1e6:9.2f} M/s "
                  f"{nb / cb / 1e6:9.2f} M/s  {(nb / cb) / (na / ca):5.2f}")

    if differences:
        print("\nOUTPUT DIFFERS between the builds:")
        for name, out_a, out_b in differences:
            print(f"-- {name}\n   baseline: " + "\n             ".join(out_a) +
                  "\n   work:     " + "\n             ".join(out_b))
        return 1
    print("\nthinking lines, moves and perft counts identical in both builds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
