"""Hostile input: every case is fed to a fresh engine in its mode, and the
engine must go on answering a following command correctly, without
crashing or hanging. Where a case has a defined answer, it is checked too."""

import re
import time
import unittest

from engine_session import EngineSession, PROMPT, SETH_USAGE, executable_from_argv

EXE = None

MODES = {
    # mode: (set-up lines, probe line, the probe's answer)
    "console": ([], "perft 1", re.compile(r"depth 1 - total moves=\d+ ")),
    "xboard": (["xboard", "protover 2"], "ping 77", re.compile(r"^pong 77$")),
    "uci": (["uci"], "isready", re.compile(r"^readyok$")),
}

LONG_LINE = "x" * 10000
ILLEGAL = re.compile(r"Illegal move: ")
UNKNOWN = re.compile(r"Error \(unknown command\): ")
SETH_USAGE_LINE = re.compile(re.escape(SETH_USAGE[0]) + "$")

# (name, modes, raw bytes sent, pattern one of the lines before the probe's
# answer must match, or None)
CASES = [
    ("empty lines", "console xboard uci", b"\n\n\n", None),
    ("blank and tab lines", "console xboard uci", b"   \n\t\t\n \t \n", None),
    ("10000-character line", "console xboard uci", LONG_LINE.encode() + b"\n", UNKNOWN),
    ("10000-character first word of a known command", "console xboard",
     b"sd" + b"9" * 10000 + b"\n", None),
    ("NUL inside a line", "console xboard uci", b"p\x00junk\n", None),
    ("control bytes", "console xboard uci", b"\x01\x02\x7f\x1b[2J\n\x07\n", UNKNOWN),
    ("high bytes", "console xboard uci", b"\xff\xfe\xfd\n", UNKNOWN),
    ("carriage return before the line feed", "xboard", b"ping 5\r\n", re.compile(r"pong 5$")),
    ("carriage return after a UCI word", "uci", b"isready\r\n", re.compile(r"^readyok$")),
    ("setboard without fields", "console xboard", b"setboard\ngo\n", None),
    ("setboard with too few fields", "console xboard", b"setboard 8/8\ngo\n", None),
    ("setboard with too many fields", "console xboard",
     b"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1 a b c d e f g h\nsd 2\ngo\n", re.compile(r"move ")),
    ("setboard with a very long field", "console xboard",
     b"setboard " + b"8/" * 600 + b" w " + b"K" * 500 + b" " + b"e" * 300 + b" " + b"9" * 400 + b"\nsd 2\ngo\n",
     None),
    ("setboard without kings", "console xboard",
     b"setboard 8/pppp4/8/8/8/8/PPPP4/8 w - - 0 1\nsd 3\ngo\n", None),
    ("setboard with pawns on the back ranks", "console xboard",
     b"setboard P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1\nperft 3\nsd 3\ngo\n", None),
    ("setboard with more than 64 squares", "console xboard",
     b"setboard " + b"/".join([b"pppppppp"] * 12) + b" w KQkq - 0 1\nperft 2\n", None),
    ("setboard where the king can be taken", "console xboard",
     b"setboard 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1\nsd 3\ngo\nperft 3\n", None),
    ("setboard with two kings a side", "console xboard",
     b"setboard k6k/8/8/8/8/8/8/K6K w - - 0 1\nsd 3\ngo\n", None),
    ("setboard with a nonsense en-passant field", "console xboard",
     b"setboard 4k3/8/8/8/8/8/8/4K3 w - zz9 0 1\nperft 2\n", None),
    ("short usermove texts", "console xboard",
     b"usermove\nusermove e\nusermove e2\nusermove e2e\n", ILLEGAL),
    ("absurd usermove texts", "console xboard",
     b"usermove z9z9\nusermove \xff\xff\xff\xff\nusermove a1a1\nusermove e2e4qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq\n",
     ILLEGAL),
    ("a usermove of the wrong side", "xboard", b"force\nusermove e7e5\n", ILLEGAL),
    ("short and absurd UCI move texts", "uci",
     b"position startpos moves e2 e2e4e5 zz9 a1a1 e7e5 e8e1\np\n", None),
    ("position without anything", "uci", b"position\nposition fen\nposition fen moves\np\n", None),
    ("position fen with garbage", "uci", b"position fen \x01\x02 moves \xff\xff\xff\xff\np\n", None),
    ("perft with huge depths", "console xboard uci",
     b"perft 11\nperft 64\nperft 2147483647\nperft 99999999999\nperft -2147483648\n",
     re.compile(r"perft: depth .* too deep")),
    ("sd with absurd numbers", "console xboard",
     b"sd -5\ngo\nsd 0\ngo\nsd 99999999999\nsd 2\ngo\n", re.compile(r"move ")),
    ("st with absurd numbers", "console xboard",
     b"st -1\ngo\nst 0\ngo\nst 2147483647\nst 1\ngo\n", re.compile(r"move ")),
    ("level and clocks with absurd numbers", "xboard",
     b"level -1 -1 -1\nlevel 0 0 2147483647\nlevel 99999999999 1e40 99999999999\n"
     b"time -99999\notim 2147483647\ntime abc\notim\nlevel 40 5 0\ntime 6000\notim 6000\nusermove e2e4\n",
     re.compile(r"move ")),
    ("clock values that give a zero budget", "xboard",
     b"book off\nlevel 0 0 0\ntime 0\notim 0\nusermove e2e4\n", re.compile(r"move ")),
    ("UCI go with absurd numbers", "uci",
     b"go wtime -5 btime 99999999999 winc 99999999999 binc -99999999999 movestogo -3\n",
     re.compile(r"bestmove ")),
    ("UCI go with numbers missing", "uci", b"go wtime btime winc binc movestogo depth movetime\n",
     re.compile(r"bestmove ")),
    ("seth at its limits", "console xboard uci",
     b"seth 1\nseth 1025\nseth -1\nseth 99999999999\nseth\nseth 1024\nseth 16\n", SETH_USAGE_LINE),
    ("UCI Hash option at its limits", "uci",
     b"setoption name Hash value 0\nsetoption name Hash value 99999999999999999999\n"
     b"setoption name Hash\nsetoption name Hash value 1\nsetoption name Hash value 16\n",
     re.compile(r"info string Hash needs a size in MB, from 1 to 1024$")),
    ("name and ping without words", "xboard", b"name\nping\nname " + b"n" * 5000 + b"\n", None),
    ("commands that would act during a search", "xboard",
     b"st 1\nusermove e2e4\nsetboard 8/8/8/8/8/8/8/K6k w - - 0 1\nperft 2\nbench\n",
     re.compile(r"^Nodes per second")),
]


class HostileInput(unittest.TestCase):
    def run_case(self, mode, name, data, expected):
        setup, probe, answer = MODES[mode]
        s = EngineSession(EXE, name="%s: %s" % (mode, name))
        try:
            s.read_text_until(PROMPT)
            if setup:
                s.send(*setup)
            s.send_raw(data)
            # Searches, bench and perft may run first: allow for them.
            if expected is not None:
                s.read_until(expected, timeout=30)
            # A search polls its input, so the probe goes only after the
            # case's own answer, and must then be answered in its turn.
            s.send(probe)
            s.read_until(answer, timeout=30)
            s.close(timeout=10)
        finally:
            s.kill()

    def test_every_case_in_every_mode(self):
        for name, modes, data, expected in CASES:
            for mode in modes.split():
                with self.subTest(case=name, mode=mode):
                    self.run_case(mode, name, data, expected)

    def test_end_of_input_in_every_mode_and_during_a_search(self):
        # A search with an end of its own (a depth limit, a deadline) goes on
        # to it and answers; one that only a command could end answers at
        # once. Then the engine exits with status 0.
        bench_fen = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1"
        thinking = re.compile(r"^(?:%s)*(\d+) -?\d+ \d+ \d+ " % re.escape(PROMPT), re.M)
        move = re.compile(r"^(?:%s)*move " % re.escape(PROMPT), re.M)
        # (name, lines, the least and the most seconds from the end of input
        # to the exit, a pattern the output must match, the depths of the
        # thinking lines shown before the move or None)
        cases = [
            ("console, idle", [], (0, 3), None, None),
            ("console, sd 5 on the bench position", ["setboard " + bench_fen, "sd 5", "go"],
             (0, 30), re.compile(r"^(%s)*move g2e4$" % re.escape(PROMPT), re.M), [1, 2, 3, 4, 5]),
            ("console, bench", ["bench"], (0, 60), re.compile(r"^Nodes: 215771$", re.M), None),
            ("console, st 2", ["book off", "st 2", "go"], (1.5, 8), move, None),
            ("xboard, st 2", ["xboard", "book off", "st 2", "usermove e2e4"], (1.5, 8), move, None),
            ("xboard, sd 3 then pondering", ["xboard", "book off", "hard", "sd 3", "usermove e2e4"],
             (0, 8), move, [1, 2, 3]),
            ("xboard, sd 64", ["xboard", "book off", "sd 64", "usermove e2e4"], (0, 3), move, None),
            ("uci, go depth 4", ["uci", "setoption name OwnBook value false",
                                 "position startpos", "go depth 4"], (0, 8),
             re.compile(r"^info depth 4 (.|\n)*^bestmove ", re.M), None),
            ("uci, go infinite", ["uci", "position startpos", "go infinite"], (0, 3),
             re.compile(r"^bestmove ", re.M), None),
            ("uci, go ponder", ["uci", "setoption name OwnBook value false", "position startpos",
                                "go ponder wtime 60000 btime 60000"], (0, 3),
             re.compile(r"^bestmove ", re.M), None),
        ]
        for name, lines, (least, most), expected, depths in cases:
            with self.subTest(start=name):
                s = EngineSession(EXE, name=name)
                try:
                    s.read_text_until(PROMPT)
                    if lines:
                        s.send(*lines)
                    begun = time.monotonic()
                    out = s.close(timeout=most + 10)
                    took = time.monotonic() - begun
                    self.assertGreaterEqual(took, least, out[-2000:])
                    self.assertLess(took, most, out[-2000:])
                    if expected is not None:
                        self.assertRegex(out, expected)
                    if depths is not None:
                        # the search's own lines (pondering may follow before the end of input)
                        searched = out[:move.search(out).start()]
                        self.assertEqual([int(d) for d in thinking.findall(searched)], depths, out)
                finally:
                    s.kill()



# Numbers beyond the range of a command, among them values that a 32-bit
# read would wrap into a small one (4294967298 = 2^32 + 2): the command's
# usage or error text, never another value.
SETH_USAGE_LINES = ["usage : seth <size Mo>", "With size<=1024 and not 0"]
# (mode, line, the reply's lines)
NUMBER_CASES = [
    ("console", "perft 4294967298", ["perft: depth 4294967298 is too deep, at most 10 here"]),
    ("console", "perft 100000000000", ["perft: depth 100000000000 is too deep, at most 10 here"]),
    ("console", "perft 99999999999999999999999",
     ["perft: depth 99999999999999999999999 is too deep, at most 10 here"]),
    ("console", "perft 11", ["perft: depth 11 is too deep, at most 10 here"]),
    ("console", "perft -4294967295", []),
    ("console", "perft -99999999999999999999999", []),
    ("console", "seth 4294967312", SETH_USAGE_LINES),
    ("console", "seth 4294967297", SETH_USAGE_LINES),
    ("console", "seth 18446744073709551632", SETH_USAGE_LINES),
    ("console", "seth -4294967280", SETH_USAGE_LINES),
    ("xboard", "ping 4294967297", ["Error (number out of range): ping 4294967297"]),
    ("xboard", "ping 2147483648", ["Error (number out of range): ping 2147483648"]),
    ("xboard", "ping -2147483649", ["Error (number out of range): ping -2147483649"]),
    ("xboard", "ping 99999999999999999999999",
     ["Error (number out of range): ping 99999999999999999999999"]),
    ("xboard", "ping 2147483647", ["pong 2147483647"]),
    ("xboard", "ping -2147483648", ["pong -2147483648"]),
    ("xboard", "seth 4294967312", SETH_USAGE_LINES),
    ("uci", "setoption name Hash value 4294967312",
     ["info string Hash 4294967312 is out of range, set to 1024 MB"]),
    ("uci", "setoption name Hash value 99999999999999999999999",
     ["info string Hash 99999999999999999999999 is out of range, set to 1024 MB"]),
]

# Limits of a search: a depth or a time that a 32-bit read would wrap into
# 2 plies or 1 second is taken at the bound of the clock commands
# (100000000), so the search is still going after a few plies or seconds.
# (mode, lines that start the search, what shows it is still going, the
# line that stops it, its answer)
SEARCH_LIMIT_CASES = [
    ("xboard", ["sd 4294967298", "go"], re.compile(r"^4 "), "?", re.compile(r"^move ")),
    ("xboard", ["st 4294967297", "go"], 2.5, "?", re.compile(r"^move ")),
    ("uci", ["go depth 4294967298"], re.compile(r"^info depth 4 "), "stop", re.compile(r"^bestmove ")),
    ("uci", ["go movetime 4294968296"], 2.5, "stop", re.compile(r"^bestmove ")),
]


class NumbersNeverWrap(unittest.TestCase):
    def start(self, mode):
        s = EngineSession(EXE, name=mode)
        s.read_text_until(PROMPT)
        setup, _, _ = MODES[mode]
        if setup:
            s.send(*setup)
        if mode == "uci":
            s.expect("uciok")
            s.send("setoption name OwnBook value false")
        elif mode == "xboard":
            s.expect(re.compile(r"^feature "))
            s.send("book off")
            s.expect("Book is off")
        return s

    def test_out_of_range_numbers_get_the_command_s_text(self):
        for mode, line, reply in NUMBER_CASES:
            with self.subTest(mode=mode, line=line):
                s = self.start(mode)
                try:
                    _, probe, answer = MODES[mode]
                    if mode == "console":
                        s.command("p")
                        self.assertEqual(s.command(line), "".join(l + "\n" for l in reply))
                    else:
                        s.send(line, probe)
                        self.assertEqual(s.read_until(answer)[:-1], reply)
                    s.close()
                finally:
                    s.kill()

    def test_search_limits_are_not_wrapped(self):
        for mode, lines, going, stop, answer in SEARCH_LIMIT_CASES:
            with self.subTest(mode=mode, lines=lines):
                s = self.start(mode)
                try:
                    s.send(*lines)
                    if isinstance(going, float):
                        lines_seen = s.collect(going)
                        self.assertFalse([l for l in lines_seen if answer.search(l)], lines_seen)
                    else:
                        s.read_until(going, timeout=30)
                    s.send(stop)
                    s.read_until(answer, timeout=10)
                    s.close()
                finally:
                    s.kill()

if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
