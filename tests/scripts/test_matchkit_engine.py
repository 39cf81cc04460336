#!/usr/bin/env python3
"""scripts/matchkit/engine.py, the UCI runner of match.py and
tuning_data.py, against a stand-in process that answers as a UCI engine
would (a few lines of Python, no chess): the options reach the engine,
a search gives its best move and its last score, a missing move is
None, and an engine that stops answering or ends is reported in time
instead of leaving the script waiting.

Usage: test_matchkit_engine.py [anything]   (CTest passes the engine's path)
"""

import os
import shlex
import sys
import time
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "scripts"))
from matchkit.engine import Engine  # noqa: E402

# Answers "go" by the limit's first word: "depth" searches (two scores, the
# last a mate), "nodes" finds no move, "movetime" never answers; "quit"
# and "die" end it; "options" lists the options set.
STAND_IN = r'''
import sys
options = []
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    say = []
    if words[0] == "uci":
        say = ["id name stand-in", "uciok"]
    elif words[0] == "isready":
        say = ["readyok"]
    elif words[0] == "setoption":
        options.append(" ".join(words[2:]))
    elif words[0] == "options":
        say = ["info string " + "; ".join(options)]
    elif words[:2] == ["go", "depth"]:
        say = ["info depth 1 score cp 31 pv e2e4", "",
               "info depth 2 score mate -3 nodes 40 pv d2d4", "bestmove d2d4 ponder d7d5"]
    elif words[:2] == ["go", "nodes"]:
        say = ["info depth 0 score cp 0", "bestmove (none)"]
    elif words[0] in ("quit", "die"):
        break
    for text in say:
        print(text, flush=True)
'''


def stand_in(options=()):
    return Engine("%s -c %s" % (shlex.quote(sys.executable), shlex.quote(STAND_IN)), list(options), "stand-in")


class Runner(unittest.TestCase):
    def setUp(self):
        self.engine = None

    def tearDown(self):
        if self.engine is not None:
            self.engine.close()

    def test_options_are_set_after_the_handshake(self):
        self.engine = stand_in(["Hash=16", " Clear Hash = true"])
        self.engine.send("options")
        self.assertEqual(self.engine.wait_for("info", 10), "info string Hash value 16; Clear Hash value true")

    def test_a_search_gives_its_move_and_last_score(self):
        self.engine = stand_in()
        self.engine.new_game("setoption name Clear Hash")
        self.assertEqual(self.engine.search("8/8/8/8/8/8/8/K6k w - - 0 1", ["a1a2"], "depth 2"),
                         ("d2d4", ("mate", -3)))
        # No move: the answer's score still comes back.
        self.assertEqual(self.engine.search("8/8/8/8/8/8/8/K6k w - - 0 1", [], "nodes 1"), (None, ("cp", 0)))

    def test_no_answer_is_reported_after_the_time_given(self):
        self.engine = stand_in()
        started = time.monotonic()
        with self.assertRaisesRegex(RuntimeError, "stand-in gave no move within 0.3 s"):
            self.engine.search("8/8/8/8/8/8/8/K6k w - - 0 1", [], "movetime 100", seconds=0.3)
        self.assertLess(time.monotonic() - started, 5)
        self.assertIsNone(self.engine.wait_for("bestmove", 0.2))

    def test_an_engine_that_ends_is_reported(self):
        self.engine = stand_in()
        self.engine.send("die")
        with self.assertRaisesRegex(RuntimeError, "stand-in ended"):
            self.engine.wait_for("bestmove", 10)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
