"""Bounded response: in positions whose first iteration alone takes minutes
(long runs of captures in the quiescence search), the engine still keeps
its deadline and answers "?", "stop", "ping", "isready", "new", "quit" and,
during analysis, "." and "exit" promptly.  The bound is generous (a few
seconds, for slow builds); before the clock and the input were read in the
quiescence search, these took minutes."""

import os
import re
import sys
import time
import unittest

from engine_session import EngineSession, PROMPT, MOVE, executable_from_argv

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

BOUND = 8.0     # seconds; the answers come in a small fraction of that

# Every capture answers a capture: depth 1 alone is some hundred million nodes.
POSITIONS = [
    "8/PPPPPPPP/k7/8/8/7K/pppppppp/8 b - - 0 1",
    "qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1",
    "q1q1k1q1/1q1q1q1q/q1q1q1q1/8/8/Q1Q1Q1Q1/1Q1Q1Q1Q/Q1Q1K1Q1 w - - 0 1",
]

MOVE_LINE = re.compile(r"^move (%s)$" % MOVE)
BESTMOVE = re.compile(r"^bestmove (%s)" % MOVE)

# (name, mode, lines that start the search, what ends it (None: its own
# deadline), the answer, whether the answer carries the move played)
CASES = [
    ("deadline of st 1", "console", ["st 1", "go"], None, re.compile(r"move (%s)$" % MOVE), True),
    ("?", "xboard", ["st 600", "go"], "?", MOVE_LINE, True),
    ("ping", "xboard", ["st 600", "go"], "ping 5", "pong 5", False),
    ("new", "xboard", ["st 600", "go"], "new", None, False),
    ("analysis: .", "xboard", ["analyze"], ".", re.compile(r"^stat01: "), False),
    ("analysis: exit", "xboard", ["analyze"], "exit", None, False),
    ("deadline of movetime", "uci", ["go movetime 1000"], None, BESTMOVE, True),
    ("stop", "uci", ["go infinite"], "stop", BESTMOVE, True),
    ("isready", "uci", ["go infinite"], "isready", "readyok", False),
]


class ResponseTime(unittest.TestCase):
    def start(self, mode, fen, name):
        s = EngineSession(EXE, name=name)
        s.read_text_until(PROMPT)
        if mode == "xboard":
            s.send("xboard")
            s.read_line()
        elif mode == "uci":
            s.send("uci")
            s.expect("uciok")
            s.send("position fen " + fen)
        if mode != "uci":
            s.send("setboard " + fen)
        return s

    def test_answers_in_positions_of_endless_captures(self):
        for fen in POSITIONS:
            for name, mode, lines, trigger, answer, carries_move in CASES:
                with self.subTest(fen=fen, case=name):
                    s = self.start(mode, fen, "%s: %s" % (name, fen))
                    try:
                        s.send(*lines)
                        time.sleep(0.5)
                        sent = time.monotonic()
                        if trigger is not None:
                            s.send(trigger)
                        if answer is None:
                            # "new": no move, and the next command is answered
                            s.send("ping 9")
                            got = s.read_until("pong 9", BOUND)
                            self.assertFalse([l for l in got if l.startswith("move")], got)
                        else:
                            got = s.read_until(answer, BOUND)
                            if carries_move:
                                played = re.search(MOVE + "$", got[-1]).group(0)
                                self.assertIn(played, Position(fen).legal_moves())
                        limit = 1.0 + BOUND if trigger is None else BOUND
                        self.assertLess(time.monotonic() - sent, limit)
                        s.quit(timeout=BOUND)
                    finally:
                        s.kill()

    def test_quit_ends_the_process_during_such_a_search(self):
        for fen in POSITIONS:
            for mode, lines in (("xboard", ["st 600", "go"]), ("xboard", ["analyze"]), ("uci", ["go infinite"])):
                with self.subTest(fen=fen, mode=mode):
                    s = self.start(mode, fen, "quit: %s" % fen)
                    try:
                        s.send(*lines)
                        time.sleep(0.5)
                        s.quit(timeout=BOUND)
                    finally:
                        s.kill()


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
