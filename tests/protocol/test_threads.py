"""Searches in several threads: the answers stay legal and complete in
every protocol, a stop ends every thread at once, the thinking lines count
the nodes of all threads, and the process ends cleanly. The ThreadSanitizer
build runs this script too: any race it reports fails the session's exit
check."""

import os
import re
import sys
import time
import unittest

from engine_session import MODERN, EngineSession, PROMPT, executable_from_argv, parse_thinking

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None
BESTMOVE = re.compile(r"^bestmove ")
INFO = re.compile(r"^info depth (\d+) .* nodes (\d+)")
# a long search's reports inside a depth (a slow build's searches run long)
PROGRESS = re.compile(r"^info (currmove |depth .* (lowerbound|upperbound) )")
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"


# The depth of the fixed-depth searches: the modern search needs more for
# its threads to search a while.
DEPTH = 12 if MODERN else 5


class ThreadsCase(unittest.TestCase):
    maxDiff = None

    def start(self, mode):
        self.s = EngineSession(EXE, name="threads-" + mode)
        self.s.read_text_until(PROMPT)

    def tearDown(self):
        # End of input: the engine answers what it must and exits with
        # status 0; a race that ThreadSanitizer reports makes it 66.
        self.s.close(timeout=60)

    def bestmove(self, pos, timeout=60):
        lines = self.s.read_until(BESTMOVE, timeout)
        move = lines[-1].split()[1]
        self.assertIn(move, pos.legal_moves(), lines[-1])
        return lines[:-1], move


class UciThreads(ThreadsCase):
    def setUp(self):
        self.start("uci")
        self.s.send("uci", "setoption name OwnBook value false", "setoption name Threads value 3")
        self.s.read_text_until("uciok\n")

    def test_fixed_depth_searches(self):
        for fen in (None, KIWIPETE, "8/8/4k3/8/2p5/8/B2P4/4K3 w - - 0 1"):
            with self.subTest(fen=fen):
                pos = Position(fen) if fen else Position()
                self.s.send("position " + ("fen " + fen if fen else "startpos"), "go depth %d" % DEPTH)
                infos, _ = self.bestmove(pos)
                infos = [l for l in infos if not PROGRESS.match(l)]
                depths = [int(INFO.match(l).group(1)) for l in infos]
                self.assertEqual(depths, list(range(1, DEPTH + 1)))
                nodes = [int(INFO.match(l).group(2)) for l in infos]
                self.assertEqual(nodes, sorted(nodes))

    def test_stop_ends_every_thread_at_once(self):
        pos = Position(KIWIPETE)
        self.s.send("position fen " + KIWIPETE, "go infinite")
        time.sleep(1.0)
        self.s.send("stop")
        started = time.monotonic()
        self.bestmove(pos, timeout=10)
        self.assertLess(time.monotonic() - started, 5)
        # the engine takes the next command at once
        self.s.send("isready")
        self.s.read_until("readyok", 5)

    def test_limits_and_a_change_of_position_during_a_search(self):
        pos = Position().play("e2e4")
        self.s.send("position startpos moves e2e4", "go movetime 500")
        self.bestmove(pos)
        self.s.send("position startpos moves e2e4", "go nodes 30000")
        self.bestmove(pos)
        self.s.send("position startpos", "go infinite")
        time.sleep(0.3)
        # "position" stops the search; the answer comes, then the new position
        self.s.send("position startpos moves d2d4", "go depth %d" % DEPTH)
        self.bestmove(Position())
        self.bestmove(Position().play("d2d4"))

    def test_thread_count_changes_between_searches(self):
        # The helpers wait between searches for the next one; a larger
        # count adds helpers, a smaller one leaves the others waiting. The
        # count is taken from the process after the first search in two
        # threads (ThreadSanitizer's runtime starts a thread of its own
        # beside the first helper).
        with_one_helper = None
        made = 1
        for n in (1, 2, 4, 1, 3):
            with self.subTest(threads=n):
                self.s.send("setoption name Threads value %d" % n, "position startpos", "go depth %d" % DEPTH)
                self.bestmove(Position())
                made = max(made, n)
                if with_one_helper is None and made == 2:
                    with_one_helper = self.s.thread_count()
                if with_one_helper is not None:
                    self.assertEqual(self.s.thread_count(), with_one_helper + made - 2)


class XboardThreads(ThreadsCase):
    def setUp(self):
        self.start("xboard")
        self.s.send("xboard", "protover 2", "book off", "cores 2")
        self.s.read_text_until("feature done=1\n")
        self.s.read_text_until("Book is off\n")

    def test_analysis_and_play(self):
        self.s.send("post", "analyze")
        lines = self.s.read_until(re.compile(r"^5 "), 60)
        self.assertTrue(all(parse_thinking(l) for l in lines), lines)
        self.s.send("usermove e2e4")
        self.s.read_until(re.compile(r"^5 "), 60)
        self.s.send("exit", "st 1", "go")
        self.s.read_until(re.compile(r"^move "), 30)
        self.s.ping(10)


class ConsoleThreads(ThreadsCase):
    def test_cores_at_the_console(self):
        self.start("console")
        self.s.send("book off", "cores 2", "sd 5", "go")
        self.s.read_until(re.compile(r"^move "), 60)


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
