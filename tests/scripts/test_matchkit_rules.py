#!/usr/bin/env python3
"""The rules of chess in scripts/matchkit/rules.py, which the protocol
tests, the game tests and the gauntlet judge the engine's moves by: a
wrong rule there would pass a wrong move or fail a right one.  No engine
is started.

Usage: test_matchkit_rules.py [anything]   (CTest passes the engine's path)
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "scripts"))
from matchkit.rules import START_FEN, Position, perft  # noqa: E402

# Move counts of well-known positions: castling through and out of check,
# en passant (also where it would expose the king), promotions, pins.
PERFT = [
    (START_FEN, 3, 8902),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     3, 97862),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     3, 9467),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379),
]


class Moves(unittest.TestCase):

    def test_perft(self):
        for fen, depth, count in PERFT:
            self.assertEqual(perft(Position(fen), depth), count, fen)

    def test_every_move_has_its_own_san(self):
        # all moves of the positions above and of those one move later;
        # each is read back where it stands (check marks and annotations
        # left out) in the positions above
        for fen, _, _ in PERFT:
            root = Position(fen)
            for pos in [root] + [root.copy().play([m])
                                 for m in sorted(root.legal_moves())]:
                names = {}
                for move in pos.legal_moves():
                    san = pos.san(move)
                    self.assertNotIn(san, names, "%s and %s in %s"
                                     % (move, names.get(san), pos.fen()))
                    names[san] = move
                if pos is root:
                    for san, move in names.items():
                        self.assertEqual(pos.parse_san(san + "+!?"), move,
                                         "%s in %s" % (san, fen))

    def test_san_reading(self):
        notation = "4k3/1P6/8/3pP3/8/8/8/R3K2R w KQ d6 0 1"
        files = "4k3/8/8/8/8/8/8/R4RK1 w - - 0 1"     # rooks on a1 and f1
        ranks = "4k3/R7/8/8/8/8/8/R3K3 w - - 0 1"     # rooks on a1 and a7
        cases = [
            (notation, "exd6", "e5d6"),
            (notation, "b8=N", "b7b8n"),
            (notation, "b8N", "b7b8n"),
            (notation, "0-0", "e1g1"),
            (notation, "O-O-O", "e1c1"),
            (notation, "Rd1", "a1d1"),        # the king stands in h1's way
            (notation, "Ke2", "e1e2"),
            (notation, "e6", "e5e6"),
            (notation, "d6", None),           # the pawn on e5 goes to e6
            (notation, "b8", None),           # a promotion needs its piece
            (notation, "Kd1x", None),
            (files, "Rd1", None),             # either rook
            (files, "Rad1", "a1d1"),
            (files, "Rfd1", "f1d1"),
            (files, "R1d1", None),
            (files, "Ra2", "a1a2"),
            (ranks, "Ra4", None),
            (ranks, "R1a4", "a1a4"),
            (ranks, "R7a4", "a7a4"),
            (ranks, "Raa4", None),
            ("4k3/8/8/8/8/8/8/R3K2R b KQ - 0 1", "O-O", None),   # not Black's
            ("r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "O-O", None),  # f1 hit
            ("r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"),  # b1
            ("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "O-O", None),     # no right
        ]
        for fen, token, move in cases:
            self.assertEqual(Position(fen).parse_san(token), move,
                             "%s in %s" % (token, fen))

    def test_push_refuses_illegal_moves(self):
        pinned = "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"
        for fen, move in ((START_FEN, "e2e5"), (START_FEN, "e7e5"),
                          (pinned, "e2d3"), (START_FEN, "e1g1")):
            with self.assertRaises(ValueError, msg=move):
                Position(fen).push(move)
        self.assertEqual(Position(pinned).first_illegal(["e1d1", "e7d7",
                                                         "e2d3", "d7d3"]),
                         None)
        self.assertEqual(Position(START_FEN).first_illegal(["e2e4", "e2e4"]),
                         "e2e4")


class Fen(unittest.TestCase):

    def test_written_back_as_read(self):
        ep = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"
        for fen in [START_FEN, ep] + [f for f, _, _ in PERFT]:
            self.assertEqual(Position(fen).fen(), fen)

    def test_after_moves(self):
        cases = [
            # the en-passant square only where a pawn can take there
            ("e2e4",
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
            ("e2e4 d7d5 e4e5 f7f5",
             "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"),
            # the reversible plies, the move number after Black's move
            ("g1f3 g8f6 f3g1",
             "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3 2"),
            # a rook's move and a capture on a corner take rights away
            ("g2g3 b7b6 f1g2 g8f6 g2a8",
             "Bnbqkb1r/p1pppppp/1p3n2/8/8/6P1/PPPPPP1P/RNBQK1NR b KQk - 0 3"),
            ("h2h4 a7a5 h1h3 a8a6",
             "1nbqkbnr/1ppppppp/r7/p7/7P/7R/PPPPPPP1/RNBQKBN1 w Qk - 2 3"),
            # castling moves the rook and ends both rights
            ("e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1",
             "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"),
            # en passant takes the pawn beside; a bare promotion is a queen
            ("e2e4 a7a6 e4e5 d7d5 e5d6",
             "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"),
        ]
        for moves, fen in cases:
            self.assertEqual(Position().play(moves).fen(), fen, moves)
        self.assertEqual(Position("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1")
                         .play("b7b8").fen(),
                         "1Q2k3/8/8/8/8/8/8/4K3 b - - 0 1")


class Ends(unittest.TestCase):

    def test_final_state(self):
        cases = [
            ("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
             "mate"),
            ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "stalemate"),
            ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "mate"),
            ("7k/6Q1/8/8/8/8/8/K7 b - - 0 1", None),        # takes the queen
            ("6rk/6Q1/6K1/8/8/8/8/8 b - - 0 1", None),      # the rook takes
            ("k7/8/1K6/8/8/8/8/7R b - - 0 1", None),
        ]
        for fen, state in cases:
            self.assertEqual(Position(fen).final_state(), state, fen)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
