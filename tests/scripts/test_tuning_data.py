#!/usr/bin/env python3
"""The parts of scripts/tuning_data.py that decide what is kept and what
varies from game to game: which moves are captures or promotions (a
position whose best move is one is not quiet), and the random openings,
which must follow from the seed and the game's number alone so that a
run can be repeated.  No engine is started.

Usage: test_tuning_data.py [anything]   (CTest passes the engine's path)
"""

import os
import random
import sys
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "scripts"))
import tuning_data  # noqa: E402
from matchkit.rules import Position  # noqa: E402


class NoisyMoves(unittest.TestCase):
    def test_captures_and_promotions_are_noisy(self):
        cases = [
            ("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", True),
            ("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4e5", False),
            # en passant lands on an empty square
            ("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", True),
            ("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5e6", False),
            ("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", True),
            ("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", True),
            ("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", False),
        ]
        for fen, move, noisy in cases:
            self.assertEqual(tuning_data.is_noisy(Position(fen), move), noisy, (fen, move))


class Openings(unittest.TestCase):
    def test_the_seed_and_game_number_give_the_same_opening(self):
        def opening(seed, game):
            rng = random.Random("%d:%d" % (seed, game))
            pos = tuning_data.random_opening(rng, 8)
            return pos.fen() if pos else None
        self.assertEqual(opening(1, 7), opening(1, 7))
        fens = {opening(1, game) for game in range(20)}
        self.assertGreater(len(fens), 15)
        self.assertNotEqual(opening(1, 7), opening(2, 7))
        pos = Position(opening(1, 3))
        self.assertEqual(pos.fullmove, 5)        # eight plies played
        self.assertTrue(pos.legal_moves())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
