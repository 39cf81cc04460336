#!/usr/bin/env python3
"""Measures Quelmar's playing levels (UCI_LimitStrength and UCI_Elo).

    scripts/levels.py calibrate [--levels 800,1100,...] [--games 60] [--clock 10+0.1]
    scripts/levels.py pairs --pairs 1400/sf1400,800/1100 [--games 30] [--clock 10+0.1]
    scripts/levels.py loss [--levels ...] [--positions 40] [--moves 3] [--depth 14]

calibrate: each level plays a match (scripts/match.py's games: the clock
kept to the millisecond, every move checked) against its anchor:
Stockfish with UCI_LimitStrength at the level's own UCI_Elo where
Stockfish has it (1350 to 2850), and below 1350 the next level up of
Quelmar's own (a ladder). Every match's games are played from one queue,
--concurrency at once; then a level's measured Elo is its anchor's plus
the match's difference, the ladder chained from the lowest level that
Stockfish reaches. Prints a Markdown table with the games, the score,
the margin, each level's mean time per move and its games lost on time.

pairs: matches of chosen pairs, a level against a Stockfish UCI_Elo
(sfN) or another level, with each one's Elo difference: for finding
where the levels stand before a calibration.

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
from matchkit.clock import TimeControl  # noqa: E402
from matchkit.elo import elo_estimate, format_elo  # noqa: E402
from matchkit.rules import Position  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
STOCKFISH_ELO_MIN, STOCKFISH_ELO_MAX = 1350, 2850
LEVELS = [800, 1100, 1400, 1700, 2000, 2100]
MATE_CP = 1000
BLUNDER_CP = 300


def level_options(elo):
    return ["UCI_LimitStrength=true", "UCI_Elo=%d" % elo, "OwnBook=false"]


def stockfish_options(elo):
    return ["UCI_LimitStrength=true", "UCI_Elo=%d" % elo, "Threads=1", "Hash=16"]


def play_pairs(pairs, games, clock_text, concurrency):
    """Plays each (level, anchor) pair's match, every game of them from one
    queue; an anchor is ("stockfish", elo) or ("level", elo). Returns each
    pair's results (match.Results, the level being the first engine)."""
    control = TimeControl.parse(clock_text)
    openings = match.read_openings(match.OPENINGS)
    pairings = []
    for level, (kind, elo) in pairs:
        other = (STOCKFISH, stockfish_options(elo)) if kind == "stockfish" else (match.QUELMAR, level_options(elo))
        label = "level %d v %s %d:" % (level, kind, elo)
        pairings.append(match.Pairing(match.QUELMAR, level_options(level), other[0], other[1],
                                      games, control, openings, label=label))
    match.play_matches(pairings, concurrency)
    return [p.results for p in pairings]


def row_of(level, results, anchor_name, anchor_elo):
    """A table row of a level's match, and the Elo it measures (the
    anchor's plus the match's difference; at 0% or 100% only a bound, kept
    as the anchor's number)."""
    t = results.tally
    w, d, l = t["win"], t["draw"], t["loss"]
    diff, _ = elo_estimate(w, d, l)
    shown, margin = format_elo(w, d, l)
    measured = round(anchor_elo + diff) if diff is not None else anchor_elo
    figure = "%d %s" % (measured, margin) if diff is not None else \
        ("above" if shown == "+inf" else "below") + " %d (no margin)" % anchor_elo
    own = results.times_of["first"]
    mean_ms = sum(own) / len(own) if own else 0
    row = "| %d | %d | %d | %d | %d | %.1f%% | %s | %s | %d ms | %d |" % (
        level, w + d + l, w, d, l, 100 * (w + d / 2) / max(1, w + d + l), anchor_name, figure, mean_ms,
        results.time_losses["first"])
    return row, measured


def calibrate(args):
    """Each level against its anchor, all matches at once; the ladder below
    Stockfish's range is chained from the top down once every game is in."""
    levels = sorted(args.levels)
    pairs = []
    for i, elo in enumerate(levels):
        if elo >= STOCKFISH_ELO_MIN or i == len(levels) - 1:
            pairs.append((elo, ("stockfish", max(STOCKFISH_ELO_MIN, min(elo, STOCKFISH_ELO_MAX)))))
        else:
            pairs.append((elo, ("level", levels[i + 1])))
    results = play_pairs(pairs, args.games, args.clock, args.concurrency)
    measured, rows = {}, {}
    for (elo, (kind, anchor)), res in reversed(list(zip(pairs, results))):
        if kind == "stockfish":
            rows[elo], measured[elo] = row_of(elo, res, "Stockfish `UCI_Elo` %d" % anchor, anchor)
        else:
            rows[elo], measured[elo] = row_of(elo, res, "level %d (measured %d)" % (anchor, measured[anchor]),
                                              measured[anchor])
    print("\n| level | games | wins | draws | losses | score | anchor | measured Elo | mean time a move (%s) "
          "| lost on time |" % args.clock)
    print("|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|")
    for elo in levels:
        print(rows[elo])


def parse_pairs(text):
    """"1400/sf1400,800/1100": a level and its anchor, a Stockfish UCI_Elo
    (sf) or another level."""
    pairs = []
    for item in text.split(","):
        level, anchor = item.split("/")
        pairs.append((int(level), ("stockfish", int(anchor[2:])) if anchor.startswith("sf")
                      else ("level", int(anchor))))
    return pairs


def pairs_command(args):
    """Matches of chosen pairs, for finding where levels stand before a
    calibration: each row's Elo is the difference to its anchor."""
    pairs = parse_pairs(args.pairs)
    results = play_pairs(pairs, args.games, args.clock, args.concurrency)
    print("\n| level | anchor | games | wins | draws | losses | score | Elo difference | mean time a move "
          "| lost on time |")
    print("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for (level, (kind, anchor)), res in zip(pairs, results):
        t = res.tally
        elo, margin = format_elo(t["win"], t["draw"], t["loss"])
        own = res.times_of["first"]
        print("| %d | %s %d | %d | %d | %d | %d | %.1f%% | %s %s | %d ms | %d |" % (
            level, kind, anchor, len(res.scores), t["win"], t["draw"], t["loss"],
            100 * sum(res.scores) / max(1, len(res.scores)), elo, margin, sum(own) / max(1, len(own)),
            res.time_losses["first"]))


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
    p.add_argument("what", choices=["calibrate", "pairs", "loss"])
    p.add_argument("--pairs", default="", help="level/anchor pairs (pairs): 1400/sf1400,800/1100")
    p.add_argument("--levels", default=",".join(str(e) for e in LEVELS),
                   type=lambda s: [int(x) for x in s.split(",")])
    p.add_argument("--games", type=int, default=60, help="games a level (calibrate)")
    p.add_argument("--clock", default="10+0.1", help="the match clock (calibrate)")
    p.add_argument("--concurrency", type=int, default=4, help="games (calibrate, pairs) or levels (loss) at once")
    p.add_argument("--positions", type=int, default=40, help="middlegame positions (loss)")
    p.add_argument("--moves", type=int, default=3, help="moves a position (loss)")
    p.add_argument("--depth", type=int, default=14, help="the judge's depth (loss)")
    p.add_argument("--engine", default=match.QUELMAR, help="Quelmar's executable (default: the release build)")
    args = p.parse_args(argv)
    match.QUELMAR = args.engine
    {"calibrate": calibrate, "pairs": pairs_command, "loss": loss}[args.what](args)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
