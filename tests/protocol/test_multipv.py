"""Several lines of thinking (MultiPV) in both protocols: every answer is a
legal move of the position asked about, whatever the search before it left
behind."""

import os
import re
import sys
import unittest

from engine_session import EngineSession, FEATURES, PROMPT, executable_from_argv

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

BESTMOVE = re.compile(r"^bestmove ")
MOVE_LINE = re.compile(r"^move ")
HINT_LINE = re.compile(r"^Hint: ")

# Black's rook takes White's: a search that leaves a8a1 behind.
ROOKS = "r3k3/8/8/8/8/8/8/R3K3 b - - 0 1"
# Too little material to mate: the root's search gives no line.
NO_MATE = [
    ("K v K", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"),
    ("K+B v K", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1"),
    ("K+N v K", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1"),
    ("K v K+B, Black to move", "4kb2/8/8/8/8/8/8/4K3 b - - 0 1"),
]


class Session(unittest.TestCase):
    maxDiff = None

    def tearDown(self):
        self.s.kill()

    def start_uci(self, *options):
        self.s = EngineSession(EXE, name="multipv-uci")
        self.s.read_text_until(PROMPT)
        self.s.send("uci", "setoption name OwnBook value false",
                    *("setoption name %s value %s" % option for option in options))
        self.s.read_text_until("uciok\n")

    def start_xboard(self, *commands):
        self.s = EngineSession(EXE, name="multipv-xboard")
        self.s.read_text_until(PROMPT)
        self.s.send("xboard", "protover 2")
        self.assertEqual(self.s.read_line(), "")
        self.assertEqual([self.s.read_line() for _ in FEATURES], FEATURES)
        self.s.send("book off", *commands)
        self.assertEqual(self.s.read_line(), "Book is off")

    def uci_answer(self, fen, go):
        self.s.send("position fen " + fen, go)
        return self.s.read_until(BESTMOVE, 20)[-1].split()[1]

    def xboard_answer(self, fen):
        # As xboard starts a game from a position; "new" also ends pondering.
        self.s.send("new", "setboard " + fen, "go")
        return self.s.read_until(MOVE_LINE, 20)[-1].split()[1]


class Answers(Session):
    """A search leaves its answer behind; the next one must answer for its
    own position, with any number of lines and at a playing level."""

    UCI_OPTIONS = [
        ("MultiPV 1", [("MultiPV", 1)]),
        ("MultiPV 2", [("MultiPV", 2)]),
        ("MultiPV 4", [("MultiPV", 4)]),
        ("level", [("UCI_LimitStrength", "true"), ("UCI_Elo", 1500)]),
        ("MultiPV 2 and a level", [("MultiPV", 2), ("UCI_LimitStrength", "true"), ("UCI_Elo", 2400)]),
    ]
    UCI_GO = ["go depth 3", "go nodes 3", "go movetime 100", "go depth 3 searchmoves e1d1 e1f2 e8d8"]
    XBOARD_OPTIONS = [
        ("MultiPV 1", ["option MultiPV=1"]),
        ("MultiPV 2", ["option MultiPV=2"]),
        ("MultiPV 4", ["option MultiPV=4"]),
        ("level", ["option Limit Strength=1"]),
        ("MultiPV 4, a level and pondering", ["option MultiPV=4", "option Limit Strength=1", "hard"]),
    ]

    def test_uci_answers_the_position_asked_about(self):
        for name, options in self.UCI_OPTIONS:
            self.start_uci(*options)
            for go in self.UCI_GO:
                for what, fen in NO_MATE:
                    with self.subTest(options=name, go=go, position=what):
                        self.assertEqual(self.uci_answer(ROOKS, "go depth 3"), "a8a1")
                        self.assertIn(self.uci_answer(fen, go), Position(fen).legal_moves())
            self.s.kill()

    def test_xboard_answers_the_position_asked_about(self):
        for name, commands in self.XBOARD_OPTIONS:
            self.start_xboard("sd 3", *commands)
            for what, fen in NO_MATE:
                with self.subTest(options=name, position=what):
                    self.assertEqual(self.xboard_answer(ROOKS), "a8a1")
                    self.assertIn(self.xboard_answer(fen), Position(fen).legal_moves())
            self.s.kill()

    def test_xboard_hint_where_the_book_has_no_move(self):
        # A Chess960 game's first position: the book, switched on, stays
        # out, and the hint is searched.
        for name, commands in self.XBOARD_OPTIONS[:2]:
            with self.subTest(options=name):
                self.start_xboard("sd 3", "book on", *commands)
                self.assertEqual(self.xboard_answer(ROOKS), "a8a1")
                self.s.send("new", "variant fischerandom", "hint")
                hint = self.s.read_until(HINT_LINE, 10)[-1].split()[1]
                self.assertIn(hint, Position().legal_moves())
                self.s.kill()


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
