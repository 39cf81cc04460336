#!/usr/bin/env python3
"""Soak run: a few hundred fast games of Quelmar against fairymax.

The games are played under xboard without a window (-noGUI, on a private
Xvfb), in both protocols (the plain executable as a WinBoard engine, and
UCI through polyglot) with pondering off and on, at 40 moves in 1 minute
(fairymax at half the time), long games called drawn after --max-moves
moves.  Each xboard run plays a batch of games with one engine process, so
the engine also lives through long sessions of "new" after "new".
Several runs go on at once (--lanes), which also loads the machine.

Every game is checked as in the end-to-end tests (PGN, xboard's debug log,
polyglot's log), and a sampler reads the memory of every Quelmar process
from /proc once a second: the report gives the games, results, abnormal
endings, the peak resident memory and how much a process grew from its
first sample to its last.

Not part of the test command; run it by hand after a release build:
    scripts/build.sh release && scripts/soak.py
Usage: soak.py [quelmar] [--games N] [--batch N] [--lanes N]
               [--max-moves N]
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import argparse
import os
import queue
import sys
import threading
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # matchkit sits beside this script
from matchkit.checks import (check_match, check_pondering,  # noqa: E402
                             check_polyglot, summarize_match)
from matchkit.logs import PolyglotLog  # noqa: E402
from matchkit.memory import MemorySampler  # noqa: E402
from matchkit.pgn import game_problems, quelmar_score  # noqa: E402
from matchkit.programs import (ScratchDir, XServer,  # noqa: E402
                               install_signal_handlers, log, require_tools)
from matchkit.xboard import (Setting, run_xboard_match,  # noqa: E402
                             write_polyglot_ini)

COMBINATIONS = [("winboard", False), ("winboard", True),
                ("uci", False), ("uci", True)]


def setting_for(protocol, ponder, max_moves):
    tag = "%s-%s" % (protocol, "ponder" if ponder else "noponder")
    title = "%s, 40 moves in 1 min, pondering %s" % (
        "WinBoard" if protocol == "winboard" else "UCI through polyglot",
        "on" if ponder else "off")
    return Setting(tag, title, 60, moves_per_session=40, ponder=ponder,
                   opponent_odds=2, max_moves=max_moves)


def batches(total, batch):
    """Splits the games evenly over the four combinations, in batches of at
    most `batch` games (colours alternate within a batch)."""
    jobs = []
    per_combination = total // len(COMBINATIONS)
    for protocol, ponder in COMBINATIONS:
        left = per_combination
        while left > 0:
            n = min(batch, left)
            jobs.append((protocol, ponder, n))
            left -= n
    return jobs


def main(argv):
    p = argparse.ArgumentParser(
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("quelmar", nargs="?",
                   default=os.path.join(HERE, "..", "build", "release",
                                        "quelmar"))
    p.add_argument("--games", type=int, default=200,
                   help="games in all, split over the four combinations")
    p.add_argument("--batch", type=int, default=20,
                   help="games per xboard run (one engine process)")
    p.add_argument("--lanes", type=int, default=5,
                   help="xboard runs at the same time")
    p.add_argument("--max-moves", type=int, default=40,
                   help="longer games are called drawn")
    args = p.parse_args(argv)
    quelmar = os.path.abspath(args.quelmar)
    if not (os.path.isfile(quelmar) and os.access(quelmar, os.X_OK)):
        p.error("not an executable: %s (scripts/build.sh release builds it)"
                % quelmar)
    tools = require_tools(["xboard", "polyglot", "fairymax", "Xvfb"])
    install_signal_handlers()

    jobs = queue.Queue()
    for n, job in enumerate(batches(args.games, args.batch)):
        jobs.put((n,) + job)
    results = []
    lock = threading.Lock()
    started = time.monotonic()
    sampler = MemorySampler(quelmar)
    sampler.start()

    def lane(scratch, display):
        while True:
            try:
                n, protocol, ponder, games = jobs.get_nowait()
            except queue.Empty:
                return
            setting = setting_for(protocol, ponder, args.max_moves)
            workdir = os.path.join(scratch, "%02d-%s" % (n, setting.tag))
            os.mkdir(workdir)
            if protocol == "uci":
                write_polyglot_ini(workdir, quelmar)
                first = "%s polyglot.ini" % tools["polyglot"]
            else:
                first = quelmar
            timeout = games * (setting.longest_game(args.max_moves) + 5) + 60
            run = run_xboard_match(
                tools["xboard"], display, workdir, setting, games,
                first_cmd=first, first_dir=workdir,
                fairymax=tools["fairymax"], timeout=timeout,
                # xboard asks engines that take a "memory" command (polyglot
                # does) for its hash size plus an endgame-table cache, 68 MB
                # by default; the engine's own 16 MB keeps the memory
                # figures of both protocols comparable.
                extra_args=["-defaultHashSize", "16",
                            "-defaultCacheSizeEGTB", "0"])
            with lock:
                log("")
                log("== batch %d: %s, %d game(s) in %s"
                    % (n, setting.title, games, workdir))
                played, dbg, problems = check_match(run, games)
                _, ponder_problems = check_pondering(run, dbg)
                problems += ponder_problems
                if protocol == "uci":
                    problems += check_polyglot(run, PolyglotLog(
                        os.path.join(workdir, "polyglot.log")))
                summarize_match(run, played, dbg)
                for msg in problems:
                    log("  FAIL: " + msg)
                results.append((setting, played, problems))

    with ScratchDir("quelmar-soak-") as scratch, \
            XServer(tools["Xvfb"], scratch) as xserver:
        log("quelmar: %s" % quelmar)
        log("%d game(s), batches of %d, %d lane(s), drawn after %d moves"
            % (args.games, args.batch, args.lanes, args.max_moves))
        threads = [threading.Thread(target=lane,
                                    args=(scratch, xserver.display))
                   for _ in range(args.lanes)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    sampler.stop.set()
    sampler.join()
    sampler.sample()

    log("")
    log("== summary")
    failures = 0
    for protocol, ponder in COMBINATIONS:
        tag = setting_for(protocol, ponder, args.max_moves).tag
        games = [g for s, played, _ in results if s.tag == tag for g in played]
        scores = [quelmar_score(g) for g in games]
        abnormal = sum(1 for g in games if game_problems(g))
        failed = sum(len(pr) for s, _, pr in results if s.tag == tag)
        failures += failed
        log("%-18s games %3d: +%d =%d -%d; abnormal endings %d; "
            "failed checks %d" % (tag, len(games), scores.count(1.0),
                                  scores.count(0.5), scores.count(0.0),
                                  abnormal, failed))
    total = sum(len(played) for _, played, _ in results)
    log("games in all: %d of %d; wall time %.0f s"
        % (total, args.games, time.monotonic() - started))
    log(sampler.report())
    if failures or total != args.games // len(COMBINATIONS) * len(COMBINATIONS):
        log("FAILED")
        return 1
    log("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
