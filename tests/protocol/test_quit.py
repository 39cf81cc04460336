"""Leaving the program at any moment: "quit" or the end of input, in every
mode, with one to eight search threads, while the engine thinks, ponders,
analyses, searches to a node limit or plays at a level, with the classic
search or the modern one, ends the process with status 0 and nothing on
standard error. Each run sends its commands, waits a random moment and
leaves; the runs are drawn from a seed printed
at the start, so a failure can be repeated (QUELMAR_QUIT_SEED), and
QUELMAR_QUIT_RUNS sets their number (the ThreadSanitizer build runs
fewer)."""

import os
import random
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from engine_session import executable_from_argv

EXE = None
MIDDLEGAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"

# What the engine is doing when it is told to leave, per mode; "{n}" is the
# thread count of the run.
ACTIVITIES = {
    "uci": {
        "thinking": ["uci", "setoption name Threads value {n}", "position fen " + MIDDLEGAME, "go infinite"],
        "clock": ["uci", "setoption name Threads value {n}", "position startpos moves e2e4 e7e5",
                  "go wtime 10000 btime 10000 winc 100 binc 100"],
        "pondering": ["uci", "setoption name Threads value {n}", "setoption name Ponder value true",
                      "position fen " + MIDDLEGAME, "go ponder wtime 60000 btime 60000"],
        "node limit": ["uci", "setoption name Threads value {n}", "position fen " + MIDDLEGAME,
                       "go nodes 1000000"],
        "lines": ["uci", "setoption name Threads value {n}", "setoption name MultiPV value 3",
                  "position fen " + MIDDLEGAME, "go infinite"],
        "level": ["uci", "setoption name Threads value {n}", "setoption name UCI_LimitStrength value true",
                  "setoption name UCI_Elo value 2100", "position fen " + MIDDLEGAME, "go movetime 1000"],
    },
    "xboard": {
        "thinking": ["xboard", "protover 2", "cores {n}", "post", "st 1", "setboard " + MIDDLEGAME, "go"],
        "analysing": ["xboard", "protover 2", "cores {n}", "post", "setboard " + MIDDLEGAME, "analyze"],
        "pondering": ["xboard", "protover 2", "cores {n}", "hard", "book off", "st 1", "usermove e2e4"],
        "lines": ["xboard", "protover 2", "cores {n}", "option MultiPV=3", "post", "setboard " + MIDDLEGAME,
                  "analyze"],
        "level": ["xboard", "protover 2", "cores {n}", "option Limit Strength=1", "option Elo=2100",
                  "level 0 5 0", "setboard " + MIDDLEGAME, "go"],
    },
    "console": {
        "thinking": ["cores {n}", "st 1", "setboard " + MIDDLEGAME, "go"],
        "hint": ["cores {n}", "setboard " + MIDDLEGAME, "hint"],
        "level": ["cores {n}", "elo 2100", "st 1", "setboard " + MIDDLEGAME, "go"],
    },
}


# The line that switches the modern search on in each mode, sent after the
# lines that enter the mode.
MODERN_ON = {"uci": (1, "setoption name Modern Search value true"),
             "xboard": (2, "option Modern Search=1"),
             "console": (0, "modern on")}


def draw_runs(seed, count):
    """The runs of one session: mode, activity, threads, delay, how to
    leave, and whether the modern search plays."""
    rng = random.Random(seed)
    cases = [(mode, activity) for mode in ACTIVITIES for activity in ACTIVITIES[mode]]
    runs = []
    for i in range(count):
        mode, activity = cases[i % len(cases)]
        runs.append((mode, activity, rng.randint(1, 8), rng.uniform(0.0, 0.8),
                     rng.choice(("quit", "end of input")), rng.random() < 0.5))
    return runs


def one_run(scratch, run):
    """Starts the engine, sends the run's commands, leaves; returns a fault
    text or None."""
    mode, activity, threads, delay, leave, modern = run
    lines = [line.format(n=threads) for line in ACTIVITIES[mode][activity]]
    if modern:
        at, line = MODERN_ON[mode]
        lines.insert(at, line)
    proc = subprocess.Popen([EXE], cwd=scratch, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    errors = []
    reader = threading.Thread(target=lambda: errors.append(proc.stderr.read()))
    reader.start()
    try:
        proc.stdin.write(("\n".join(lines) + "\n").encode())
        proc.stdin.flush()
        time.sleep(delay)
        if leave == "quit":
            proc.stdin.write(b"quit\n")
            proc.stdin.flush()
        proc.stdin.close()
        status = proc.wait(timeout=60)
    except (subprocess.TimeoutExpired, BrokenPipeError) as e:
        proc.kill()
        proc.wait()
        status = "no exit (%s)" % type(e).__name__
    reader.join()
    proc.stderr.close()
    stderr = errors[0].decode(errors="replace") if errors else ""
    if status != 0 or stderr:
        return "%s %s%s, %d threads, %s after %.2f s: status %s, stderr %r" % (
            mode, activity, " (modern)" if modern else "", threads, leave, delay, status, stderr[:500])
    return None


class LeavingAtAnyMoment(unittest.TestCase):
    def test_quit_and_end_of_input_at_random_moments(self):
        seed = int(os.environ.get("QUELMAR_QUIT_SEED", random.randrange(1 << 30)))
        count = int(os.environ.get("QUELMAR_QUIT_RUNS", "80"))
        print("seed %d, %d runs" % (seed, count), file=sys.stderr)
        runs = draw_runs(seed, count)
        faults = []
        lock = threading.Lock()
        # Two runs at a time, each in its own scratch folder.
        with tempfile.TemporaryDirectory(prefix="quelmar-quit-") as scratch:
            def worker(chunk):
                for run in chunk:
                    fault = one_run(scratch, run)
                    if fault:
                        with lock:
                            faults.append(fault)
            workers = [threading.Thread(target=worker, args=(runs[k::2],)) for k in range(2)]
            for w in workers:
                w.start()
            for w in workers:
                w.join()
        self.assertEqual(faults, [], "seed %d: %d of %d runs failed" % (seed, len(faults), count))


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
