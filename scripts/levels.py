#!/usr/bin/env python3
"""Measures Quelmar's playing levels (UCI_LimitStrength and UCI_Elo).

    scripts/levels.py calibrate [--levels 800,1100,...] [--games 60] [--clock 10+0.1]
    scripts/levels.py loss [--levels ...] [--positions 20] [--moves 3] [--depth 14]

calibrate: each level plays a match (scripts/match.py's games: the clock
kept here to the millisecond, every move checked) against its anchor:
Stockfish with UCI_LimitStrength at the level's own UCI_Elo where
Stockfish has it (1350 to 2850), and below 1350 the next level up of
Quelmar's own, measured first (a ladder). A level's measured Elo is its
anchor's plus the match's difference. Prints a Markdown table with the
games, the score, the margin and each level's mean time per move.

loss: each level plays --moves moves from each of --positions middlegame
positions (made by Stockfish playing 16 plies from the start positions
of gauntlet_openings.epd at a low depth, so the same every run), Stockfish
answering each; Stockfish at --depth judges every move the level plays:
its loss is the best move's score less the score after the move (mates
counted as 1000 centipawns, gains as no loss). Prints the mean and median
loss per move and the share of moves losing 300 centipawns or more.
"""

import argparse
import os
import statistics
import sys
import threading

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import match  # noqa: E402
from matchkit.clock import Clock, TimeControl  # noqa: E402
from matchkit.elo import elo_estimate, format_elo  # noqa: E402
from matchkit.rules import Position  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
STOCKFISH_ELO_MIN, STOCKFISH_ELO_MAX = 1350, 2850
LEVELS = [800, 1100, 1400, 1700, 2000, 2300, 2400]
MATE_CP = 1000
BLUNDER_CP = 300


def level_options(elo):
    return ["UCI_LimitStrength=true", "UCI_Elo=%d" % elo, "OwnBook=false"]


def play_match(opponent, opponent_options, elo, games, clock_text, concurrency):
    """The level's wins, draws, losses, its mean time per move and the
    games it lost on time."""
    control = TimeControl.parse(clock_text)
    openings = match.read_openings(match.OPENINGS)
    tally = {"win": 0, "draw": 0, "loss": 0}
    own_times = []
    flagged = []
    lock = threading.Lock()
    numbers = iter(range(games))
    failures = []

    def worker():
        quelmar = other = None
        try:
            quelmar = match.Engine(match.QUELMAR, level_options(elo), "quelmar")
            other = match.Engine(opponent, opponent_options, "anchor")
            while not failures:
                with lock:
                    game = next(numbers, None)
                if game is None:
                    return
                fen = openings[(game // 2) % len(openings)]
                white_first = game % 2 == 0
                white, black = (quelmar, other) if white_first else (other, quelmar)
                result, reason, _, times = match.play_game(white, black, fen, Clock(control))
                score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
                score = score if white_first else 1 - score
                # The level's moves are every other one, from its colour's first.
                mine = times[0 if white_first == (Position(fen).side == "w") else 1::2]
                with lock:
                    tally["win" if score == 1 else "loss" if score == 0 else "draw"] += 1
                    own_times.extend(mine)
                    if reason.startswith("time") and score < 1:
                        flagged.append(game + 1)
                    print("  level %d game %d: %s" % (elo, game + 1, result), flush=True)
        except Exception as e:  # noqa: BLE001 (reported once, and the run stops)
            failures.append(e)
        finally:
            for engine in (quelmar, other):
                if engine is not None:
                    engine.close()

    workers = [threading.Thread(target=worker) for _ in range(max(1, concurrency))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    if failures:
        raise failures[0]
    mean_ms = sum(own_times) / len(own_times) if own_times else 0
    return tally["win"], tally["draw"], tally["loss"], mean_ms, len(flagged)


def calibrate(args):
    levels = sorted(args.levels)
    measured = {}
    rows = []
    # The levels Stockfish reaches first, then the ladder down from them.
    reached = [e for e in levels if e >= STOCKFISH_ELO_MIN]
    below = [e for e in reversed(levels) if e < STOCKFISH_ELO_MIN]
    for elo in reached + below:
        if elo >= STOCKFISH_ELO_MIN:
            anchor = min(elo, STOCKFISH_ELO_MAX)
            opponent, options, anchor_elo = STOCKFISH, ["UCI_LimitStrength=true", "UCI_Elo=%d" % anchor], anchor
            name = "Stockfish `UCI_Elo` %d" % anchor
        else:
            up = min(e for e in measured if e > elo)
            opponent, options, anchor_elo = match.QUELMAR, level_options(up), measured[up]
            name = "level %d (measured %d)" % (up, anchor_elo)
        w, d, l, mean_ms, flagged = play_match(opponent, options, elo, args.games, args.clock, args.concurrency)
        diff, _ = elo_estimate(w, d, l)
        shown, margin = format_elo(w, d, l)
        # At a score of 0% or 100% the match gives only a bound, kept as the
        # anchor's number for the ladder below it.
        measured[elo] = round(anchor_elo + diff) if diff is not None else anchor_elo
        figure = "%d %s" % (measured[elo], margin) if diff is not None else \
            ("above" if shown == "+inf" else "below") + " %d (no margin)" % anchor_elo
        rows.append("| %d | %d | %d | %d | %d | %.1f%% | %s | %s | %d ms | %d |" %
                    (elo, w + d + l, w, d, l, 100 * (w + d / 2) / (w + d + l), name, figure, mean_ms, flagged))
        print(rows[-1], flush=True)
    print("\n| level | games | wins | draws | losses | score | anchor | measured Elo | mean time a move (%s) "
          "| lost on time |" % args.clock)
    print("|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|")
    for row in sorted(rows, key=lambda r: int(r.split("|")[1])):
        print(row)


def score_of(engine, fen, moves, depth):
    """Stockfish's score at depth for the side to move, mates as MATE_CP."""
    engine.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
    engine.send("go depth %d" % depth)
    score = 0
    while True:
        line = engine.lines.get(timeout=match.HUNG_SECONDS)
        if line is None:
            raise RuntimeError("the judge ended")
        words = line.split()
        if "score" in words:
            kind, value = words[words.index("score") + 1], int(words[words.index("score") + 2])
            score = max(-MATE_CP, min(MATE_CP, value)) if kind == "cp" else (MATE_CP if value > 0 else -MATE_CP)
        if words[:1] == ["bestmove"]:
            return score, words[1]


def middlegames(count):
    judge = match.Engine(STOCKFISH, [], "judge")
    positions = []
    for fen in match.read_openings(match.OPENINGS)[:count]:
        moves = []
        for _ in range(16):
            _, best = score_of(judge, fen, moves, 6)
            moves.append(best)
        pos = Position(fen)
        pos.play(moves)
        positions.append(pos.fen())
    judge.close()
    return positions


def level_losses(elo, positions, moves_each, depth, clock):
    quelmar = match.Engine(match.QUELMAR, level_options(elo), "quelmar")
    judge = match.Engine(STOCKFISH, ["Threads=1"], "judge")
    losses = []
    for fen in positions:
        quelmar.send("ucinewgame")
        moves = []
        for _ in range(moves_each):
            if Position(fen).play(moves).final_state() is not None:
                break
            best, _ = score_of(judge, fen, moves, depth)
            quelmar.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
            quelmar.send(clock)
            played = quelmar.wait_for("bestmove", match.HUNG_SECONDS).split()[1]
            moves.append(played)
            after, reply = score_of(judge, fen, moves, depth)
            losses.append(max(0, best + after))
            if reply == "(none)":
                break
            moves.append(reply)
    quelmar.close()
    judge.close()
    return losses


def loss(args):
    positions = middlegames(args.positions)
    clock = "go wtime 10000 btime 10000 winc 100 binc 100"
    results = {}

    def run(elo):
        results[elo] = level_losses(elo, positions, args.moves, args.depth, clock)

    levels = sorted(args.levels)
    for start in range(0, len(levels), args.concurrency):
        batch = [threading.Thread(target=run, args=(e,)) for e in levels[start:start + args.concurrency]]
        for t in batch:
            t.start()
        for t in batch:
            t.join()
    print("| level | moves | mean loss | median loss | losing %d cp or more |" % BLUNDER_CP)
    print("|---:|---:|---:|---:|---:|")
    for elo in levels:
        got = results[elo]
        print("| %d | %d | %.0f cp | %.0f cp | %.1f%% |" %
              (elo, len(got), statistics.mean(got), statistics.median(got),
               100 * sum(1 for x in got if x >= BLUNDER_CP) / len(got)))


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("what", choices=["calibrate", "loss"])
    p.add_argument("--levels", default=",".join(str(e) for e in LEVELS),
                   type=lambda s: [int(x) for x in s.split(",")])
    p.add_argument("--games", type=int, default=60, help="games a level (calibrate)")
    p.add_argument("--clock", default="10+0.1", help="the match clock (calibrate)")
    p.add_argument("--concurrency", type=int, default=4, help="games, or levels, at once")
    p.add_argument("--positions", type=int, default=20, help="middlegame positions (loss)")
    p.add_argument("--moves", type=int, default=3, help="moves a position (loss)")
    p.add_argument("--depth", type=int, default=14, help="the judge's depth (loss)")
    p.add_argument("--engine", default=match.QUELMAR, help="Quelmar's executable (default: the release build)")
    args = p.parse_args(argv)
    match.QUELMAR = args.engine
    calibrate(args) if args.what == "calibrate" else loss(args)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
