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
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import e2e_common as e2e  # noqa: E402
import test_uci_games as uci  # noqa: E402

COMBINATIONS = [("winboard", False), ("winboard", True),
                ("uci", False), ("uci", True)]


class MemorySampler(threading.Thread):
    """Samples VmHWM (peak resident size) and VmRSS of every running
    process whose executable is the engine."""

    # Growth is measured from this many seconds after a process is first
    # seen: by then its hash table is allocated and cleared, and a game is
    # under way.
    SETTLED = 30.0

    def __init__(self, exe, interval=1.0):
        super().__init__(daemon=True)
        self.exe = os.path.realpath(exe)
        self.interval = interval
        self.stop = threading.Event()
        self.seen_at = {}
        self.settled_rss = {}
        self.last_rss = {}
        self.hwm = {}
        self.batch = {}  # pid -> name of its working directory (the batch)

    def run(self):
        while not self.stop.is_set():
            self.sample()
            self.stop.wait(self.interval)

    def sample(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % pid) != self.exe:
                    continue
                with open("/proc/%s/status" % pid) as f:
                    status = f.read()
                cwd = os.readlink("/proc/%s/cwd" % pid)
            except OSError:
                continue
            fields = {}
            for line in status.splitlines():
                key, _, value = line.partition(":")
                if key in ("VmHWM", "VmRSS"):
                    fields[key] = int(value.split()[0])
            if "VmRSS" not in fields:
                continue
            now = time.monotonic()
            self.batch.setdefault(pid, os.path.basename(cwd))
            self.seen_at.setdefault(pid, now)
            if now - self.seen_at[pid] >= self.SETTLED:
                self.settled_rss.setdefault(pid, fields["VmRSS"])
            self.last_rss[pid] = fields["VmRSS"]
            self.hwm[pid] = max(self.hwm.get(pid, 0), fields.get("VmHWM", 0))

    def report(self):
        """One line per engine process (named after its batch), then the
        peak and the largest growth over all of them."""
        if not self.hwm:
            return "no engine process was sampled"
        lines = []
        growth = {}
        for pid in sorted(self.hwm, key=lambda p: self.batch[p]):
            line = "  %-22s peak resident %.1f MB" % (
                self.batch[pid], self.hwm[pid] / 1024.0)
            if pid in self.settled_rss:
                growth[pid] = self.last_rss[pid] - self.settled_rss[pid]
                line += ", growth after the first %.0f s: %d kB" % (
                    self.SETTLED, growth[pid])
            lines.append(line)
        text = "%d engine process(es); peak resident memory %.1f MB (VmHWM)" \
            % (len(self.hwm), max(self.hwm.values()) / 1024.0)
        if growth:
            text += "; largest growth of one process after its first " \
                    "%.0f s: %d kB" % (self.SETTLED, max(growth.values()))
        return "\n".join(lines + [text])


def setting_for(protocol, ponder, max_moves):
    tag = "%s-%s" % (protocol, "ponder" if ponder else "noponder")
    title = "%s, 40 moves in 1 min, pondering %s" % (
        "WinBoard" if protocol == "winboard" else "UCI through polyglot",
        "on" if ponder else "off")
    return e2e.Setting(tag, title, 60, moves_per_session=40, ponder=ponder,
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
    tools = e2e.require_tools(["xboard", "polyglot", "fairymax", "Xvfb"])
    e2e.install_signal_handlers()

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
                uci.write_polyglot_ini(workdir, quelmar)
                first = "%s polyglot.ini" % tools["polyglot"]
            else:
                first = quelmar
            timeout = games * (setting.longest_game(args.max_moves) + 5) + 60
            run = e2e.run_xboard_match(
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
                e2e.log("")
                e2e.log("== batch %d: %s, %d game(s) in %s"
                        % (n, setting.title, games, workdir))
                played, dbg, problems = e2e.check_match(run, games)
                _, ponder_problems = e2e.check_pondering(run, dbg)
                problems += ponder_problems
                if protocol == "uci":
                    problems += uci.check_polyglot(run, uci.PolyglotLog(
                        os.path.join(workdir, "polyglot.log")))
                e2e.summarize_match(run, played, dbg)
                for msg in problems:
                    e2e.log("  FAIL: " + msg)
                results.append((setting, played, problems))

    with e2e.ScratchDir("quelmar-soak-") as scratch, \
            e2e.XServer(tools["Xvfb"], scratch) as xserver:
        e2e.log("quelmar: %s" % quelmar)
        e2e.log("%d game(s), batches of %d, %d lane(s), drawn after %d moves"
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

    e2e.log("")
    e2e.log("== summary")
    failures = 0
    for protocol, ponder in COMBINATIONS:
        tag = setting_for(protocol, ponder, args.max_moves).tag
        games = [g for s, played, _ in results if s.tag == tag for g in played]
        scores = [e2e.quelmar_score(g) for g in games]
        abnormal = sum(1 for g in games if e2e.game_problems(g))
        failed = sum(len(pr) for s, _, pr in results if s.tag == tag)
        failures += failed
        e2e.log("%-18s games %3d: +%d =%d -%d; abnormal endings %d; "
                "failed checks %d" % (tag, len(games), scores.count(1.0),
                                      scores.count(0.5), scores.count(0.0),
                                      abnormal, failed))
    total = sum(len(played) for _, played, _ in results)
    e2e.log("games in all: %d of %d; wall time %.0f s"
            % (total, args.games, time.monotonic() - started))
    e2e.log(sampler.report())
    if failures or total != args.games // len(COMBINATIONS) * len(COMBINATIONS):
        e2e.log("FAILED")
        return 1
    e2e.log("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
