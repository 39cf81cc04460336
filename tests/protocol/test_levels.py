"""Playing levels over UCI, on the clock as a game gives it: every level's
moves are legal, take a time a person can see and stay well inside the
clock, and a mate in one is taken at every level."""

import os
import re
import sys
import time
import unittest

import test_uci
from engine_session import executable_from_argv
from test_uci import UciCase

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

LEVELS = [800, 1100, 1400, 1700, 2000, 2100]
MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7"
MATE_IN_1 = "2r3k1/5ppp/8/8/8/8/1Q3PPP/QR4K1 w - - 0 1"  # b2g7, two queens up
BESTMOVE = re.compile(r"^bestmove ")


class Levels(UciCase):
    def timed_move(self, fen, moves, go):
        self.s.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""), go)
        started = time.monotonic()
        line = self.s.read_until(BESTMOVE, timeout=20)[-1]
        return line.split()[1], (time.monotonic() - started) * 1000

    def set_level(self, elo):
        self.s.send("setoption name OwnBook value false", "setoption name UCI_LimitStrength value true",
                    "setoption name UCI_Elo value %d" % elo)
        self.sync()

    def test_levels_play_legal_moves_in_a_visible_share_of_the_clock(self):
        # (clock, least ms a move, most ms a move): at 10 s + 0.1 s a level
        # plans about half a second and spends 30% to 70% of it; with
        # 0.3 s left and no increment it still answers inside the clock.
        clocks = [
            ("go wtime 10000 btime 10000 winc 100 binc 100", 100, 1500),
            ("go wtime 300 btime 300", 0, 250),
        ]
        for elo in LEVELS:
            self.set_level(elo)
            for go, least, most in clocks:
                with self.subTest(elo=elo, clock=go):
                    pos, moves = Position(MIDDLEGAME), []
                    for _ in range(4):
                        move, took = self.timed_move(MIDDLEGAME, moves, go)
                        self.assertIn(move, pos.legal_moves(), "after %s" % moves)
                        self.assertGreaterEqual(took, least, move)
                        self.assertLess(took, most, move)
                        pos.push(move)
                        moves.append(move)

    def test_every_level_takes_a_mate_in_one(self):
        for elo in LEVELS:
            self.set_level(elo)
            for run in range(3):
                with self.subTest(elo=elo, run=run):
                    move, _ = self.timed_move(MATE_IN_1, [], "go wtime 10000 btime 10000 winc 100 binc 100")
                    self.assertEqual(move, "b2g7")


if __name__ == "__main__":
    test_uci.EXE = executable_from_argv()
    unittest.main()
