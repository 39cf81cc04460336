#!/usr/bin/env python3
"""A match between two UCI engines (or one engine with two settings), one
game at a time or several at once (--concurrency, each game with a pair
of engine processes of its own), with no GUI in between: for comparisons
where the engines should have the cores to themselves, such as several
search threads against one (one game at a time), or the many fast games
that measure a change of the search (one game per two cores).

Each start position of the openings file (gauntlet_openings.epd by
default) is played once with each colour, in turn, until --games games
are played. The clock is kept here to the millisecond: each move's time
is measured from "go" to "bestmove" and taken off the mover's clock, the
increment added after the move, and under a move count ("40/15": 40
moves in 15 seconds, repeating) the control's time after its last move,
"go" then giving "movestogo"; a clock below zero loses on time (or draws
when the opponent has no mating material). Every move is checked
by matchkit's rules, and the games end by them: mate, stalemate,
threefold repetition, the 50-move rule, insufficient material. Pondering
is off.

Engines are given as a command and options:
    --first  "build/release/quelmar" --first-options "Threads=2,Millisecond Clock=true"
    --second "build/release/quelmar" --second-options "Millisecond Clock=true"
Prints each game's result as it ends, then the score of the first engine
and its Elo difference with a 95% margin, the games in which each engine
ran out of time and the least time a move left on its clock; --pgn
writes the games.
Example (two threads against one at 10+0.1):
    scripts/match.py --games 200 --clock 10+0.1 \\
        --first-options "Threads=2,Millisecond Clock=true" \\
        --second-options "Millisecond Clock=true"
"""

import argparse
import os
import sys
import threading
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)  # matchkit sits beside this script
from matchkit.clock import Clock, TimeControl  # noqa: E402
from matchkit.elo import format_elo  # noqa: E402
from matchkit.engine import HUNG_SECONDS, Engine, position_command  # noqa: E402
from matchkit.rules import Position  # noqa: E402

OPENINGS = os.path.join(HERE, "gauntlet_openings.epd")
QUELMAR = os.path.join(ROOT, "build", "release", "quelmar")


def read_openings(path):
    with open(path) as f:
        return [" ".join(line.split()[:4]) + " 0 1" for line in f
                if line.strip() and not line.startswith("#")]


def play_game(white, black, fen, clock):
    """Plays one game on clock; returns (result, reason, moves, the time
    each move took in ms)."""
    pos = Position(fen)
    seen = {pos.key(): 1}
    moves, times = [], []
    for engine in (white, black):
        engine.new_game()
    while True:
        state = pos.final_state()
        if state == "mate":
            return ("0-1" if pos.side == "w" else "1-0"), "mate", moves, times
        if state == "stalemate":
            return "1/2-1/2", "stalemate", moves, times
        if seen[pos.key()] >= 3:
            return "1/2-1/2", "repetition", moves, times
        if pos.fifty >= 100:
            return "1/2-1/2", "50 moves", moves, times
        if pos.insufficient_material():
            return "1/2-1/2", "insufficient material", moves, times
        mover = white if pos.side == "w" else black
        mover.send(position_command(fen, moves))
        mover.send(clock.go_command(pos.side))
        started = time.monotonic()
        line = mover.wait_for("bestmove", clock.left[pos.side] / 1000 + HUNG_SECONDS)
        used = int((time.monotonic() - started) * 1000)
        if line is None:
            raise RuntimeError("%s gave no move in time at %s" % (mover.name, pos.fen()))
        had = clock.left[pos.side]
        if not clock.charge(pos.side, used):
            winner = "b" if pos.side == "w" else "w"
            flag = "time (%d ms taken, %d ms left)" % (used, had)
            # A side that cannot mate does not win on time.
            if not can_mate(pos, winner):
                return "1/2-1/2", flag + ", no mating material", moves, times
            return ("1-0" if winner == "w" else "0-1"), flag, moves, times
        move = line.split()[1]
        if not pos.is_legal(move):
            raise RuntimeError("%s played the illegal move %s at %s" % (mover.name, move, pos.fen()))
        pos.push(move)
        moves.append(move)
        times.append(used)
        seen[pos.key()] = seen.get(pos.key(), 0) + 1


def can_mate(pos, side):
    """Whether side has more than a lone king, or a king and one minor."""
    pieces = [p for p in pos.board if p != "." and (p.isupper() == (side == "w")) and p.lower() != "k"]
    return not (len(pieces) == 0 or (len(pieces) == 1 and pieces[0].lower() in "nb"))


class Results:
    """The tally of a match, its games written as they end."""

    def __init__(self, pgn_path, label=""):
        self.scores, self.tally, self.move_times = [], {"win": 0, "draw": 0, "loss": 0}, []
        self.times_of = {"first": [], "second": []}
        self.time_losses = {"first": 0, "second": 0}
        self.lowest_left = {"first": None, "second": None}
        self.label = label
        self.pgn = open(pgn_path, "w") if pgn_path else None

    def add(self, game, first_white, white, black, fen, clock, outcome):
        result, reason, moves, times = outcome
        for side, engine in (("w", white), ("b", black)):
            low = clock.lowest[side]
            if low is not None and (self.lowest_left[engine.name] is None or low < self.lowest_left[engine.name]):
                self.lowest_left[engine.name] = low
            if low is not None and low < 0:
                self.time_losses[engine.name] += 1
        score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
        score = score if first_white else 1 - score
        self.scores.append(score)
        tally = self.tally
        tally["win" if score == 1 else "loss" if score == 0 else "draw"] += 1
        self.move_times += times
        # Each side's moves are every other one, from the first mover's.
        white_first = Position(fen).side == "w"
        self.times_of[white.name] += times[0 if white_first else 1::2]
        self.times_of[black.name] += times[1 if white_first else 0::2]
        print("%sgame %d: %s %s (%s, %d plies), first engine %s" %
              (self.label + " " if self.label else "", game + 1, result,
               "first white" if first_white else "first black", reason, len(moves),
               "+%d =%d -%d" % (tally["win"], tally["draw"], tally["loss"])), flush=True)
        if self.pgn:
            self.pgn.write('[White "%s"]\n[Black "%s"]\n[Result "%s"]\n[FEN "%s"]\n[SetUp "1"]\n'
                           '[Termination "%s"]\n\n%s %s\n\n' % (white.name, black.name, result, fen, reason,
                                                                " ".join(moves), result))
            self.pgn.flush()

    def close(self):
        if self.pgn:
            self.pgn.close()


class Pairing:
    """One match of a run: two engines (a command and its options each),
    the games they play from the openings on the clock, and their tally."""

    def __init__(self, first, first_options, second, second_options, games, control,
                 openings, pgn_path=None, label=""):
        self.engines = ((first, first_options), (second, second_options))
        self.games, self.control, self.openings = games, control, openings
        self.results = Results(pgn_path, label)


def play_matches(pairings, concurrency):
    """Plays every game of the pairings, `concurrency` at once from one
    queue, so that a run of several matches keeps every worker busy to its
    end. Each worker has a pair of engine processes of its own, started
    afresh when its next game belongs to another pairing. The first
    failure stops the run and is raised."""
    jobs = iter([(p, game) for p in pairings for game in range(p.games)])
    lock = threading.Lock()
    failures = []

    def worker():
        pairing = first = second = None
        try:
            while not failures:
                with lock:
                    job = next(jobs, None)
                if job is None:
                    return
                if job[0] is not pairing:
                    for engine in (first, second):
                        if engine is not None:
                            engine.close()
                    first = second = None
                    pairing = job[0]
                    (c1, o1), (c2, o2) = pairing.engines
                    first = Engine(c1, o1, "first")
                    second = Engine(c2, o2, "second")
                game = job[1]
                openings = pairing.openings
                fen = openings[(game // 2) % len(openings)]
                first_white = game % 2 == 0
                white, black = (first, second) if first_white else (second, first)
                clock = Clock(pairing.control)
                outcome = play_game(white, black, fen, clock)
                with lock:
                    pairing.results.add(game, first_white, white, black, fen, clock, outcome)
        except Exception as e:  # noqa: BLE001 (reported once, and the run stops)
            failures.append(e)
        finally:
            for engine in (first, second):
                if engine is not None:
                    engine.close()

    workers = [threading.Thread(target=worker) for _ in range(max(1, concurrency))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    for p in pairings:
        p.results.close()
    if failures:
        raise failures[0]


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--first", default=QUELMAR, help="the first engine's command (default: the release build)")
    p.add_argument("--second", default=QUELMAR, help="the second engine's command (default: the release build)")
    p.add_argument("--first-options", default="", help="comma-separated NAME=VALUE UCI options")
    p.add_argument("--second-options", default="", help="comma-separated NAME=VALUE UCI options")
    p.add_argument("--clock", default="10+0.1",
                   help="seconds+increment, or moves/seconds[+increment] repeating (default 10+0.1)")
    p.add_argument("--games", type=int, default=100)
    p.add_argument("--openings", default=OPENINGS)
    p.add_argument("--pgn", help="write the games to this file")
    p.add_argument("--concurrency", type=int, default=1,
                   help="games played at once, each by its own pair of engine processes (default 1; "
                        "give each game two cores)")
    args = p.parse_args(argv)

    split = (lambda s: [o for o in s.split(",") if o.strip()])
    pairing = Pairing(args.first, split(args.first_options), args.second, split(args.second_options),
                      args.games, TimeControl.parse(args.clock), read_openings(args.openings), args.pgn)
    play_matches([pairing], args.concurrency)
    results = pairing.results
    tally, scores, move_times = results.tally, results.scores, results.move_times
    time_losses, lowest_left = results.time_losses, results.lowest_left
    elo, margin = format_elo(tally["win"], tally["draw"], tally["loss"])
    ordered = sorted(move_times)
    print("first engine: +%d =%d -%d of %d games, score %.1f%%, Elo %s %s (95%%)" %
          (tally["win"], tally["draw"], tally["loss"], len(scores), 100 * sum(scores) / len(scores), elo, margin))
    if ordered:
        print("time per move: median %d ms, longest %d ms" % (ordered[len(ordered) // 2], ordered[-1]))
    for name in ("first", "second"):
        print("%s engine: out of time in %d games, least time left after a move %s ms" %
              (name, time_losses[name], lowest_left[name]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
