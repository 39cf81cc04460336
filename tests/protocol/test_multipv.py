"""Several lines of thinking (MultiPV) in both protocols: every answer is a
legal move of the position asked about, whatever the search before it left
behind; the lines of a depth come best first, and the first of the last
depth is the move played, also when a limit cuts a depth short, and the
hint during analysis names it; under xboard an option given during
analysis takes effect at once."""

import os
import re
import sys
import time
import unittest

from engine_session import EngineSession, FEATURES, PROMPT, executable_from_argv, parse_thinking

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

BESTMOVE = re.compile(r"^bestmove ")
MOVE_LINE = re.compile(r"^move ")
HINT_LINE = re.compile(r"^Hint: ")
# a long search's reports inside a depth, which the order of lines leaves aside
CURRMOVE = re.compile(r"^info currmove \S+ currmovenumber \d+$")
BOUND = re.compile(r"^info depth \d+ .* (lowerbound|upperbound) ")
INFO = re.compile(r"^info depth (\d+) seldepth \d+ multipv (\d+) score (cp|mate) (-?\d+) time \d+ nodes (\d+)"
                  r"(?: nps \d+)? hashfull \d+ pv(.*)$")
DEPTH_1 = re.compile(r"^1 -?\d+ ")

# Black's rook takes White's: a search that leaves a8a1 behind.
ROOKS = "r3k3/8/8/8/8/8/8/R3K3 b - - 0 1"
# Too little material to mate: the root's search gives no line.
NO_MATE = [
    ("K v K", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"),
    ("K+B v K", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1"),
    ("K+N v K", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1"),
    ("K v K+B, Black to move", "4kb2/8/8/8/8/8/8/4K3 b - - 0 1"),
]

# Middlegames out of well-known openings. In the second and third a line
# searched later scores above an earlier one of its depth.
MIDDLEGAMES = [
    "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 0 10",
    "r1bqk2r/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQK2R w KQkq - 0 6",
    "r1bqkb1r/pppn1ppp/3p1n2/4p3/3PP3/2N2N2/PPP2PPP/R1BQKB1R w KQkq - 0 5",
    "r1b1kb1r/1pqp1ppp/p1n1pn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 0 8",
    "r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BBPP/R2QNRK1 w - - 0 11",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
]
LINES = 4
DEPTH = 6
# Nf3xd4 wins Black's queen: every line but the first loses it.
FREE_QUEEN = "rnb1kbnr/pppp1ppp/8/4p3/3q4/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 3"


def score_order(kind, value):
    """A key that sorts the scores of info lines as the engine ranks them:
    a mate sooner above a later one, above every centipawn score."""
    value = int(value)
    if kind == "cp":
        return value
    return 100000 - value if value > 0 else -100000 - value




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
        # From 2000 a level drops no rook: the answer to ROOKS shows whose it is.
        ("level", [("UCI_LimitStrength", "true"), ("UCI_Elo", 2000)]),
        ("MultiPV 2 and a level", [("MultiPV", 2), ("UCI_LimitStrength", "true"), ("UCI_Elo", 2100)]),
    ]
    UCI_GO = ["go depth 3", "go nodes 3", "go movetime 100", "go depth 3 searchmoves e1d1 e1f2 e8d8"]
    XBOARD_OPTIONS = [
        ("MultiPV 1", ["option MultiPV=1"]),
        ("MultiPV 2", ["option MultiPV=2"]),
        ("MultiPV 4", ["option MultiPV=4"]),
        ("level", ["option Limit Strength=1", "option Elo=2000"]),
        ("MultiPV 4, a level and pondering", ["option MultiPV=4", "option Limit Strength=1", "option Elo=2000", "hard"]),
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


class Order(Session):
    """The lines of a depth, best first, with the move played first."""

    def uci_lines(self, fen, go):
        """The info lines of a search as {depth: [(score key, first move,
        nodes)]} in the order printed, and its best move."""
        self.s.send("position fen " + fen, go)
        lines = self.s.read_until(BESTMOVE, 60)
        pos = Position(fen)
        depths = {}
        for line in lines[:-1]:
            if CURRMOVE.match(line) or BOUND.match(line):
                continue
            m = INFO.match(line)
            self.assertIsNotNone(m, "not a numbered info line: %r" % line)
            depth, number, kind, score, nodes, moves = m.groups()
            moves = moves.split()
            self.assertIsNone(pos.first_illegal(moves), line)
            shown = depths.setdefault(int(depth), [])
            self.assertEqual(int(number), len(shown) + 1, line)
            shown.append((score_order(kind, score), moves[0], int(nodes)))
        return depths, lines[-1].split()[1]

    def assert_best_first(self, depths, best, fen):
        for depth, shown in depths.items():
            scores = [s for s, _, _ in shown]
            self.assertEqual(scores, sorted(scores, reverse=True), "depth %d of %s: %s" % (depth, fen, shown))
        self.assertEqual(best, depths[max(depths)][0][1], fen)

    def test_uci_lines_come_best_first_with_the_move_played_first(self):
        for threads in (1, 2):
            self.start_uci(("MultiPV", LINES), ("Threads", threads))
            for fen in MIDDLEGAMES:
                with self.subTest(threads=threads, fen=fen):
                    depths, best = self.uci_lines(fen, "go depth %d" % DEPTH)
                    self.assertEqual(sorted(depths), list(range(1, DEPTH + 1)))
                    self.assertEqual({len(shown) for shown in depths.values()}, {LINES})
                    self.assert_best_first(depths, best, fen)
            self.s.kill()

    def test_a_depth_cut_short_shows_its_completed_lines_and_plays_the_best(self):
        # A fresh engine with one thread walks the same tree under a node
        # limit: a limit one node short of the last depth's end stops it in
        # that depth's last line.
        for fen in MIDDLEGAMES[:3]:
            with self.subTest(fen=fen):
                self.start_uci(("MultiPV", LINES))
                depths, _ = self.uci_lines(fen, "go depth %d" % DEPTH)
                end = depths[DEPTH][0][2]
                self.s.kill()
                self.start_uci(("MultiPV", LINES))
                depths, best = self.uci_lines(fen, "go nodes %d" % (end - 1))
                self.s.kill()
                self.assertEqual(sorted(depths), list(range(1, DEPTH + 1)))
                self.assertEqual(len(depths[DEPTH]), LINES - 1)
                self.assert_best_first(depths, best, fen)

    def test_xboard_lines_come_best_first_with_the_move_played_first(self):
        self.start_xboard("option MultiPV=%d" % LINES, "sd %d" % DEPTH)
        for fen in MIDDLEGAMES[1:3]:
            with self.subTest(fen=fen):
                self.s.send("setboard " + fen, "go")
                lines = self.s.read_until(MOVE_LINE, 60)
                depths = {}
                for line in lines[:-1]:
                    t = parse_thinking(line)
                    self.assertIsNotNone(t, line)
                    depths.setdefault(t[0], []).append((t[1], t[4][0], t[3]))
                self.assertEqual({len(shown) for shown in depths.values()}, {LINES})
                self.assert_best_first(depths, lines[-1].split()[1], fen)


class Analysis(Session):
    def analysis_lines(self, count):
        """The analysis starting again: the lines up to its first depth,
        which must come soon, those before it being the old analysis's;
        then the new analysis's lines for a moment, grouped by depth, each
        depth complete with count lines, best first, of distinct moves."""
        lines = self.s.read_until(DEPTH_1, 3)
        self.assertNotIn(None, [parse_thinking(line) for line in lines], lines)
        lines = lines[-1:] + self.s.collect(1.0)
        depths = {}
        for line in lines:
            t = parse_thinking(line)
            self.assertIsNotNone(t, line)
            self.assertIsNone(Position().first_illegal(t[4]), line)
            depths.setdefault(t[0], []).append((t[1], t[4][0]))
        deepest = max(depths)
        if len(depths[deepest]) < count:
            del depths[deepest]  # the one being printed as the time ran out
        self.assertGreaterEqual(len(depths), 3, lines)
        self.assertEqual(sorted(depths), list(range(1, len(depths) + 1)), lines)
        for depth, shown in depths.items():
            self.assertEqual(len(shown), count, (depth, shown))
            self.assertEqual(len({m for _, m in shown}), count, shown)
            scores = [s for s, _ in shown]
            self.assertEqual(scores, sorted(scores, reverse=True), shown)

    def test_hint_names_the_best_line_while_the_others_are_searched(self):
        self.start_xboard("post", "option MultiPV=3", "setboard " + FREE_QUEEN, "analyze")
        self.s.read_until(DEPTH_1)
        hints = []
        for _ in range(20):
            self.s.send("hint")
            hints.append(self.s.read_until(HINT_LINE)[-1])
            time.sleep(0.02)
        self.assertEqual(set(hints), {"Hint: f3d4"})
        self.s.send("exit")
        self.s.ping()

    def test_multipv_during_analysis_applies_at_once(self):
        self.start_xboard("post", "analyze")
        self.analysis_lines(1)
        for count in (3, 1, 2):
            with self.subTest(multipv=count):
                self.s.send("option MultiPV=%d" % count)
                self.analysis_lines(count)
        self.s.send("exit")
        self.s.ping()


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
