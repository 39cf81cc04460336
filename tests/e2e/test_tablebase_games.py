#!/usr/bin/env python3
"""King and pawn against king, played out with Debian's Gaviota tables.

Quelmar, with GaviotaTbPath set to the 3-piece tables of Debian's
gaviotatb package, plays one side of each position against Stockfish
(which has no tables) at a tenth of a second a move; every move is
checked by matchkit's rules, which also end the game (mate, stalemate,
repetition, the 50-move rule, a lone king each). Every position the tables
call won for Quelmar's side must end in its mate, every drawn one in a
draw.

Usage: test_tablebase_games.py <path-to-quelmar>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None
DEBIAN_TABLES = "/usr/share/gaviotatb/gtb4"
MOVE_MS = 100
MAX_PLIES = 200

# (position, Quelmar's side, what the tables say for that side)
POSITIONS = [
    ("8/8/8/8/8/8/4P3/4K2k w - - 0 1", "w", "win"),   # the king cannot catch the pawn
    ("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "w", "win"),  # the pawn's spare step wins the opposition
    ("8/8/1k6/8/8/1K6/1P6/8 w - - 0 1", "w", "win"),
    ("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "w", "win"),
    ("4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "b", "win"),  # colours swapped
    ("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "b", "draw"),  # three of five moves hold
    ("8/8/8/4k3/8/4K3/4P3/8 w - - 0 1", "b", "draw"),  # the defender keeps the opposition
    ("8/8/8/3k4/8/8/3P4/3K4 w - - 0 1", "b", "draw"),
]


class UciEngine:
    def __init__(self, command, cwd):
        self.p = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.said = []

    def send(self, *lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, prefix):
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise AssertionError("engine ended; last lines: %r" % self.said[-5:])
            line = line.rstrip("\n")
            self.said.append(line)
            if line.startswith(prefix):
                return line

    def move(self, fen, moves):
        self.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""),
                  "go movetime %d" % MOVE_MS)
        return self.until("bestmove").split()[1]

    def close(self):
        self.send("quit")
        try:
            self.p.wait(10)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.p.stdin.close()
        self.p.stdout.close()


def play(quelmar, opponent, fen, side):
    """Plays the game from fen and returns 'win', 'loss' or 'draw' for
    Quelmar's side, with the moves."""
    pos = Position(fen)
    moves, seen = [], {}
    while len(moves) < MAX_PLIES:
        state = pos.final_state()
        if state == "mate":
            return ("loss" if pos.fen().split()[1] == side else "win"), moves
        if state == "stalemate" or pos.insufficient_material() or int(pos.fen().split()[4]) >= 100:
            return "draw", moves
        key = pos.key()
        seen[key] = seen.get(key, 0) + 1
        if seen[key] >= 3:
            return "draw", moves
        engine = quelmar if pos.fen().split()[1] == side else opponent
        m = engine.move(fen, moves)
        if m not in pos.legal_moves():
            raise AssertionError("illegal move %s after %s" % (m, " ".join(moves)))
        pos.push(m)
        moves.append(m)
    raise AssertionError("no end after %d plies: %s" % (MAX_PLIES, " ".join(moves)))


class TableGames(unittest.TestCase):
    def setUp(self):
        if not os.path.isdir(DEBIAN_TABLES):
            self.skipTest(DEBIAN_TABLES + " is missing (Debian package gaviotatb)")
        stockfish = shutil.which("stockfish") or "/usr/games/stockfish"
        if not os.access(stockfish, os.X_OK):
            self.skipTest("stockfish is missing")
        self.scratch = tempfile.mkdtemp(prefix="quelmar-tables-")
        self.quelmar = UciEngine([EXE], self.scratch)
        self.quelmar.send("uci", "setoption name GaviotaTbPath value " + DEBIAN_TABLES, "isready")
        if any("has no Gaviota tables" in l for l in [self.quelmar.until("readyok")] + self.quelmar.said):
            self.skipTest("built without libgaviotatb")
        self.assertFalse([l for l in self.quelmar.said if "refused" in l])
        self.opponent = UciEngine([stockfish], self.scratch)
        self.opponent.send("uci", "isready")
        self.opponent.until("readyok")

    def tearDown(self):
        for engine in (getattr(self, "quelmar", None), getattr(self, "opponent", None)):
            if engine is not None:
                engine.close()
        if hasattr(self, "scratch"):
            shutil.rmtree(self.scratch, ignore_errors=True)

    def test_every_result_as_the_tables_say(self):
        for fen, side, result in POSITIONS:
            with self.subTest(fen=fen, side=side):
                self.quelmar.send("ucinewgame")
                self.opponent.send("ucinewgame")
                got, moves = play(self.quelmar, self.opponent, fen, side)
                print("%-36s Quelmar %s: %-4s in %3d plies" % (fen, side, got, len(moves)), flush=True)
                self.assertEqual(got, result, " ".join(moves))


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
