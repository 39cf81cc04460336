#!/usr/bin/env python3
"""Chess960 games of Quelmar under xboard, variant fischerandom.

Each run is one xboard match without a window (-noGUI, on a private Xvfb)
with "-variant fischerandom": xboard draws a new start position for every
game and gives it to both engines by "variant fischerandom" and
"setboard".  Opponents: Stockfish at a Skill Level and Glaurung, UCI
engines through polyglot, which turns their UCI_Chess960 option on
(Debian's fairymax 5.0b offers no fischerandom among its variants, so
xboard cannot pair it with anyone in this variant).
Quelmar plays as the plain executable (xboard protocol, castling as O-O)
or, with --uci, through polyglot (UCI_Chess960, castling as the king
taking its rook).  Colours alternate.

Every game is checked: a normal ending in the PGN and in xboard's debug
log (no illegal move, false claim, time forfeit or crash), each move legal
by the Chess960 rules from the game's start position (matchkit's rules)
and the result by the rules.

Not part of the test command; run it by hand after a release build:
    scripts/build.sh release && scripts/chess960_games.py
Usage: chess960_games.py [quelmar] [--games N] [--opponents stockfish,glaurung]
                         [--uci] [--clock 10+0.1] [--skill N]
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # matchkit sits beside this script
from matchkit.checks import check_match, rules_problems, verdict  # noqa: E402
from matchkit.pgn import game_problems, movetext_tokens, quelmar_score  # noqa: E402
from matchkit.programs import (ScratchDir, XServer, install_signal_handlers,  # noqa: E402
                               log, require_tools)
from matchkit.rules import Replay  # noqa: E402
from matchkit.xboard import Setting, run_xboard_match, write_polyglot_ini  # noqa: E402

DEFAULT_ENGINE = os.path.join(HERE, "..", "build", "release", "quelmar")
MAX_MOVES = 120   # longer games are called drawn


def clock_setting(text, tag):
    base, inc = text.split("+")
    return Setting(tag, tag, int(float(base)), increment=float(inc), max_moves=MAX_MOVES)


def opponent_args(name, oppdir, polyglot, skill):
    """xboard's options for the second engine, and its program."""
    args = ["-sd", oppdir, "-sUCI", "-adapterCommand",
            '%s -noini -log true -lf "%%fd/polyglot.log" -ec "%%fcp" -ed "%%fd"' % polyglot]
    if name == "stockfish":
        args += ["-secondOptions", "Skill Level=%d" % skill]
    return args


def play(args, tools, scratch, display, opponent):
    tag = "%s-%s" % (opponent, "uci" if args.uci else "xboard")
    workdir = os.path.join(scratch, tag)
    oppdir = os.path.join(workdir, "opponent")
    os.makedirs(oppdir)
    setting = clock_setting(args.clock, tag)
    first = args.quelmar
    extra = ["-variant", "fischerandom", "-pgnExtendedInfo", "true"]
    extra += opponent_args(opponent, oppdir, tools["polyglot"], args.skill)
    if args.uci:
        first = "%s %s" % (tools["polyglot"], write_polyglot_ini(workdir, args.quelmar))
    timeout = args.games * (setting.longest_game(MAX_MOVES) + 5) + 60
    log("== Quelmar (%s) against %s, %d game(s) at %s"
        % ("UCI through polyglot" if args.uci else "xboard", opponent, args.games, args.clock))
    run = run_xboard_match(tools["xboard"], display, workdir, setting, args.games,
                           first_cmd=first, first_dir=workdir,
                           fairymax=tools[opponent], timeout=timeout, extra_args=extra)
    games, _, failures = check_match(run, args.games)
    starts = set()
    for n, game in enumerate(games):
        fen = game.tags.get("FEN")
        starts.add(fen)
        if game.tags.get("Variant") != "fischerandom" or fen is None:
            failures.append("%s, game %d: no fischerandom start position in the PGN" % (tag, n + 1))
            continue
        replay = Replay(fen, movetext_tokens(game.movetext), chess960=True)
        for side, cause, detail in rules_problems(game, replay):
            failures.append("%s, game %d: %s: %s" % (tag, n + 1, cause, detail))
        castles = sum(1 for tok in movetext_tokens(game.movetext) if tok.startswith("O-O"))
        log("  game %d: %s  {%s}  %d plies, %d castling move(s), start %s"
            % (n + 1, game.result, game.termination, replay.plies, castles, fen.split()[0]))
    scores = [quelmar_score(g) for g in games]
    log("  Quelmar +%d =%d -%d; %d start positions; abnormal endings: %d"
        % (scores.count(1.0), scores.count(0.5), scores.count(0.0), len(starts),
           sum(1 for g in games if game_problems(g))))
    return games, failures


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("quelmar", nargs="?", default=DEFAULT_ENGINE)
    p.add_argument("--games", type=int, default=20, help="games per opponent")
    p.add_argument("--opponents", default="stockfish,glaurung")
    p.add_argument("--uci", action="store_true", help="Quelmar through polyglot")
    p.add_argument("--clock", default="10+0.1", help="seconds + increment")
    p.add_argument("--skill", type=int, default=4, help="Stockfish's Skill Level")
    args = p.parse_args()
    args.quelmar = os.path.abspath(args.quelmar)
    opponents = args.opponents.split(",")
    tools = require_tools(["xboard", "Xvfb", "polyglot"] + opponents)
    install_signal_handlers()
    failures, played = [], []
    with ScratchDir("quelmar-960-") as scratch, XServer(tools["Xvfb"], scratch) as xserver:
        for opponent in opponents:
            games, problems = play(args, tools, scratch, xserver.display, opponent)
            played += games
            failures += problems
    scores = [quelmar_score(g) for g in played]
    log("== %d games: Quelmar +%d =%d -%d" % (len(played), scores.count(1.0), scores.count(0.5),
                                              scores.count(0.0)))
    return verdict(failures)


if __name__ == "__main__":
    sys.exit(main())
