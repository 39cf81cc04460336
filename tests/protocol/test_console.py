"""Console mode: the prompt, the fallback for unknown words, the help text,
the board display, the table and book commands, playing at the console,
bench, bare moves, the end of input, and the switch to the other
protocols."""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import unittest

from engine_session import (ACCEPTED_FENS, CASTLING_BY_FILE, CASTLING_DROPPED, EngineSession, FIRST_MOVES,
                            PROMPT, EVAL_END, MOVE, REFUSED_FENS, SETH_USAGE, diagram, diagram_as,
                            executable_from_argv, parse_thinking)

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

HELP_LINES = [
    "xboard...........Switch to XBoard mode",
    "uci..............Switch to UCI mode",
    "new..............Start a new game",
    "book <on|off>....Use opening book or not",
    "post.............Show computer's thinking",
    "nopost...........Don't show computer's thinking",
    "sd <x>...........Set search depth to x",
    "st <x>...........Set search time to x seconds",
    "force............Set the engine to play neither color",
    "setboard <fen>...Set the board to the given FEN position",
    "chess960 <n>.....Start a Chess960 game from start position n (0-959)",
    "variant <v>......Play normal chess or fischerandom (Chess960) until new",
    "go...............Quelmar starts thinking and play a move",
    "usermove <move>..Move a piece. Notation is : e2e4, promote is c7c8q or c7c8n...",
    "?................Stop thinking and play a move",
    "hint.............Suggest a move",
    "undo.............Undo the last move",
    "remove...........Undo the last 2 moves",
    "p................Print current board",
    "bench............Tests nodes per second",
    "perft............Tests the move generator",
    "help.............Show this help",
    "quit.............Exit the program",
    "seth <x>.........Set hash table size to x Mb (the table takes 0.44 x Mb)",
    "cores <x>........Search with x threads",
    "clearh...........Clear the hash table",
    "elo <n|off>......Play at the level of Elo n (800 to 2100), or at full strength",
    "msclock <on|off>.Plan each move's time from the clock to the millisecond",
    "modern <on|off>..Play with the modern search and tuned evaluation",
    "option <n>=<v>...Set an option: BookFile, Book Best Move, MultiPV,",
    "                 Limit Strength, Elo, Millisecond Clock, Move Overhead,",
    "                 Modern Search, GaviotaTbPath, GaviotaTbCache",
]

SETH_REPLY = "\n".join(SETH_USAGE) + "\n"
BENCH_FEN = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1"


def unknown(line):
    return "Error (unknown command): %s\n" % line


def start_diagram():
    # the start position is symmetric: its evaluation is exactly zero
    return diagram(Position(), "0.00")


class ConsoleCase(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.s = EngineSession(EXE, name="console")
        self.s.read_text_until(PROMPT)

    def tearDown(self):
        self.s.kill()

    def run_cmd(self, line, timeout=10):
        return self.s.command(line, timeout)

    def assert_board(self, text, pos, msg=None):
        self.assertEqual(text, diagram_as(pos, text), msg)

    def read_search(self, timeout=15):
        """After a command that thinks: read the thinking lines and the
        "move" line; return (list of (seconds, parsed line), move)."""
        lines = self.s.read_timed_until(re.compile(r"^move "), timeout)
        thinking = []
        for stamp, line in lines[:-1]:
            parsed = parse_thinking(line)
            self.assertIsNotNone(parsed, "not a thinking line: %r" % line)
            thinking.append((stamp, parsed))
        m = re.match(r"^move (%s)$" % MOVE, lines[-1][1])
        self.assertIsNotNone(m, "bad move line %r" % lines[-1][1])
        return thinking, m.group(1)


class PromptAndDispatch(ConsoleCase):
    def test_empty_and_blank_lines_only_reprint_the_prompt(self):
        for line in ["", "   ", "\t", " \t  "]:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), "")
        # and they did not disturb the position or any setting
        self.assertEqual(self.run_cmd("p"), start_diagram())

    def test_unknown_words_echo_the_whole_line(self):
        cases = [
            "P",                      # commands are case-sensitive
            "HELP",
            "Go now",
            "foo bar  baz",
            "usermovee2e4",           # the whole first word must match
            "e2-e4",                  # not a move in the engine's notation
            # words of the other tables are unknown at the console
            "protover 2",
            "ping 5",
            "time 3000",
            "level 40 5 0",
            "hard",
            "isready",
            "position startpos",
            "setoption name Hash value 8",
            "ucinewgame",
            "bk",
        ]
        for line in cases:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), unknown(line))
        self.assertEqual(self.run_cmd("p"), start_diagram())

    def test_two_commands_in_one_write_both_run(self):
        self.s.send("P", "clearh")
        self.assertEqual(self.s.read_text_until(PROMPT), unknown("P") + PROMPT)
        self.assertEqual(self.s.read_text_until(PROMPT), "Hash table cleared\n" + PROMPT)
        self.s.send_raw("book off\nhelp\np\n")
        self.assertEqual(self.s.read_text_until(PROMPT), "Book is off\n" + PROMPT)
        self.assertEqual(self.s.read_text_until(PROMPT),
                         "".join(l + "\n" for l in HELP_LINES) + PROMPT)
        self.assertEqual(self.s.read_text_until(PROMPT), start_diagram() + PROMPT)

    def test_help_text(self):
        self.assertEqual(self.run_cmd("help"), "".join(l + "\n" for l in HELP_LINES))
        # arguments behind the word are ignored
        self.assertEqual(self.run_cmd("help me"), "".join(l + "\n" for l in HELP_LINES))

    def test_quit_ends_with_status_zero(self):
        self.run_cmd("p")
        self.s.quit()


class BoardDisplay(ConsoleCase):
    def test_start_position_byte_for_byte(self):
        expected = ("\n8  r  n  b  q  k  b  n  r \n" + " " * 26 + "\n"
                    "7  p  p  p  p  p  p  p  p \n" + " " * 26 + "\n"
                    + "".join("%d %s\n%s\n" % (r, " " * 24, " " * 26) for r in (6, 5, 4, 3))
                    + "2  P  P  P  P  P  P  P  P \t  WHITE to move KQkq\n" + " " * 26 + "\n"
                    "1  R  N  B  Q  K  B  N  R \n" + " " * 26 + "\n"
                    "   a  b  c  d  e  f  g  h\n\nEval : 0.00\n\n")
        self.assertEqual(self.run_cmd("p"), expected)
        # the argument is ignored
        self.assertEqual(self.run_cmd("p extra words"), expected)

    def test_black_to_move_without_castling_rights(self):
        fen = "r3k2r/pp3ppp/2n1b3/3q4/3P4/2N2N2/PP3PPP/R2Q1RK1 b - - 3 12"
        self.assertEqual(self.run_cmd("setboard " + fen), "")
        text = self.run_cmd("p")
        rank7 = "7  p  p           p  p  p \t  BLACK to move \n"
        rank2 = "2  P  P           P  P  P \n"
        self.assertIn(rank7, text)
        self.assertIn(rank2, text)
        self.assert_board(text, Position(fen))

    def test_castling_letters_and_side_to_move(self):
        cases = [
            "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
            "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1",
            "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1",
            "r3k2r/8/8/8/8/8/8/R3K2R b qkQK - 0 1",   # printed in the order KQkq
            "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1",
            "4k3/1P6/8/3Pp3/8/8/6p1/4K3 w - e6 0 1",
        ]
        for fen in cases:
            with self.subTest(fen=fen):
                self.assertEqual(self.run_cmd("setboard " + fen), "")
                text = self.run_cmd("p")
                self.assert_board(text, Position(fen))

    def test_evaluation_is_shown_for_the_side_to_move(self):
        # the same position with the other side to move shows the negated
        # value, and the colour-mirrored position shows the same value
        def shown(fen):
            self.run_cmd("setboard " + fen)
            return float(EVAL_END.search(self.run_cmd("p")).group(1))

        def mirrored(fen):
            placement, side, castling = fen.split()[:3]
            rows = [row.swapcase() for row in reversed(placement.split("/"))]
            return "%s %s %s - 0 1" % ("/".join(rows), "b" if side == "w" else "w",
                                       castling.swapcase() if castling != "-" else "-")

        cases = [
            "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1",
            "r3k2r/pp3ppp/2n1b3/3q4/3P4/2N2N2/PP3PPP/R2Q1RK1 w kq - 0 1",
            "6k1/5ppp/8/3P4/8/8/1r3PPP/3R2K1 w - - 0 1",
            "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
        ]
        for fen in cases:
            with self.subTest(fen=fen):
                value = shown(fen)
                other_side = fen.replace(" w ", " b ")
                self.assertEqual(shown(other_side), -value)
                self.assertEqual(shown(mirrored(fen)), value)
                self.assertEqual(shown(mirrored(other_side)), -value)

    def test_new_prints_the_start_position(self):
        self.run_cmd("setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1")
        self.assertEqual(self.run_cmd("new"), start_diagram())


class SetUps(ConsoleCase):
    def test_a_refused_set_up_says_why_and_keeps_the_game(self):
        self.run_cmd("force")
        self.run_cmd("e2e4")
        self.run_cmd("c7c5")
        pos = Position().play("e2e4 c7c5")
        for fen, why in REFUSED_FENS:
            with self.subTest(fen=fen):
                self.assertEqual(self.run_cmd("setboard " + fen), "Illegal position: %s\n" % why)
                self.assert_board(self.run_cmd("p"), pos)
        # force mode and the moves played are kept as well
        self.assertEqual(self.run_cmd("g1f3"), "")
        self.assert_board(self.run_cmd("p"), pos.copy().push("g1f3"))
        self.assert_board(self.run_cmd("remove"), Position().play("e2e4"))

    def test_set_ups_as_interfaces_and_files_write_them(self):
        for sent, read in ACCEPTED_FENS:
            with self.subTest(fen=sent):
                self.assertEqual(self.run_cmd("setboard " + sent), "")
                self.assert_board(self.run_cmd("p"), Position(read))


    def test_castling_rights_by_file(self):
        # standard chess, as at the start and after "variant normal"
        for variant in ("", "variant normal"):
            if variant:
                self.run_cmd(variant)
            for sent, read, dropped in CASTLING_BY_FILE:
                with self.subTest(variant=variant, fen=sent):
                    self.assertEqual(self.run_cmd("setboard " + sent),
                                     CASTLING_DROPPED + dropped + "\n" if dropped else "")
                    self.assert_board(self.run_cmd("p"), Position(read))
        # Chess960 reads the letters by its own rules and says nothing
        self.run_cmd("variant fischerandom")
        self.assertEqual(self.run_cmd("setboard 1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1"), "")


class TableAndBookCommands(ConsoleCase):
    def test_seth(self):
        for line in ["seth 0", "seth 1025", "seth", "seth -4", "seth many"]:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), SETH_REPLY)
        for line in ["seth 1", "seth 32", "seth 16"]:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), "")

    def test_level_and_clock_commands(self):
        cases = [
            ("elo 800", "Playing at Elo 800\n"),
            ("elo 2100", "Playing at Elo 2100\n"),
            ("elo off", "Playing at full strength\n"),
            ("elo 799", "usage : elo <800 to 2100|off>\n"),
            ("elo 2101", "usage : elo <800 to 2100|off>\n"),
            ("elo", "usage : elo <800 to 2100|off>\n"),
            ("msclock on", "Millisecond clock is on\n"),
            ("msclock off", "Millisecond clock is off\n"),
            ("msclock", "usage : msclock <on|off>\n"),
            ("msclock maybe", "usage : msclock <on|off>\n"),
            ("option MultiPV=2", ""),
            ("option Elo=1000", ""),
            ("option Speed=2", "Error (unknown option): option Speed=2\n"),
            # xboard's names, whole, in any case
            ("option Elo Rating=1000", "Error (unknown option): option Elo Rating=1000\n"),
            ("option UCI_Elo=1000", "Error (unknown option): option UCI_Elo=1000\n"),
            ("option elo=799", "Elo 799 is out of range, set to 800\n"),
            ("option move   overhead=-1", "Move Overhead -1 is out of range, set to 0\n"),
        ]
        for line, reply in cases:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), reply)

    def test_option_values_out_of_range_take_the_nearest_and_say_so(self):
        cases = [
            ("cores 2", ""),
            ("cores 64", ""),
            ("cores 0", "cores 0 is out of range, set to 1\n"),
            ("cores 99", "cores 99 is out of range, set to 64\n"),
            ("cores -3", "cores -3 is out of range, set to 1\n"),
            ("cores 99999999999999999999", "cores 99999999999999999999 is out of range, set to 64\n"),
            ("cores", "Error (number missing): cores\n"),
            ("cores 1", ""),
            ("option MultiPV=64", ""),
            ("option MultiPV=99", "MultiPV 99 is out of range, set to 64\n"),
            ("option MultiPV=0", "MultiPV 0 is out of range, set to 1\n"),
            ("option MultiPV= 65", "MultiPV 65 is out of range, set to 64\n"),
            ("option MultiPV=1", ""),
            ("option Elo=799", "Elo 799 is out of range, set to 800\n"),
            ("option Elo=2101", "Elo 2101 is out of range, set to 2100\n"),
            ("option Move Overhead=-1", "Move Overhead -1 is out of range, set to 0\n"),
            ("option Move Overhead=5001", "Move Overhead 5001 is out of range, set to 5000\n"),
            ("option Move Overhead=50", ""),
            # a check takes any number
            ("option Limit Strength=7", ""),
            ("option Limit Strength=0", ""),
        ]
        for line, reply in cases:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), reply)

    def test_clearh(self):
        self.assertEqual(self.run_cmd("clearh"), "Hash table cleared\n")

    def test_book_messages(self):
        cases = [("book on", "Book is on\n"), ("book off", "Book is off\n"),
                 ("book ON", "Book is off\n"), ("book on", "Book is on\n"),
                 ("book onx", "Book is off\n"), ("book on", "Book is on\n"),
                 ("book", "Book is off\n")]
        for line, reply in cases:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), reply)

    def test_book_switch_decides_whether_the_engine_thinks(self):
        # the book answers the first move at once, without thinking lines
        self.s.send("go")
        thinking, move = self.read_search()
        self.assertEqual(thinking, [])
        self.assertIn(move, FIRST_MOVES)
        self.s.read_text_until(PROMPT)
        self.run_cmd("new")
        self.assertEqual(self.run_cmd("book off"), "Book is off\n")
        self.run_cmd("sd 2")
        self.s.send("go")
        thinking, move = self.read_search()
        self.assertEqual([t[1][0] for t in thinking], [1, 2])


class PlayingAtTheConsole(ConsoleCase):
    def test_go_writes_the_move_then_the_board(self):
        self.run_cmd("book off")
        self.run_cmd("sd 3")
        self.s.send("go")
        thinking, move = self.read_search()
        pos = Position()
        self.assertIn(move, pos.legal_moves())
        self.assertEqual([t[1][0] for t in thinking], [1, 2, 3])
        self.assertEqual(thinking[-1][1][4][0], move)
        for _, (_, _, _, _, pv) in thinking:
            self.assertIsNone(pos.first_illegal(pv), "illegal line %s" % pv)
        text = self.s.read_text_until(PROMPT)[:-len(PROMPT)]
        pos.push(move)
        self.assert_board(text, pos)

    def test_usermove_undo_and_remove_print_the_board(self):
        self.run_cmd("book off")
        self.run_cmd("sd 2")
        # nothing to take back yet: silence
        self.assertEqual(self.run_cmd("undo"), "")
        self.assertEqual(self.run_cmd("remove"), "")
        self.s.send("usermove e2e4")
        _, reply = self.read_search()
        pos = Position().play("e2e4")
        self.assertIn(reply, pos.legal_moves())
        text = self.s.read_text_until(PROMPT)[:-len(PROMPT)]
        pos.push(reply)
        self.assert_board(text, pos)
        self.assert_board(self.run_cmd("undo"), Position().play("e2e4"))
        # one half-move left: remove does nothing
        self.assertEqual(self.run_cmd("remove"), "")
        self.run_cmd("force")
        self.assertEqual(self.run_cmd("usermove e7e5"), "")
        self.assertEqual(self.run_cmd("usermove g1f3"), "")
        self.assert_board(self.run_cmd("remove"), Position().play("e2e4"))
        self.assert_board(self.run_cmd("undo"), Position())

    def test_thinking_time_is_in_milliseconds(self):
        self.run_cmd("book off")
        self.run_cmd("st 2")
        begun = time.monotonic()
        self.s.send("go")
        thinking, move = self.read_search()
        self.assertTrue([t for t in thinking if t[0] > 0.3],
                        "no thinking line after 0.3 s: %s" % thinking)
        for stamp, (depth, score, ms, nodes, pv) in thinking:
            self.assertLessEqual(abs(stamp * 1000 - ms), 200,
                                 "line at %.3fs says %d" % (stamp, ms))
        took = time.monotonic() - begun
        self.assertGreater(took, 1.8)
        self.assertLess(took, 2.6)
        self.assertIn(move, Position().legal_moves())

    def test_bench_report_and_what_it_leaves(self):
        self.run_cmd("usermove e2e4")     # a game in progress, discarded by bench
        started = time.monotonic()
        text = self.run_cmd("bench", timeout=60)
        # the speed is timed over about a second of searching, never over
        # the few dozen milliseconds of one search
        self.assertGreaterEqual(time.monotonic() - started, 1.0)
        lines = text.split("\n")
        self.assertEqual(lines[-1], "")
        lines = lines[:-1]
        self.assertEqual(len(lines), 9, text)
        self.assertEqual(lines[0], "setboard " + BENCH_FEN)
        times = []
        for line in lines[1:4]:
            m = re.match(r"^Searching to depth 5\.\.\. Time: (\d+) ms$", line)
            self.assertIsNotNone(m, line)
            times.append(int(m.group(1)))
        self.assertEqual(lines[4], "Best time: %d ms" % min(times))
        m = re.match(r"^Nodes: (\d+)$", lines[5])
        self.assertIsNotNone(m, lines[5])
        nodes = int(m.group(1))
        self.assertGreater(nodes, 1000)
        if min(times) == 0:
            self.assertEqual(lines[6], "(invalid)")
        else:
            m = re.match(r"^Nodes per second: (\d+\.\d\d) kn/s$", lines[6])
            self.assertIsNotNone(m, lines[6])
            self.assertAlmostEqual(float(m.group(1)), nodes / min(times), delta=0.01)
        # the last two lines in the forms testing frameworks read, the speed
        # timed over repeated searches of about a second in all: near the
        # speed of the runs shown
        self.assertEqual(lines[7], "%d nodes" % nodes)
        m = re.match(r"^(\d+) nps$", lines[8])
        self.assertIsNotNone(m, lines[8])
        self.assertGreater(int(m.group(1)), 0)
        # the board is back at the start, and later searches stop at depth 5
        self.assertEqual(self.run_cmd("p"), start_diagram())
        self.run_cmd("book off")
        self.s.send("go")
        thinking, move = self.read_search()
        self.assertEqual([t[1][0] for t in thinking], [1, 2, 3, 4, 5])


class BareMoves(ConsoleCase):
    """A word with the shape of a move is played as "usermove" with it."""

    def test_a_legal_move_is_answered(self):
        self.run_cmd("book off")
        self.run_cmd("sd 2")
        self.s.send("e2e4")
        _, reply = self.read_search()
        pos = Position().play("e2e4")
        self.assertIn(reply, pos.legal_moves())
        self.assert_board(self.s.read_text_until(PROMPT)[:-len(PROMPT)], pos.push(reply))

    def test_replies_as_usermove_gives_them(self):
        promotion = "1n2k3/P7/8/8/8/8/7P/4K3 w - - 0 1"
        cases = [
            # (position, bare move, reply, position after it)
            (None, "e2e5", "Illegal move: e2e5\n", Position()),
            (None, "e7e5", "Illegal move: e7e5\n", Position()),     # the other side's move
            (None, "a1a1", "Illegal move: a1a1\n", Position()),
            (None, "e2e4 e7e5", "", Position().play("e2e4")),         # words behind it are ignored
            (None, "  d2d4", "", Position().play("d2d4")),
            (promotion, "a7a8", "", Position(promotion).play("a7a8q")),
            (promotion, "a7a8n", "", Position(promotion).play("a7a8n")),
            (promotion, "a7b8r", "", Position(promotion).play("a7b8r")),
            (promotion, "a7b8b", "", Position(promotion).play("a7b8b")),
            (promotion, "a7a6", "Illegal move: a7a6\n", Position(promotion)),
        ]
        # force mode: the engine records the move without answering it
        self.run_cmd("force")
        for fen, line, reply, after in cases:
            with self.subTest(fen=fen, line=line):
                if fen is None:
                    self.run_cmd("new")
                    self.run_cmd("force")
                else:
                    self.run_cmd("setboard " + fen)
                self.assertEqual(self.run_cmd(line), reply)
                self.assert_board(self.run_cmd("p"), after)

    def test_words_not_shaped_as_moves_stay_unknown(self):
        for line in ["e2e4x", "e7e8k", "e7e8Q", "E2E4", "e2-e4", "e2e", "e2e4e5", "i2i4",
                     "e0e4", "e7e8=Q", "Ne", "Kx", "Pe4", "nf3", "O-O-O-O", "e4e"]:
            with self.subTest(line=line):
                self.assertEqual(self.run_cmd(line), "Error (unknown command): %s\n" % line)
        self.assertEqual(self.run_cmd("p"), start_diagram())

    def test_a_move_typed_during_a_search_waits_for_its_move(self):
        # The engine plays White; Black's h7h6 is legal after any first move.
        self.run_cmd("book off")
        self.run_cmd("st 1")
        self.s.send("go")
        self.s.expect(re.compile(r"^1 "))
        self.s.send("h7h6")
        _, first = self.read_search()
        self.s.read_text_until(PROMPT)    # the board after the engine's move
        _, second = self.read_search()
        pos = Position().play([first, "h7h6"])
        self.assertIn(second, pos.legal_moves())
        self.assert_board(self.s.read_text_until(PROMPT)[:-len(PROMPT)], pos.push(second))

    def test_other_modes_take_no_bare_move(self):
        # xboard always writes "usermove", UCI moves come with "position".
        for mode, sync, synced in [("xboard", "ping 1", "pong 1"), ("uci", "isready", "readyok")]:
            with self.subTest(mode=mode):
                s = EngineSession(EXE, name=mode)
                try:
                    s.read_text_until(PROMPT)
                    s.send(mode)
                    if mode == "uci":
                        s.expect("uciok")
                    s.send("e2e4", "e7e8q", "Nf3", sync)
                    self.assertEqual(s.read_until(synced)[-4:],
                                     [unknown("e2e4")[:-1], unknown("e7e8q")[:-1], unknown("Nf3")[:-1], synced])
                    self.assertEqual(s.board(), start_diagram())
                    s.close()
                finally:
                    s.kill()


class AlgebraicMoves(ConsoleCase):
    """Moves as people write them are played as the coordinate move."""

    def test_moves_in_algebraic_notation_and_their_replies(self):
        promotion = "1n2k3/P7/8/8/8/8/7P/4K3 w - - 0 1"
        castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"
        rooks = "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1"
        knights = "d2d4 d7d5 g1f3 g8f6"
        cases = [
            # (position, moves before, typed, reply, the move played or None)
            (None, "", "e4", "", "e2e4"),
            (None, "", "Nf3", "", "g1f3"),
            (None, "", "Nf3!?", "", "g1f3"),
            (None, "e2e4 d7d5", "exd5", "", "e4d5"),
            (None, "e2e4 d7d5", "ed5", "", "e4d5"),
            (None, "e2e4 d7d6", "Bb5+", "", "f1b5"),
            (None, knights, "Nd2", "Illegal move (ambiguous): Nd2\n", None),
            (None, knights, "Nbd2", "", "b1d2"),
            (None, knights, "Nfd2", "", "f3d2"),
            (None, knights, "Nf3d2", "", "f3d2"),
            (None, "", "Nf6", "Illegal move: Nf6\n", None),
            (None, "", "O-O", "Illegal move: O-O\n", None),
            (None, "", "exd5", "Illegal move: exd5\n", None),
            (None, "", "Ke2", "Illegal move: Ke2\n", None),
            (castling, "", "O-O", "", "e1g1"),
            (castling, "", "0-0-0", "", "e1c1"),
            (castling, "", "O-O+", "", "e1g1"),
            (castling, "", "Kg1", "Illegal move: Kg1\n", None),
            (castling, "", "Rxa8+", "", "a1a8"),
            (castling, "", "Ra8", "", "a1a8"),
            (rooks, "", "Ra3", "Illegal move (ambiguous): Ra3\n", None),
            (rooks, "", "R1a3", "", "a1a3"),
            (rooks, "", "R5a3", "", "a5a3"),
            (promotion, "", "a8=Q", "", "a7a8q"),
            (promotion, "", "a8Q", "", "a7a8q"),
            (promotion, "", "a8", "", "a7a8q"),
            (promotion, "", "axb8=N+", "", "a7b8n"),
            (promotion, "", "axb8=r", "", "a7b8r"),
            (promotion, "", "a8=K", "Error (unknown command): a8=K\n", None),
            (promotion, "", "h3=Q", "Illegal move: h3=Q\n", None),
        ]
        self.run_cmd("force")
        for fen, before, line, reply, played in cases:
            with self.subTest(fen=fen, before=before, line=line):
                self.run_cmd("setboard " + fen if fen else "new")
                self.run_cmd("force")
                for m in before.split():
                    self.run_cmd(m)
                pos = Position(fen) if fen else Position()
                pos.play(before)
                self.assertEqual(self.run_cmd(line), reply)
                self.assert_board(self.run_cmd("p"), pos.play([played] if played else []))

    def test_the_engine_answers_an_algebraic_move(self):
        self.run_cmd("book off")
        self.run_cmd("sd 2")
        self.s.send("Nf3")
        _, reply = self.read_search()
        pos = Position().play("g1f3")
        self.assertIn(reply, pos.legal_moves())
        self.assert_board(self.s.read_text_until(PROMPT)[:-len(PROMPT)], pos.push(reply))

    def test_an_algebraic_move_typed_during_a_search_waits_for_its_move(self):
        self.run_cmd("book off")
        self.run_cmd("st 1")
        self.s.send("go")
        self.s.expect(re.compile(r"^1 "))
        self.s.send("h6")
        _, first = self.read_search()
        self.s.read_text_until(PROMPT)
        _, second = self.read_search()
        pos = Position().play([first, "h7h6"])
        self.assertIn(second, pos.legal_moves())
        self.assert_board(self.s.read_text_until(PROMPT)[:-len(PROMPT)], pos.push(second))


class EndOfInput(unittest.TestCase):
    def run_on(self, use_terminal):
        """Start the engine at a terminal (a pseudo-terminal for its input
        and output) or on pipes, end its input at the first prompt, and
        return (exit status, everything it wrote)."""
        with tempfile.TemporaryDirectory() as d:
            if not use_terminal:
                run = subprocess.run([EXE], cwd=d, input=b"", capture_output=True, timeout=30)
                return run.returncode, run.stdout.decode("latin-1")
            master, slave = pty.openpty()
            proc = subprocess.Popen([EXE], cwd=d, stdin=slave, stdout=slave, stderr=slave)
            os.close(slave)
            out = b""
            try:
                while True:
                    ready, _, _ = select.select([master], [], [], 10)
                    if not ready:
                        raise AssertionError("no output for 10 s: %r" % out)
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:   # the engine has closed the terminal
                        break
                    if not chunk:
                        break
                    out += chunk
                    if out.endswith(PROMPT.encode()):
                        os.write(master, b"\x04")   # the end-of-file key
                return proc.wait(10), out.decode("latin-1")
            finally:
                os.close(master)
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()

    def test_at_a_terminal_the_prompt_line_is_ended(self):
        # else the shell's next prompt would follow "Quelmar> " on its line
        status, out = self.run_on(use_terminal=True)
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith("\n" + PROMPT + "\r\n"), repr(out[-60:]))

    def test_on_a_pipe_the_output_ends_with_the_prompt(self):
        status, out = self.run_on(use_terminal=False)
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith("\n\n" + PROMPT), repr(out[-60:]))


class SwitchingMode(ConsoleCase):
    def test_after_xboard_uci_and_help_are_unknown(self):
        self.s.send("xboard")
        self.s.send("uci")
        self.s.send("help")
        self.s.send("ping 1")
        self.assertEqual(self.s.read_text_until("pong 1\n"),
                         "\n" + unknown("uci") + unknown("help") + "pong 1\n")
        self.s.close()

    def test_after_uci_xboard_and_help_are_unknown(self):
        self.s.send("uci")
        self.s.expect("uciok")
        self.s.send("xboard")
        self.s.send("help")
        self.s.send("isready")
        self.assertEqual(self.s.read_text_until("readyok\n"),
                         unknown("xboard") + unknown("help") + "readyok\n")
        self.s.close()


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
