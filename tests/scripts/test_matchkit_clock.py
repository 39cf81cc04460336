#!/usr/bin/env python3
"""The referee's clock in scripts/matchkit/clock.py, which match.py judges
losses on time by: a control's time added after the wrong move, or a
wrong count of moves to go, would make an engine lose on time or save
it wrongly.  No engine is started.

Usage: test_matchkit_clock.py [anything]   (CTest passes the engine's path)
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "scripts"))
from matchkit.clock import Clock, TimeControl  # noqa: E402


class Controls(unittest.TestCase):

    def test_parse(self):
        cases = [
            ("10+0.1", 10000, 100, 0),
            ("60", 60000, 0, 0),
            ("40/15", 15000, 0, 40),
            ("1/1", 1000, 0, 1),
            ("40/900+0.5", 900000, 500, 40),
        ]
        for text, base_ms, inc_ms, moves in cases:
            with self.subTest(text=text):
                c = TimeControl.parse(text)
                self.assertEqual((c.base_ms, c.inc_ms, c.moves), (base_ms, inc_ms, moves))
                self.assertEqual(str(c), text)
        for text in ("0", "/15", "0/15", "-1/15", "40/0", "10+-1", "x"):
            with self.subTest(text=text):
                self.assertRaises(ValueError, TimeControl.parse, text)


class Clocks(unittest.TestCase):

    def test_moves_in_a_time_repeating(self):
        # 3 moves in 1 s: movestogo counts down 3, 2, 1 for each side on
        # its own moves, then the next second comes with the next three.
        clock = Clock(TimeControl.parse("3/1"))
        seen = []
        for _ in range(4):
            for side in ("w", "b"):
                seen.append((side, clock.go_command(side)))
                self.assertTrue(clock.charge(side, 100))
        self.assertEqual(seen[0], ("w", "go wtime 1000 btime 1000 winc 0 binc 0 movestogo 3"))
        self.assertEqual(seen[1], ("b", "go wtime 900 btime 1000 winc 0 binc 0 movestogo 3"))
        self.assertEqual([c.split()[-1] for _, c in seen], ["3", "3", "2", "2", "1", "1", "3", "3"])
        # After three moves of 100 ms: 700 ms left, and the next control's second.
        self.assertEqual(seen[6], ("w", "go wtime 1700 btime 1700 winc 0 binc 0 movestogo 3"))
        self.assertEqual(clock.left, {"w": 1600, "b": 1600})
        self.assertEqual(clock.lowest, {"w": 700, "b": 700})

    def test_increment_after_each_move_and_no_moves_to_go(self):
        clock = Clock(TimeControl.parse("10+0.1"))
        self.assertEqual(clock.go_command("w"), "go wtime 10000 btime 10000 winc 100 binc 100")
        self.assertTrue(clock.charge("w", 400))
        self.assertEqual(clock.left["w"], 9700)
        self.assertEqual(clock.lowest["w"], 9600)
        self.assertEqual(clock.moves_to_go("w"), 0)

    def test_the_flag_falls_below_zero(self):
        # The last move of a control has the whole time left, and no more.
        clock = Clock(TimeControl.parse("1/1"))
        self.assertTrue(clock.charge("w", 1000))
        self.assertEqual(clock.left["w"], 1000)
        self.assertEqual(clock.lowest["w"], 0)
        self.assertFalse(clock.charge("w", 1001))
        self.assertEqual(clock.lowest["w"], -1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
