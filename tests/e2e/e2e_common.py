"""The settings and the driver of the whole-game tests.

The tests play complete games of Quelmar against fairymax under a real
xboard running without a window (-noGUI) on a private Xvfb display, then
read what xboard left behind: the saved PGN and its debug log, plus the
adapter's log when the engine runs behind polyglot.  Everything the tests
start is killed again, on failure too, and the scratch directory is removed
unless E2E_KEEP=1 is set.  Running the games, reading the logs and the
checks are scripts/matchkit's.

Only the Python standard library is used.
"""

import argparse
import os
import time

# scripts/ is on sys.path: the tests put it there before importing this.
from matchkit.checks import (check_match, check_pondering, summarize_match,
                             verdict)
from matchkit.pgn import game_problems, quelmar_score
from matchkit.programs import ScratchDir, XServer, install_signal_handlers, log
from matchkit.xboard import Setting, run_xboard_match

# A whole script must stay below the CTest timeout of 1800 s.
DEFAULT_BUDGET = 1700


# Games still running after max_moves moves are called drawn, to bound the
# running time; under a move-count control the limit lies a few moves into
# the second session.  Under a move-count control Quelmar shares out its own
# clock only, so fairymax can get half the time there to shorten the run.
# Not with an increment: there Quelmar spends more when it is ahead on the
# clock.
#
# The quick settings run by default.  They take the same paths as the long
# ones (both kinds of clock, a second session, pondering off and on) and
# keep the engine under time pressure: it budgets whole seconds, at least
# one per move, so a move-count control needs a few seconds more than it
# has moves.  The long settings (QUELMAR_E2E=full, scripts/test.sh --full)
# are those of a casual game.
QUICK_SETTINGS = [
    Setting("mps-noponder", "15 moves in 20 s, pondering off", 20,
            moves_per_session=15, ponder=False, opponent_odds=2,
            max_moves=18),
    Setting("inc-ponder", "10 s + 0.1 s per move, pondering on", 10,
            increment=0.1, ponder=True, max_moves=30),
]

FULL_SETTINGS = [
    Setting("mps-noponder", "40 moves in 1 min, pondering off", 60,
            moves_per_session=40, ponder=False, opponent_odds=2,
            max_moves=45),
    Setting("mps-ponder", "40 moves in 1 min, pondering on", 60,
            moves_per_session=40, ponder=True, opponent_odds=2,
            max_moves=45),
    Setting("inc-noponder", "1 min + 1 s per move, pondering off", 60,
            increment=1, ponder=False, max_moves=30),
    Setting("inc-ponder", "1 min + 1 s per move, pondering on", 60,
            increment=1, ponder=True, max_moves=30),
]


def full_run():
    """True when the long games were asked for."""
    return os.environ.get("QUELMAR_E2E") == "full"


def select_settings(names, max_moves=None, full=False):
    table = FULL_SETTINGS if full else QUICK_SETTINGS
    chosen = [s for s in table if not names or s.tag in names]
    if max_moves is not None:
        for s in chosen:
            s.max_moves = max_moves
    unknown = set(names or ()) - {s.tag for s in chosen}
    if unknown:
        raise SystemExit("unknown setting(s): %s; known: %s" % (
            ", ".join(sorted(unknown)),
            ", ".join(s.tag for s in table)))
    return chosen


# ----------------------------------------------------------------- driver

def parse_common_args(argv, description):
    p = argparse.ArgumentParser(
        description=description,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("quelmar", help="path of the quelmar executable")
    p.add_argument("--games", type=int, default=2,
                   help="games per setting (colours alternate)")
    p.add_argument("--max-moves", type=int, default=None,
                   help="games still running after this many moves are "
                        "adjudicated drawn by xboard (0: no limit); by "
                        "default a few moves into the second session "
                        "of a move-count control, else 30")
    p.add_argument("--settings", nargs="*", default=None,
                   help="subset of: " + ", ".join(
                       s.tag for s in QUICK_SETTINGS))
    p.add_argument("--full", action="store_true", default=full_run(),
                   help="the long clocks (also with QUELMAR_E2E=full)")
    p.add_argument("--budget", type=float, default=DEFAULT_BUDGET,
                   help="wall-clock seconds for the whole script")
    args = p.parse_args(argv)
    args.quelmar = os.path.abspath(args.quelmar)
    if not (os.path.isfile(args.quelmar) and os.access(args.quelmar, os.X_OK)):
        p.error("not an executable: %s" % args.quelmar)
    return args


def match_timeout(setting, games, started, budget):
    longest = setting.longest_game(setting.max_moves or 200)
    wanted = games * (longest + 5) + 60
    left = budget - (time.monotonic() - started)
    return max(60.0, min(wanted, left))


def run_suite(args, tools, prefix, what, prepare, extra_checks=None):
    """Plays every selected setting as a match in its own directory and
    checks it.  prepare(workdir, setting) returns the first engine's command
    and directory; extra_checks(run, games, dbg) returns more failure messages.
    Returns the exit status of the test."""
    settings = select_settings(args.settings, args.max_moves, args.full)
    install_signal_handlers()
    started = time.monotonic()
    failures = []
    played = []
    log("quelmar: %s" % args.quelmar)
    log("%d setting(s), %d game(s) each" % (len(settings), args.games))
    with ScratchDir(prefix) as scratch, \
            XServer(tools["Xvfb"], scratch) as xserver:
        for setting in settings:
            workdir = os.path.join(scratch, setting.tag)
            os.mkdir(workdir)
            first_cmd, first_dir = prepare(workdir, setting)
            timeout = match_timeout(setting, args.games, started, args.budget)
            log("")
            log("== %s%s (xboard %s; drawn after %s moves; timeout %.0f s)"
                % (setting.title, what, " ".join(setting.xboard_args()),
                   setting.max_moves or "no limit of", timeout))
            run = run_xboard_match(
                tools["xboard"], xserver.display, workdir, setting,
                args.games, first_cmd=first_cmd, first_dir=first_dir,
                fairymax=tools["fairymax"], timeout=timeout)
            games, dbg, problems = check_match(run, args.games)
            stretches, ponder_problems = check_pondering(run, dbg)
            problems += ponder_problems
            summarize_match(run, games, dbg)
            log("  thinking on the opponent's time: %d stretch(es)" % stretches)
            if extra_checks:
                problems += extra_checks(run, games, dbg)
            for p in problems:
                log("  FAIL: " + p)
            failures += problems
            played += games
            if time.monotonic() - started > args.budget:
                failures.append("time budget of %.0f s used up after %s"
                                % (args.budget, setting.title))
                break
    wall = time.monotonic() - started
    scores = [quelmar_score(g) for g in played]
    abnormal = sum(1 for g in played if game_problems(g))
    log("")
    log("== summary")
    log("games: %d; Quelmar: +%d =%d -%d; abnormal endings: %d; "
        "failed checks: %d; wall time %.0f s"
        % (len(played), scores.count(1.0), scores.count(0.5),
           scores.count(0.0), abnormal, len(failures), wall))
    return verdict(failures)
