"""WinBoard pondering ("hard"): after its move the engine plays the reply
it expects and thinks on it.  The expected reply is read from the engine's
own output (the second move of its last thinking line); that the guess
stands on the board during pondering shows in the thinking lines, whose
moves must be legal after the guess."""

import os
import re
import sys
import time
import unittest

from engine_session import (MODERN, BoardAssertions, EngineSession, FEATURES, PROMPT, MOVE, executable_from_argv,
                            parse_thinking)

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

MOVE_LINE = re.compile(r"^move ")
DEPTH_1 = re.compile(r"^1 -?\d+ ")


class PonderCase(BoardAssertions, unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.s = EngineSession(EXE, name="ponder")
        self.s.read_text_until(PROMPT)
        self.s.send("xboard", "protover 2", "book off")
        self.assertEqual(self.s.read_line(), "")
        self.assertEqual([self.s.read_line() for _ in FEATURES], FEATURES)
        self.assertEqual(self.s.read_line(), "Book is off")

    def tearDown(self):
        self.s.kill()

    def sync(self, timeout=10):
        return self.s.ping(timeout)

    def thinking_of(self, lines, pos):
        """Parse thinking lines and check that their lines of play are legal
        in pos; other lines fail the test."""
        parsed = []
        for stamp, line in lines:
            t = parse_thinking(line)
            self.assertIsNotNone(t, "not a thinking line: %r" % line)
            self.assertIsNone(pos.first_illegal(t[4]),
                              "line %r is not legal in %s" % (line, pos.board))
            parsed.append((stamp, t))
        return parsed

    def after_ponder_lines(self, lines, guessed):
        """The ponder search may print a line after the test's last read and
        before the engine reads the command that stops it. Such lines come
        before the next search's first (depth 1) line and must be legal after
        the guess; the lines from there on are returned."""
        start = next((i for i, (_, l) in enumerate(lines) if DEPTH_1.match(l)), 0)
        self.thinking_of(lines[:start], guessed)
        return lines[start:]

    def engine_move(self, pos, timeout=20, pondered=None):
        """Read thinking lines and a "move" line for a search on pos, after
        any lines of a ponder search on `pondered`; return (move, parsed
        thinking lines, seconds taken)."""
        lines = self.s.read_timed_until(MOVE_LINE, timeout)
        if pondered is not None:
            lines = self.after_ponder_lines(lines, pondered)
        thinking = self.thinking_of(lines[:-1], pos)
        m = re.match(r"^move (%s)$" % MOVE, lines[-1][1])
        self.assertIsNotNone(m, lines[-1][1])
        self.assertIn(m.group(1), pos.legal_moves())
        return m.group(1), thinking, lines[-1][0]

    def start_pondering(self, st=1, depth=None):
        """New game, pondering on, the engine answers 1. d4 and starts to
        ponder.  Returns (position after its move, its move, the guess, the
        position after the guess).  Reads the ponder search's first line."""
        self.s.send("new", "hard", ("sd %d" % depth) if depth else ("st %d" % st),
                    "usermove d2d4")
        pos = Position().play("d2d4")
        move, thinking, _ = self.engine_move(pos)
        self.assertTrue(thinking)
        pv = thinking[-1][1][4]
        self.assertEqual(pv[0], move)
        self.assertGreaterEqual(len(pv), 2, "no expected reply in %s" % pv)
        pos.push(move)
        guess = pv[1]
        guessed = pos.copy().push(guess)
        # the ponder search starts at once, on the position after the guess
        first = self.s.read_timed_until(re.compile(r"^\d+ "), 5)
        self.assertEqual(len(first), 1, first)
        self.assertRegex(first[0][1], DEPTH_1)
        self.thinking_of(first, guessed)
        return pos, move, guess, guessed

    def assert_pondering_again(self, pos, pv):
        """After the engine's move on pos, pv being the line of its last
        thinking line: when the line shows an expected reply, a ponder
        search starts on the position after it."""
        if len(pv) < 2:
            return      # the line shows no reply to ponder on
        guessed = pos.copy().push(pv[0]).push(pv[1])
        lines = self.s.read_timed_until(re.compile(r"^\d+ "), 5)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0][1], DEPTH_1)
        self.thinking_of(lines, guessed)


class PonderHits(PonderCase):
    def test_hit_after_a_long_ponder_answers_at_once(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        pondered = self.s.collect(1.5)
        self.thinking_of([(0, l) for l in pondered], guessed)
        self.s.send("usermove " + guess)
        reply, thinking, took = self.engine_move(guessed)
        self.assertLess(took, 0.4, "the budget was spent pondering")
        self.assertFalse([t for t in thinking if t[1][0] == 1],
                         "a fresh search started: %s" % thinking)
        pv = thinking[-1][1][4] if thinking else parse_thinking(pondered[-1])[4]
        self.assertEqual(pv[0], reply)
        self.assert_pondering_again(guessed, pv)

    def test_hit_on_a_castling_guess(self):
        # The guess is White's castling, which the opponent's move names as
        # the king's move of two files. A fixed depth makes the line the
        # same on every run; the ponder search is still running at the move.
        # (The modern search expects castling in another position, and
        # needs more depth for a ponder search that lasts.)
        fen, depth = (("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQK2R b KQkq - 0 5", 22) if MODERN else
                      ("rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4", 8))
        self.s.send("new", "hard", "sd %d" % depth, "setboard " + fen, "go")
        pos = Position(fen)
        move, thinking, _ = self.engine_move(pos, timeout=120)
        self.assertEqual(thinking[-1][1][4][:2], [move, "e1g1"])
        pos.push(move)
        guessed = pos.copy().push("e1g1")
        first = self.s.read_timed_until(re.compile(r"^\d+ "), 5)
        self.assertEqual(len(first), 1, first)
        self.assertRegex(first[0][1], DEPTH_1)
        self.s.send("usermove e1g1")
        reply, thinking, _ = self.engine_move(guessed, timeout=120)
        self.assertFalse([t for t in thinking if t[1][0] == 1],
                         "a fresh search started: %s" % thinking)

    def test_early_hit_keeps_thinking_to_the_budget(self):
        pos, move, guess, guessed = self.start_pondering(st=2)
        time.sleep(0.3)
        self.s.send("usermove " + guess)
        reply, thinking, took = self.engine_move(guessed)
        # the 2 s count from the start of pondering, not from the move
        self.assertGreater(took, 1.2)
        self.assertLess(took, 1.95)
        self.assertFalse([t for t in thinking if t[1][0] == 1],
                         "a fresh search started: %s" % thinking)

    def test_miss_searches_afresh(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.collect(0.5)
        other = sorted(m for m in pos.legal_moves() if m != guess)[0]
        self.s.send("usermove " + other)
        actual = pos.copy().push(other)
        reply, thinking, took = self.engine_move(actual, pondered=guessed)
        depths = [t[1][0] for t in thinking]
        self.assertEqual(depths[0], 1, "no fresh search: %s" % depths)
        self.assertEqual(depths, list(range(1, len(depths) + 1)))
        self.assertGreater(took, 0.9)
        self.assertLess(took, 1.6)
        self.assertEqual(thinking[-1][1][4][0], reply)
        self.assert_pondering_again(actual, thinking[-1][1][4])

    def test_hit_after_the_ponder_search_ended_by_itself(self):
        # with a depth limit the ponder search ends on its own; the guess is
        # taken back and the move searched normally
        pos, move, guess, guessed = self.start_pondering(depth=3)
        lines = self.s.collect(0.3)
        self.assertEqual([parse_thinking(l)[0] for l in lines], [2, 3])
        self.s.send("usermove " + guess)
        reply, thinking, _ = self.engine_move(guessed)
        self.assertEqual([t[1][0] for t in thinking], [1, 2, 3])

    def test_move_now_ends_the_ponder_search_without_playing(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.send("?")
        time.sleep(0.3)
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        # the guess waits on the board; playing it starts a normal search
        self.s.send("usermove " + guess)
        reply, thinking, took = self.engine_move(guessed)
        self.assertEqual(thinking[0][1][0], 1)
        self.assertGreater(took, 0.9)


class CommandsDuringPondering(PonderCase):
    def test_go_plays_for_the_side_to_move(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.collect(0.3)
        self.s.send("go")
        # the guess is taken back: the engine now plays White's move
        reply, thinking, took = self.engine_move(pos, pondered=guessed)
        self.assertEqual(thinking[0][1][0], 1)
        self.assertGreater(took, 0.9)
        self.assertEqual(thinking[-1][1][4][0], reply)
        self.assert_pondering_again(pos, thinking[-1][1][4])

    def test_hint_takes_the_guess_back_and_stops_pondering(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.collect(0.3)
        self.s.send("hint")
        lines = self.after_ponder_lines(self.s.read_timed_until(re.compile(r"^Hint: "), 5), guessed)
        self.thinking_of(lines[:-1], pos)
        m = re.match(r"^Hint: (%s)$" % MOVE, lines[-1][1])
        self.assertIsNotNone(m, lines[-1][1])
        self.assertIn(m.group(1), pos.legal_moves())
        self.assertGreater(lines[-1][0], 0.9)
        self.assertLess(lines[-1][0], 1.6)
        self.assert_board(pos)
        time.sleep(0.3)
        self.assertEqual(self.sync(), [], "pondering started again after the hint")

    def test_undo_takes_back_the_guess_and_the_engine_move(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.collect(0.3)
        self.s.send("undo")
        time.sleep(0.3)
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.assert_board(Position().play("d2d4"))

    def test_remove_takes_back_the_guess_and_two_moves(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.collect(0.3)
        self.s.send("remove")
        time.sleep(0.3)
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.assert_board(Position())

    def test_force_then_the_guess_leaves_it_on_the_board(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.send("force")
        # pondering goes on
        lines = self.s.collect(0.4)
        self.assertTrue(lines)
        self.thinking_of([(0, l) for l in lines], guessed)
        self.s.send("usermove " + guess)
        time.sleep(1.2)
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.assert_board(guessed)

    def test_new_ends_pondering_without_a_move(self):
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.collect(0.3)
        self.s.send("new")
        time.sleep(0.3)
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.assert_board(Position())
        # a new game with the engine as Black, pondering still on
        self.s.send("usermove e2e4")
        reply, _, _ = self.engine_move(Position().play("e2e4"))

    def test_result_ends_pondering_and_thinking_without_a_move(self):
        # xboard sends "result" when the game ends on its side (a resignation,
        # a flag fall): the engine stops and plays no more in that game.
        pos, move, guess, guessed = self.start_pondering(st=1)
        self.s.collect(0.3)
        self.s.send("result 1-0 {Black resigns}")
        time.sleep(0.3)
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.assert_board(pos)
        # during the engine's own search
        self.s.send("new", "easy", "st 30", "usermove e2e4")
        time.sleep(0.5)
        self.s.send("result 0-1 {White forfeits on time}")
        lines = self.sync(timeout=5)
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.assert_board(Position().play("e2e4"))

    def test_commands_that_interrupted_pondering_do_not_outlive_new(self):
        # "hint", "undo", "remove" or "go" stop the ponder search and leave a
        # note; a "new" right behind ends the game, and a wrong guess in the
        # next game must still be answered as the opponent's move.
        for command in ("hint", "undo", "remove", "go"):
            with self.subTest(command=command):
                self.tearDown()
                self.setUp()
                self.start_pondering(st=1)
                self.s.collect(0.3)
                self.s.send(command, "new")
                time.sleep(0.3)
                lines = self.sync()
                self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
                self.assert_board(Position())
                self.s.send("usermove e2e4")
                pos = Position().play("e2e4")
                reply, thinking, _ = self.engine_move(pos)
                pv = thinking[-1][1][4]
                pos.push(reply)
                if len(pv) < 2:
                    self.skipTest("the line shows no reply to ponder on: %s" % pv)
                other = [m for m in pos.legal_moves() if m != pv[1]][0]
                self.s.collect(0.3)
                self.s.send("usermove " + other)
                pondered = pos.copy().push(pv[1])
                pos.push(other)
                lines = self.after_ponder_lines(self.s.read_timed_until(MOVE_LINE, 10), pondered)
                self.thinking_of(lines[:-1], pos)
                self.assertIn(lines[-1][1][5:], pos.legal_moves())

    def test_no_pondering_after_a_mating_move(self):
        self.s.send("hard", "st 1", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go")
        move, _, _ = self.engine_move(Position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"))
        self.assertEqual(move, "a1a8")
        self.assertEqual(self.s.read_line(), "1-0 {White mates}")
        time.sleep(0.3)
        self.assertEqual(self.sync(), [])


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
