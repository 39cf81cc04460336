"""UCI searches that analyse or limit themselves: "go infinite" and "go
ponder" hold their "bestmove" until "stop" or "ponderhit", "go infinite"
never answers from the book; "go nodes", "go mate" and "searchmoves", alone
and with the other limits; whole games under a node limit."""

import os
import re
import sys
import time
import unittest

import test_uci
from engine_session import MODERN, EngineSession, PROMPT, executable_from_argv
from test_uci import BOOK_INFO_RE, BOUND_RE, CURRMOVE_RE, INFO_RE, UciCase

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

BOOK_REPLIES_TO_E4 = {"e7e5", "c7c5", "e7e6", "c7c6", "d7d5", "d7d6"}
# White's only move takes the last pawn: the game is then a draw by
# material, and depth 64 comes at once.
ONE_MOVE_TO_A_DRAW = "7k/8/8/8/8/2n5/1p6/K7 w - - 0 1"
MATE_IN_1 = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"
MATE_IN_2 = "7k/8/5K2/8/8/8/8/Q7 w - - 0 1"
PROMOTION = "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1"


def position_command(fen_or_moves):
    """"position" line and Position for a FEN, or for moves from the start."""
    if "/" in fen_or_moves:
        return "position fen " + fen_or_moves, Position(fen_or_moves)
    if fen_or_moves:
        return "position startpos moves " + fen_or_moves, Position().play(fen_or_moves)
    return "position startpos", Position()


def without_times(infos):
    """Info lines as the tree decides them: depth, score and its kind, nodes, line."""
    return [(i[1], i[2], i[3], i[4], i[5]) for i in infos]


class HeldAnswers(UciCase):
    def test_bestmove_waits_for_stop_or_ponderhit(self):
        cases = [
            # (book, position, go, what releases the answer, searched)
            (True, "e2e4", "go infinite", "stop", True),
            (False, ONE_MOVE_TO_A_DRAW, "go infinite", "stop", True),
            (False, "e2e4 e7e5", "go infinite depth 2", "stop", True),
            (False, "e2e4 e7e5", "go infinite nodes 3000", "stop", True),
            (True, "e2e4", "go ponder", "ponderhit", False),
            (True, "e2e4", "go ponder", "stop", False),
            (False, "e2e4 e7e5", "go ponder depth 3", "ponderhit", True),
            (False, "e2e4 e7e5", "go ponder depth 3", "stop", True),
        ]
        for book, where, go, release, searched in cases:
            with self.subTest(book=book, position=where, go=go, release=release):
                position, pos = position_command(where)
                self.s.send("setoption name OwnBook value %s" % ("true" if book else "false"), position, go)
                time.sleep(0.6)
                lines = self.sync()
                self.assertFalse([l for l in lines if not any(r.match(l) for r in (INFO_RE, BOOK_INFO_RE, CURRMOVE_RE,
                                                                                   BOUND_RE))], lines)
                # the book's move shows in one line of its own
                book = [BOOK_INFO_RE.match(l).group(1) for l in lines if BOOK_INFO_RE.match(l)]
                self.assertEqual(len(book), 0 if searched else len(lines), lines)
                self.assertTrue(lines, lines)
                sent = time.monotonic()
                self.s.send(release)
                _, best, _, _ = self.search(pos, first_depth=None)
                self.assertLess(time.monotonic() - sent, 0.3)
                if not searched:
                    self.assertEqual(book, [best])
                    self.assertIn(best, BOOK_REPLIES_TO_E4)

    def test_end_of_input_releases_the_answer(self):
        self.s.send("position fen " + ONE_MOVE_TO_A_DRAW, "go infinite")
        self.s.expect(re.compile(r"^info depth 64 "))
        time.sleep(0.3)
        self.assertNotIn("bestmove", self.s.peek())
        rest = self.s.close(timeout=3)
        self.assertEqual(re.findall(r"(?m)^bestmove .*$", rest), ["bestmove a1b2"])


class NodeLimits(UciCase):
    def setUp(self):
        super().setUp()
        self.s.send("setoption name OwnBook value false")

    def search_from_empty_table(self, where, go):
        position, pos = position_command(where)
        self.s.send("setoption name Clear Hash", position, go)
        return self.search(pos)

    def first_search(self, where, go):
        """The search as a fresh engine makes it: besides the table, the
        move ordering of a search depends on the searches before it."""
        self.tearDown()
        self.setUp()
        return self.search_from_empty_table(where, go)

    def test_go_nodes_stops_at_the_count_on_the_unlimited_tree(self):
        # the modern search needs more depth for as many nodes
        full, _, _, _ = self.first_search("e2e4 e7e5", "go depth %d" % (15 if MODERN else 7))
        full = without_times(full)
        self.assertGreater(full[-1][3], 60000)
        for limit in (1, 1000, 1024, 5000, 60000):
            with self.subTest(nodes=limit):
                infos, _, _, took = self.first_search("e2e4 e7e5", "go nodes %d" % limit)
                self.assertEqual(without_times(infos), [i for i in full if i[3] <= limit])
                # (a node of the modern search costs several of the classic one's)
                self.assertLess(took, 4.0 if MODERN else 1.0)

    def test_go_nodes_from_the_start(self):
        self.s.send("position startpos", "go nodes 5000")
        infos, _, _, took = self.search(Position())
        self.assertTrue(infos)
        self.assertLessEqual(infos[-1][4], 5000)
        self.assertLess(took, 0.5)

    def test_the_first_limit_reached_ends_the_search(self):
        cases = [
            # (go, depths shown (None: any), at most that many nodes shown, seconds (low, high))
            ("go depth 3 nodes 100000000", 3, None, (0, 1)),
            ("go nodes 20000 depth 30", None, 20000, (0, 1)),
            ("go movetime 1000 nodes 1000000000", None, None, (0.9, 1.5)),
            ("go wtime 60000 btime 60000 nodes 3000", None, 3000, (0, 0.5)),
            ("go nodes 3000 wtime 60000 btime 60000", None, 3000, (0, 0.5)),
            # the limits of one "go" do not outlive it
            ("go depth 4", 4, None, (0, 1)),
        ]
        for go, depths, nodes, (low, high) in cases:
            with self.subTest(go=go):
                infos, _, _, took = self.search_from_empty_table("e2e4 e7e5", go)
                if depths is not None:
                    self.assertEqual(len(infos), depths)
                if nodes is not None:
                    self.assertTrue(infos)
                    self.assertLessEqual(infos[-1][4], nodes)
                self.assertGreaterEqual(took, low)
                self.assertLess(took, high)

    def test_end_of_input_lets_a_node_limited_search_go_on_to_its_limit(self):
        limited, _, _, _ = self.first_search("e2e4 e7e5", "go nodes 200000")
        self.tearDown()
        self.setUp()
        self.s.send("setoption name Clear Hash", "position startpos moves e2e4 e7e5", "go nodes 200000")
        rest = self.s.close(timeout=10)
        lines = [l for l in rest.split("\n") if INFO_RE.match(l)]
        self.assertEqual(len(lines), len(limited), rest)
        self.assertRegex(rest, r"(?m)^bestmove %s" % limited[-1][5][0])


class MateLimits(UciCase):
    def test_go_mate_ends_at_a_mate_short_enough(self):
        cases = [
            # (book, position, go, iterations (None: any), last score, best move (None: any))
            (False, MATE_IN_1, "go mate 1", 1, ("mate", 1), "d1d8"),
            (False, MATE_IN_1, "go mate 4", 1, ("mate", 1), "d1d8"),
            (False, MATE_IN_2, "go mate 2", 2, ("mate", 2), "f6g6"),
            # a longer mate than asked for: the other limit ends the search
            (False, MATE_IN_2, "go mate 1 depth 5", 5, ("mate", 2), "f6g6"),
            (True, "", "go mate 3 movetime 1000", None, None, None),
        ]
        for book, where, go, iterations, score, move in cases:
            with self.subTest(position=where, go=go):
                position, pos = position_command(where)
                self.s.send("setoption name OwnBook value %s" % ("true" if book else "false"), position, go)
                infos, best, _, took = self.search(pos)
                self.assertTrue(infos, "the book must not answer a mate search")
                if iterations is not None:
                    # how deep a mate is first seen is the search's own
                    if not MODERN or "depth" in go:
                        self.assertEqual(len(infos), iterations)
                    self.assertLess(took, 1.0)
                else:
                    self.assertGreater(took, 0.9)
                if score is not None:
                    self.assertEqual((infos[-1][2], infos[-1][3]), score)
                    # the search ends at the first depth that shows the mate
                    shown = [k for k, i in enumerate(infos) if (i[2], i[3]) == score]
                    if "depth" not in go:
                        self.assertEqual(shown[0], len(infos) - 1)
                if move is not None:
                    self.assertEqual(best, move)


class SearchMoves(UciCase):
    def test_only_the_listed_legal_moves_are_searched(self):
        start = Position()
        cases = [
            # (position, go, the moves the search may play (None: all legal moves))
            ("", "go depth 3 searchmoves a2a3 h2h4", {"a2a3", "h2h4"}),
            ("", "go searchmoves g1h3 depth 3", {"g1h3"}),
            ("", "go depth 3 searchmoves e2e5 zz a1a1 b1d2 a2a4", {"a2a4"}),
            # none of them legal: every move
            ("", "go depth 3 searchmoves e2e5 e7e5", None),
            ("e2e4", "go depth 3 searchmoves d7d6 d7d6 g8f6", {"d7d6", "g8f6"}),
            (PROMOTION, "go depth 3 searchmoves e7e8n", {"e7e8n"}),
            (PROMOTION, "go depth 3 searchmoves e7e8b e7e8", {"e7e8b", "e7e8q"}),
            # no iteration within one node: the answer comes from the list
            ("", "go nodes 1 searchmoves h2h4", {"h2h4"}),
        ]
        # the book stays out of a restricted search
        self.s.send("setoption name OwnBook value true")
        for where, go, allowed in cases:
            with self.subTest(position=where, go=go):
                position, pos = position_command(where)
                self.s.send(position, go)
                infos, best, _, _ = self.search(pos)
                allowed = allowed or set(pos.legal_moves())
                self.assertIn(best, allowed)
                self.assertTrue(all(i[5][0] in allowed for i in infos), infos)
                if "depth 3" in go:
                    self.assertEqual(len(infos), 3)
        # the list does not outlive its "go"
        self.s.send("setoption name OwnBook value false", "position startpos", "go depth 2")
        infos, best, _, _ = self.search(start)
        self.assertEqual(len(infos), 2)


class NodeLimitedGames(unittest.TestCase):
    """Two engines play each other under a node limit per move; the same
    game is played twice and must come out move for move the same."""

    NODES = 20000
    MAX_PLIES = 60

    def engine(self, name):
        s = EngineSession(test_uci.EXE, name=name)
        s.read_text_until(PROMPT)
        s.send("uci", "setoption name OwnBook value false", "isready")
        s.read_until("readyok")
        return s

    def play(self):
        sides = [self.engine("white"), self.engine("black")]
        try:
            moves = []
            pos = Position()
            while len(moves) < self.MAX_PLIES and pos.legal_moves():
                s = sides[len(moves) % 2]
                s.send("position startpos" + (" moves " + " ".join(moves) if moves else ""),
                       "go nodes %d" % self.NODES)
                lines = s.read_until(re.compile(r"^bestmove "), timeout=10)
                nodes = [int(m.group(5)) for m in map(INFO_RE.match, lines[:-1]) if m]
                self.assertTrue(all(n <= self.NODES for n in nodes), lines)
                move = lines[-1].split()[1]
                self.assertIn(move, pos.legal_moves(), "after %s" % moves)
                moves.append(move)
                pos.push(move)
            for s in sides:
                s.quit()
            return moves
        finally:
            for s in sides:
                s.kill()

    def test_games_under_a_node_limit_are_legal_and_the_same_each_time(self):
        first = self.play()
        self.assertGreater(len(first), 20)
        self.assertEqual(self.play(), first)


if __name__ == "__main__":
    test_uci.EXE = executable_from_argv()
    unittest.main()
