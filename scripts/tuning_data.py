#!/usr/bin/env python3
"""Labelled positions for fitting the tuned evaluation's weights.

Quelmar plays itself at a fixed node count from randomised openings (a few
random legal plies from the start position); from each game the quiet
positions are kept: past the opening, the side to move not in check, and
neither Quelmar's move nor Stockfish's best move a capture or a
promotion. Each kept position is searched by Stockfish (Debian's package,
used as a tool) to a modest depth. One line per position:

    FEN;result;score

result is the game's result for White (1, 0.5 or 0), score Stockfish's
score for White in centipawns (a mate is +-MATE_CP). The tuner blends the
two into a label in [0, 1] (its --result-weight), so that one data set
serves any blend.

Each game's randomness comes from the seed and the game's number alone,
and both engines start each game with a cleared hash table, so a run is
the same whatever the number of workers. Games run in --workers processes
(each with one Quelmar and one Stockfish); the lines are written in game
order. Progress goes to stderr.

Example (about 2.5 million positions in an hour on 8 cores):
    scripts/tuning_data.py --games 45000 --workers 8 --seed 1 \\
        --out build/tuning/positions.txt
"""

import argparse
import multiprocessing
import os
import random
import shlex
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)  # matchkit sits beside this script
from matchkit.engine import Engine  # noqa: E402
from matchkit.programs import find_tool  # noqa: E402
from matchkit.rules import Position, sq  # noqa: E402

QUELMAR = os.path.join(ROOT, "build", "release", "quelmar")
MATE_CP = 3000
# A game whose first searched score is beyond this is too lopsided to teach much.
OPENING_LIMIT_CP = 400
# Adjudication: a side ahead by ADJUDICATE_WIN_CP for ADJUDICATE_PLIES plies
# in a row (both engines' views, from White's side) wins; MAX_PLIES draws.
ADJUDICATE_WIN_CP = 1000
ADJUDICATE_PLIES = 6
MAX_PLIES = 400


def is_noisy(pos, move):
    """A capture (en passant too) or a promotion."""
    if len(move) > 4:
        return True
    target = sq(move[2:4])
    if pos.board[target] != ".":
        return True
    return pos.board[sq(move[:2])] in "Pp" and target == pos.ep


def random_opening(rng, plies):
    """A position after `plies` random legal moves, or None when the game ends first."""
    pos = Position()
    for _ in range(plies):
        moves = sorted(pos.legal_moves())
        if not moves:
            return None
        pos.make(rng.choice(moves))
    return pos if pos.legal_moves() else None


def in_centipawns(answer):
    """A search's best move and score, the score in centipawns for the side
    to move (a mate +-MATE_CP) or None."""
    best, score = answer
    if score is None:
        return best, None
    kind, value = score
    if kind == "cp":
        return best, value
    return best, MATE_CP if value > 0 else -MATE_CP


ARGS = None
ENGINES = None


def start_worker(args):
    global ARGS, ENGINES
    ARGS = args
    quelmar = Engine(shlex.quote(args.engine), ["Hash=16", "OwnBook=false", "Threads=1"], "quelmar")
    stockfish = Engine(shlex.quote(args.stockfish), ["Hash=16", "Threads=1"], "stockfish")
    ENGINES = (quelmar, stockfish)


def play_game(number):
    """The lines of one game."""
    args = ARGS
    quelmar, stockfish = ENGINES
    rng = random.Random("%d:%d" % (args.seed, number))
    pos = random_opening(rng, rng.randint(args.min_random_plies, args.max_random_plies))
    if pos is None:
        return []
    quelmar.new_game("setoption name Clear Hash")
    start_fen, moves = pos.fen(), []
    seen = {pos.key(): 1}
    candidates = []  # FENs of quiet positions, White's sign, and ply
    result = None
    lead_run, last_lead = 0, 0
    while result is None:
        best, score = in_centipawns(quelmar.search(start_fen, moves, "nodes %d" % args.nodes))
        if best is None:
            result = (0.0 if pos.side == "w" else 1.0) if pos.in_check() else 0.5
            break
        # No score: the engine moved without searching (a single reply).
        white_score = 0 if score is None else score if pos.side == "w" else -score
        if not moves and abs(white_score) > OPENING_LIMIT_CP:
            return []
        lead = 0 if abs(white_score) < ADJUDICATE_WIN_CP else (1 if white_score > 0 else -1)
        lead_run = lead_run + 1 if lead != 0 and lead == last_lead else (1 if lead else 0)
        last_lead = lead
        if lead_run >= ADJUDICATE_PLIES:
            result = 1.0 if lead > 0 else 0.0
            break
        if len(moves) >= args.skip_plies and not pos.in_check() and not is_noisy(pos, best):
            candidates.append(pos.fen())
        pos.make(best)
        moves.append(best)
        key = pos.key()
        seen[key] = seen.get(key, 0) + 1
        if seen[key] >= 3 or pos.fifty >= 100 or pos.insufficient_material() or len(moves) >= MAX_PLIES:
            result = 0.5
    lines = []
    if args.sample < 1.0:
        candidates = [fen for fen in candidates if rng.random() < args.sample]
    stockfish.new_game()
    for fen in candidates:
        best, score = in_centipawns(stockfish.search(fen, [], "depth %d" % args.depth))
        if best is None or score is None:
            continue
        here = Position(fen)
        if is_noisy(here, best):
            continue
        white_score = score if here.side == "w" else -score
        lines.append("%s;%g;%d\n" % (fen, result, white_score))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True, help="the data file (kept out of the repository)")
    parser.add_argument("--games", type=int, default=1000)
    parser.add_argument("--first-game", type=int, default=0, help="number of the first game (to extend a run)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--workers", type=int, default=4, help="processes (at most 8 on a shared machine)")
    parser.add_argument("--engine", default=QUELMAR, help="the Quelmar executable that plays")
    parser.add_argument("--stockfish", default=find_tool("stockfish"), help="the Stockfish that labels")
    parser.add_argument("--nodes", type=int, default=5000, help="Quelmar's nodes per move")
    parser.add_argument("--depth", type=int, default=8, help="Stockfish's depth per position")
    parser.add_argument("--min-random-plies", type=int, default=6)
    parser.add_argument("--max-random-plies", type=int, default=10)
    parser.add_argument("--skip-plies", type=int, default=4, help="engine plies skipped before sampling")
    parser.add_argument("--sample", type=float, default=1.0, help="share of the quiet positions kept")
    args = parser.parse_args()
    if not args.stockfish:
        sys.exit("stockfish not found (Debian: apt-get install stockfish)")
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    start = time.time()
    positions = 0
    games = range(args.first_game, args.first_game + args.games)
    with open(args.out, "w") as out, \
            multiprocessing.Pool(args.workers, initializer=start_worker, initargs=(args,)) as pool:
        for done, lines in enumerate(pool.imap(play_game, games, chunksize=4), 1):
            out.writelines(lines)
            positions += len(lines)
            if done % 500 == 0 or done == args.games:
                elapsed = time.time() - start
                print("%d games, %d positions, %.0f s" % (done, positions, elapsed), file=sys.stderr, flush=True)
    print("%d positions from %d games in %.0f s" % (positions, args.games, time.time() - start), file=sys.stderr)


if __name__ == "__main__":
    main()
