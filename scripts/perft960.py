#!/usr/bin/env python3
"""Chess960 perft of Quelmar against Stockfish's "go perft".

From random Chess960 start positions, random games of a random length are
played by Stockfish's own move list (its "go perft 1"); in the position
reached, Stockfish's divide at --depth is compared with Quelmar's count
under each root move (UCI "position ... moves <root move>", then "perft")
and with Quelmar's total, so that a move either program lacks or adds
shows. Both run with UCI_Chess960 on, and every castling move is written
as the king taking its own rook.

Not part of the test command (it needs Stockfish: apt-get install
stockfish); run it by hand after a release build:
    scripts/build.sh release && scripts/perft960.py
Usage: perft960.py [quelmar] [--positions N] [--depth D] [--seed S]
"""

import argparse
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ENGINE = os.path.join(HERE, "..", "build", "release", "quelmar")
STOCKFISH = "/usr/games/stockfish"


class Uci:
    """One UCI engine through pipes, UCI_Chess960 on."""

    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.read_until(lambda line: line == "uciok")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_until(self, done):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended")
            line = line.strip()
            lines.append(line)
            if done(line):
                return lines

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def stockfish_divide(sf, position, depth):
    """{move: count} and the total of Stockfish's divide."""
    sf.send(position)
    sf.send("go perft %d" % depth)
    lines = sf.read_until(lambda line: line.startswith("Nodes searched"))
    counts = {}
    for line in lines:
        m = re.match(r"^([a-h][1-8][a-h][1-8][qrbn]?): (\d+)$", line)
        if m:
            counts[m.group(1)] = int(m.group(2))
    return counts, int(lines[-1].split(":")[1])


def quelmar_perft(engine, position, depth):
    """Quelmar's leaf count at depth, 1 for depth 0."""
    if depth == 0:
        return 1
    engine.send(position)
    engine.send("perft %d" % depth)
    engine.send("isready")
    lines = engine.read_until(lambda line: line == "readyok")
    for line in lines:
        m = re.match(r"^depth %d - total moves=(\d+)" % depth, line)
        if m:
            return int(m.group(1))
    raise RuntimeError("no perft answer: %r" % lines)


def start_position(number):
    """Start position number 0 .. 959 by Scharnagl's numbering, as a FEN."""
    rank = [None] * 8
    rank[2 * (number % 4) + 1] = "B"
    number //= 4
    rank[2 * (number % 4)] = "B"
    number //= 4
    free = [f for f in range(8) if rank[f] is None]
    rank[free[number % 6]] = "Q"
    number //= 6
    pairs = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]
    free = [f for f in range(8) if rank[f] is None]
    for i in pairs[number]:
        rank[free[i]] = "N"
    for f, piece in zip([f for f in range(8) if rank[f] is None], "RKR"):
        rank[f] = piece
    white = "".join(rank)
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1" % (white.lower(), white)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("quelmar", nargs="?", default=DEFAULT_ENGINE)
    parser.add_argument("--positions", type=int, default=100)
    parser.add_argument("--depth", type=int, default=3)
    parser.add_argument("--seed", type=int, default=960)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    sf, engine = Uci(STOCKFISH), Uci(args.quelmar)
    failures = 0
    for n in range(args.positions):
        number = rng.randrange(960)
        moves = []
        for _ in range(rng.randrange(60)):
            legal, _ = stockfish_divide(sf, "position fen %s moves %s" % (start_position(number), " ".join(moves)), 1)
            if not legal:
                break
            moves.append(rng.choice(sorted(legal)))
        position = "position fen %s moves %s" % (start_position(number), " ".join(moves))
        counts, total = stockfish_divide(sf, position, args.depth)
        ours = quelmar_perft(engine, position, args.depth)
        wrong = [m for m in sorted(counts)
                 if quelmar_perft(engine, position + " " + m, args.depth - 1) != counts[m]]
        status = "ok" if ours == total and not wrong else "DIFFERENT"
        failures += status != "ok"
        print("%3d  start %3d  %2d plies  %2d root moves  perft %d: %d, Stockfish %d  %s%s"
              % (n + 1, number, len(moves), len(counts), args.depth, ours, total, status,
                 "" if not wrong else "  moves: " + " ".join(wrong)), flush=True)
        if status != "ok":
            print("    " + position)
    sf.close()
    engine.close()
    print("%d positions, %d different" % (args.positions, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
