#!/usr/bin/env python3
"""scripts/match.py's scheduling of games: with several games at once
(--concurrency), every game of the match is played exactly once, each
opening with both colours, the tally counts every result from the first
engine's side, and a failing game stops the match with its error. The
engines and the games are stand-ins: no engine is started.

Usage: test_match.py [anything]   (CTest passes the engine's path)
"""

import contextlib
import io
import os
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "scripts"))
import match  # noqa: E402


class FakeEngine:
    """Stands for an engine process; counts how many are open at once."""
    lock = threading.Lock()
    open_now = 0
    most_open = 0

    def __init__(self, command, options, name):
        self.name = name
        with FakeEngine.lock:
            FakeEngine.open_now += 1
            FakeEngine.most_open = max(FakeEngine.most_open, FakeEngine.open_now)

    def close(self):
        with FakeEngine.lock:
            FakeEngine.open_now -= 1


class Scheduling(unittest.TestCase):
    def setUp(self):
        self.saved = match.Engine, match.play_game
        match.Engine = FakeEngine
        FakeEngine.open_now = FakeEngine.most_open = 0
        self.played = []

    def tearDown(self):
        match.Engine, match.play_game = self.saved

    def run_match(self, games, concurrency, outcome):
        """Runs main() with games whose result outcome(white, black) gives;
        returns its output."""
        played = self.played

        def fake_game(white, black, fen, clock):
            time.sleep(0.005)  # long enough for the workers to overlap
            played.append((fen, white.name))
            return outcome(white, black), "test", ["e2e4"], [10]

        match.play_game = fake_game
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            match.main(["--games", str(games), "--concurrency", str(concurrency)])
        return out.getvalue()

    def test_every_game_once_with_both_colours(self):
        for concurrency in (1, 3, 8):
            with self.subTest(concurrency=concurrency):
                self.played.clear()
                out = self.run_match(10, concurrency, lambda w, b: "1-0")
                numbers = sorted(int(line.split()[1].rstrip(":")) for line in out.splitlines()
                                 if line.startswith("game "))
                self.assertEqual(numbers, list(range(1, 11)), out)
                # five openings, each once with the first engine White and once Black
                self.assertEqual(len(set(self.played)), 10, self.played)
                # White always wins: five wins and five losses for the first engine
                self.assertIn("first engine: +5 =0 -5 of 10 games, score 50.0%", out)
                self.assertLessEqual(FakeEngine.most_open, 2 * concurrency)
                self.assertEqual(FakeEngine.open_now, 0)

    def test_results_are_counted_from_the_first_engine(self):
        out = self.run_match(6, 3, lambda w, b: "1-0" if w.name == "first" else "1/2-1/2")
        self.assertIn("first engine: +3 =3 -0 of 6 games", out)

    def test_a_failing_game_stops_the_match_with_its_error(self):
        def outcome(white, black):
            raise RuntimeError("first played the illegal move e2e5")
        with self.assertRaisesRegex(RuntimeError, "illegal move"):
            self.run_match(6, 2, outcome)
        self.assertEqual(FakeEngine.open_now, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
