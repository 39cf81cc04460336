"""WinBoard analysis ("analyze" to "exit"): the engine searches the position
on the board with no deadline and no depth limit, the book left out, shows
its thinking and never plays; moves, take-backs, "setboard" and "new" start
the analysis again on the new position; ".", "hint", "bk" and "?" answer as
the protocol describes for analysis; an analysis that has gone as deep as
it can waits in silence; positions where the game has ended are not
searched; "exit", "go", "quit" and the end of input end it."""

import os
import re
import sys
import time
import unittest

from engine_session import (BoardAssertions, EngineSession, FEATURES, FIRST_MOVES, PROMPT, MOVE, THINKING,
                            executable_from_argv, parse_thinking)

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

DEPTH_1 = re.compile(r"^1 -?\d+ ")
STATUS = re.compile(r"^stat01: (\d+) (\d+) (\d+) (\d+) (\d+)(?: (%s))?$" % MOVE)
BOOK_REPLIES_TO_E4 = {"e7e5", "c7c5", "e7e6", "c7c6", "d7d5", "d7d6"}
# White's only move takes the last pawn: the game is then a draw by
# material, every iteration is two nodes, and depth 64 comes at once.
ONE_MOVE_TO_A_DRAW = "7k/8/8/8/8/2n5/1p6/K7 w - - 0 1"
RUY = "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4"


class AnalysisCase(BoardAssertions, unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.s = EngineSession(EXE, name="analysis")
        self.s.read_text_until(PROMPT)
        self.s.send("xboard", "protover 2", "post")
        self.assertEqual(self.s.read_line(), "")
        self.assertEqual([self.s.read_line() for _ in FEATURES], FEATURES)

    def tearDown(self):
        self.s.kill()

    def sync(self, timeout=10):
        return self.s.ping(timeout)

    def assert_thinking(self, lines, pos, first_depth=None):
        """lines (text) are thinking lines of a search of pos, legal there,
        of consecutive depths (from first_depth when given)."""
        parsed = []
        for line in lines:
            t = parse_thinking(line)
            self.assertIsNotNone(t, "not a thinking line: %r" % line)
            self.assertIsNone(pos.first_illegal(t[4]), "line %r is not legal in %s" % (line, pos.board))
            parsed.append(t)
        depths = [t[0] for t in parsed]
        if depths:
            start = depths[0] if first_depth is None else first_depth
            self.assertEqual(depths, list(range(start, start + len(depths))), depths)
        return parsed

    def restart(self, command, pos, seconds=0.4):
        """Sends a command that changes the position during analysis; the
        lines before the new analysis's first one may still come from the
        old one.  Returns the new analysis's lines over the given time."""
        if command is not None:
            self.s.send(command)
        lines = self.s.read_until(DEPTH_1)
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        new = lines[-1:] + self.s.collect(seconds)
        self.assert_thinking(new, pos, first_depth=1)
        return new

    def reply(self, command, pos, end):
        """Sends a command during analysis and returns the lines of its
        reply up to and including the one that matches end (see
        EngineSession.read_until), thinking lines of pos left out."""
        self.s.send(command)
        lines = self.s.read_until(end)
        others = [l for l in lines if not parse_thinking(l)]
        self.assert_thinking([l for l in lines if parse_thinking(l)], pos)
        return others

    def status(self, pos):
        """The "." status line, checked against pos: (centiseconds, nodes,
        depth, moves left, moves, move or None)."""
        line = self.reply(".", pos, STATUS)[-1]
        cs, nodes, depth, left, total, name = STATUS.match(line).groups()
        self.assertEqual(int(total), len(pos.legal_moves()), line)
        self.assertLessEqual(int(left), int(total), line)
        if name is not None:
            self.assertIn(name, pos.legal_moves(), line)
        return int(cs), int(nodes), int(depth), int(left), int(total), name


class Analysing(AnalysisCase):
    def test_a_book_position_is_searched_without_limits_and_no_move_is_played(self):
        # the depth and time limits of play do not bind the analysis
        self.s.send("st 1", "sd 2", "analyze")
        pos = Position()
        begun = time.monotonic()
        lines = self.s.collect(1.5)
        self.assert_thinking(lines, pos, first_depth=1)
        self.assertGreater(len(lines), 4, lines)
        self.assertFalse([l for l in self.s.collect(0.5) if not parse_thinking(l)])
        cs, nodes, depth, left, total, name = self.status(pos)
        self.assertGreater(cs, 150)
        self.assertLess(cs, (time.monotonic() - begun) * 100 + 10)
        self.assertGreater(nodes, 0)
        self.assertGreaterEqual(depth, len(lines))
        self.s.send("exit")
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.s.assert_silent(0.5)
        self.assert_board(pos)
        # the limit of "sd 2" is in force again for play
        self.s.send("book off", "go")
        self.assertEqual(self.s.read_line(), "Book is off")
        lines = self.s.read_until(re.compile(r"^move "))
        self.assert_thinking(lines[:-1], pos, first_depth=1)
        self.assertEqual(len(lines), 3, lines)

    def test_moves_take_backs_setboard_and_new_start_it_again(self):
        self.s.send("analyze")
        pos = Position()
        self.restart(None, pos)
        steps = [
            ("usermove e2e4", Position().play("e2e4")),
            ("usermove e7e5", Position().play("e2e4 e7e5")),
            ("usermove g1f3", Position().play("e2e4 e7e5 g1f3")),
            ("undo", Position().play("e2e4 e7e5")),
            ("remove", Position()),
            ("setboard " + RUY, Position(RUY)),
            ("usermove b5a4", Position(RUY).play("b5a4")),
            ("new", Position()),
        ]
        for command, pos in steps:
            with self.subTest(command=command):
                self.restart(command, pos)
                self.status(pos)
        self.s.send("exit")
        self.sync()
        self.assert_board(Position())

    def test_status_hint_book_and_move_now_during_analysis(self):
        pos = Position()
        self.s.send("analyze")
        self.restart(None, pos, seconds=0.3)
        hint = self.reply("hint", pos, re.compile(r"^Hint: "))
        self.assertEqual(len(hint), 1, hint)
        self.assertIn(hint[0].split()[1], pos.legal_moves())
        # "bk" lists the book moves and leaves the book switched on
        cases = [
            (None, pos, set(FIRST_MOVES)),
            ("usermove e2e4", Position().play("e2e4"), BOOK_REPLIES_TO_E4),
            ("usermove g8h6", Position().play("e2e4 g8h6"), set()),
            ("setboard " + RUY, Position(RUY), set()),
        ]
        for command, pos, book in cases:
            with self.subTest(command=command):
                if command is not None:
                    self.restart(command, pos, seconds=0.2)
                listed = self.reply("bk", pos, "")
                self.assertEqual(listed[-1], "")
                self.assertTrue(all(l.startswith(" ") for l in listed[:-1]), listed)
                if book:
                    self.assertEqual({l.strip() for l in listed[:-1]}, book)
                    self.assertEqual(len(listed), len(book) + 1)
                else:
                    self.assertEqual(listed, [" no book moves", ""])
        # "?" plays nothing: the analysis goes on
        self.s.send("?")
        self.assertFalse([l for l in self.sync() if not parse_thinking(l)])
        before = self.status(pos)
        time.sleep(0.3)
        after = self.status(pos)
        self.assertGreater(after[0], before[0])
        self.assertGreater(after[1], before[1])
        self.s.send("exit")
        self.sync()
        # outside analysis "bk" switches the book: it was still on
        self.s.send("bk")
        self.assertEqual(self.sync(), ["tellopponent Book is off"])
        self.s.send(".")
        self.assertEqual(self.sync(), [])

    def test_an_analysis_that_has_gone_as_deep_as_it_can_waits_in_silence(self):
        pos = Position(ONE_MOVE_TO_A_DRAW)
        self.s.send("setboard " + ONE_MOVE_TO_A_DRAW, "analyze")
        lines = self.s.read_until(re.compile(r"^64 "))
        parsed = self.assert_thinking(lines, pos, first_depth=1)
        self.assertTrue(all(t[4] == ["a1b2"] for t in parsed), lines)
        self.s.assert_silent(0.5)
        line = self.reply(".", pos, STATUS)[-1]
        self.assertRegex(line, r"^stat01: \d+ %d 64 0 1$" % parsed[-1][3])
        self.assertEqual(self.reply("hint", pos, "Hint: a1b2"), ["Hint: a1b2"])
        self.assertEqual(self.sync(), [])
        # the next command that changes the position starts a new analysis
        self.restart("setboard " + RUY, Position(RUY))

    def test_positions_where_the_game_has_ended_are_not_searched(self):
        self.s.send("analyze")
        cases = [
            # (command, the reply it gets, the position left on the board)
            ("setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", [], "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"),
            ("setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", [], "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"),
            ("setboard 8/8/4k3/8/8/3NK3/8/8 w - - 0 1", [], "8/8/4k3/8/8/3NK3/8/8 w - - 0 1"),
            ("usermove a1b2", ["1/2-1/2 {Draw by insufficient material}"], "7k/8/8/8/8/2n5/1K6/8 b - - 0 1"),
            ("usermove a1a8", ["1-0 {White mates}"], "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"),
        ]
        set_up = {
            "usermove a1b2": "setboard " + ONE_MOVE_TO_A_DRAW,
            "usermove a1a8": "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
        }
        for command, reply, fen in cases:
            with self.subTest(command=command):
                if command in set_up:
                    self.s.send(set_up[command])
                    self.s.read_until(DEPTH_1)
                    time.sleep(0.2)
                self.s.send(command)
                lines = self.s.read_until(reply[0]) if reply else []
                self.assertEqual([l for l in lines if not parse_thinking(l)], reply)
                self.assertFalse([l for l in self.sync() if not parse_thinking(l)])
                self.s.assert_silent(0.3)
                self.assertEqual(self.status(Position(fen))[:4], (0, 0, 0, 0))
                self.s.send("hint")
                self.assertEqual(self.sync(), [])
        self.assert_board(Position("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"))


class Exclusions(AnalysisCase):
    def test_exclude_and_include_restart_the_analysis_on_the_moves_left(self):
        pos = Position()
        self.s.send("analyze")
        self.restart(None, pos)
        # every move out, then two back in: only they are analysed
        self.s.send("exclude all")
        lines = self.restart("include e2e4", pos)
        self.assertEqual({parse_thinking(l)[4][0] for l in lines}, {"e2e4"}, lines)
        lines = self.restart("include d2d4", pos, seconds=0.6)
        self.assertLessEqual({parse_thinking(l)[4][0] for l in lines}, {"e2e4", "d2d4"}, lines)
        # one of them out again: the other is left
        lines = self.restart("exclude d2d4", pos)
        self.assertEqual({parse_thinking(l)[4][0] for l in lines}, {"e2e4"}, lines)
        # with every move out nothing is searched
        self.s.send("exclude e2e4")
        self.sync()
        self.s.assert_silent(0.5)
        # a new position starts with every move in
        after = Position().play("e2e4")
        self.restart("usermove e2e4", after)
        self.restart("include all", after)
        self.s.send("exit")
        self.sync()
        self.assert_board(after)

    def test_castling_is_named_by_its_text(self):
        # Read by "include", written in the lines, the status line and the
        # hint as the king's move of two files; the king taking its rook is
        # no move here.
        fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"
        pos = Position(fen)
        self.s.send("setboard " + fen, "analyze")
        self.restart(None, pos)
        self.s.send("exclude all")
        lines = self.restart("include e1g1", pos)
        self.assertEqual({parse_thinking(l)[4][0] for l in lines}, {"e1g1"}, lines)
        names = {self.status(pos)[5] for _ in range(20)}
        self.assertEqual(names - {None}, {"e1g1"})
        self.assertEqual(self.reply("hint", pos, re.compile(r"^Hint: ")), ["Hint: e1g1"])
        lines = self.restart("include e1c1", pos, seconds=0.6)
        self.assertLessEqual({parse_thinking(l)[4][0] for l in lines}, {"e1g1", "e1c1"}, lines)
        self.s.send("include e1h1")
        self.assertEqual([l for l in self.sync() if not parse_thinking(l)],
                         ["Error (illegal move): include e1h1"])

    def test_multipv_gives_several_lines_per_depth(self):
        self.s.send("option MultiPV=3", "analyze")
        pos = Position()
        lines = self.s.read_until(DEPTH_1)
        lines = lines[-1:] + self.s.collect(0.5)
        parsed = [parse_thinking(l) for l in lines]
        self.assertNotIn(None, parsed, lines)
        full = len(parsed) // 3 * 3
        self.assertGreaterEqual(full, 9, lines)
        self.assertEqual([t[0] for t in parsed[:full]], [d // 3 + 1 for d in range(full)])
        for d in range(full // 3):
            self.assertEqual(len({t[4][0] for t in parsed[3 * d:3 * d + 3]}), 3, lines)
        self.s.send("exit")
        self.sync()


class Ending(AnalysisCase):
    def test_exit_keeps_force_mode_and_go_plays(self):
        self.s.send("book off", "analyze")
        self.assertEqual(self.s.read_line(), "Book is off")
        self.restart(None, Position(), seconds=0.2)
        self.s.send("exit")
        self.sync()
        self.s.assert_silent(0.4)
        # force mode stays: a move gets no answer
        self.s.send("usermove e2e4")
        self.assertEqual(self.sync(), [])
        pos = Position().play("e2e4")
        self.assert_board(pos)
        # "go" during analysis ends it and plays the side to move
        self.s.send("st 1", "analyze")
        self.restart(None, pos, seconds=0.3)
        self.s.send("go")
        lines = self.s.read_until(re.compile(r"^move "))
        self.assertEqual([l for l in lines if not parse_thinking(l)], lines[-1:])
        move = lines[-1].split()[1]
        self.assertIn(move, pos.legal_moves())
        pos.push(move)
        self.s.assert_silent(0.4)
        self.assert_board(pos)

    def test_quit_during_analysis_exits_at_once(self):
        self.s.send("analyze")
        self.s.read_until(re.compile(r"^5 "))
        begun = time.monotonic()
        rest = self.s.quit()
        self.assertLess(time.monotonic() - begun, 1.0)
        self.assertNotRegex(rest, r"(?m)^move ")

    def test_end_of_input_ends_the_analysis_and_the_engine(self):
        self.s.send("analyze")
        self.s.read_until(re.compile(r"^5 "))
        begun = time.monotonic()
        rest = self.s.close(timeout=3)
        self.assertLess(time.monotonic() - begun, 1.0)
        self.assertFalse([l for l in rest.split("\n") if l and not parse_thinking(l)], rest)

    def test_analyze_during_pondering_takes_the_guess_back(self):
        self.s.send("book off", "hard", "st 1", "usermove d2d4")
        self.assertEqual(self.s.read_line(), "Book is off")
        lines = self.s.read_until(re.compile(r"^move "))
        pos = Position().play(["d2d4", lines[-1].split()[1]])
        pv = parse_thinking(lines[-2])[4]
        if len(pv) < 2:
            self.skipTest("the line shows no reply to ponder on: %s" % pv)
        self.s.read_until(DEPTH_1)        # the ponder search on the guess
        time.sleep(0.3)
        self.s.send("force", "analyze")
        self.restart(None, pos)
        self.status(pos)
        self.s.send("exit")
        self.assertFalse([l for l in self.sync() if not parse_thinking(l)])
        self.assert_board(pos)


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
