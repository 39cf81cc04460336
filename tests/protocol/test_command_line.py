"""Command-line arguments: --help, --version, the one-shot bench and perft,
and the usage on standard error with exit status 2 for anything else.
Each run gets an open standard input that nobody writes to, so a program
that waited for its input would show up as a timeout."""

import os
import re
import subprocess
import tempfile
import unittest

from engine_session import executable_from_argv

EXE = None

TIMEOUT = 60
SIGNATURE = 215771
# The bench of the modern search ("bench modern"), pinned the same way.
MODERN_SIGNATURE = 95500
BENCH_FEN = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1"
PERFT_START = [20, 400, 8902, 197281]
MAX_PERFT_DEPTH = 10


def run(args, cwd=None, stdin_text=b""):
    """Run the engine with args. Its standard input is a pipe that holds
    stdin_text before the engine starts and stays open until it has
    exited. Returns (status, standard output, standard error)."""
    with tempfile.TemporaryDirectory() as scratch, \
            tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        read_end, write_end = os.pipe()
        try:
            os.write(write_end, stdin_text)
            proc = subprocess.Popen([EXE] + args, cwd=cwd or scratch, stdin=read_end,
                                    stdout=out, stderr=err)
            os.close(read_end)
            read_end = None
            try:
                status = proc.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise AssertionError("%s: still running after %d s" % (args, TIMEOUT))
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)
        out.seek(0)
        err.seek(0)
        return status, out.read().decode("latin-1"), err.read().decode("latin-1")


class Answers(unittest.TestCase):
    maxDiff = None

    def test_help_prints_the_usage_and_exits_0(self):
        for flag in ["--help", "-h"]:
            with self.subTest(flag=flag):
                status, out, err = run([flag])
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(
                    "Usage: quelmar [--help | --version | bench [modern] | perft <depth>]\n"), out)
                for option in ["-h, --help", "--version", "bench", "perft <depth>", "xboard",
                               "uci", "at most %d" % MAX_PERFT_DEPTH]:
                    self.assertIn(option, out)

    def test_version(self):
        self.assertEqual(run(["--version"]), (0, "Quelmar v1.64\n", ""))

    def check_bench(self, out, signature=SIGNATURE):
        """The bench report alone, no banner nor configuration lines,
        ending with the node count and the speed as testing frameworks
        read them."""
        lines = out.split("\n")
        self.assertEqual(lines[-1], "", out)
        lines = lines[:-1]
        self.assertEqual(lines[0], "setboard " + BENCH_FEN, out)
        self.assertEqual(len(lines), 9, out)
        self.assertIn("Nodes: %d" % signature, lines)
        self.assertEqual(lines[-2], "%d nodes" % signature)
        self.assertRegex(lines[-1], r"^[1-9]\d* nps$")

    def test_bench_prints_its_report_and_exits_0(self):
        for args, signature in [(["bench"], SIGNATURE), (["bench", "modern"], MODERN_SIGNATURE)]:
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, err), (0, ""))
                self.check_bench(out, signature)

    def test_perft_counts_each_depth_and_exits_0(self):
        status, out, err = run(["perft", "4"])
        self.assertEqual((status, err), (0, ""))
        counts = re.findall(r"^depth (\d+) - total moves=(\d+) \(time=\d+\.\d\d s\)$", out, re.M)
        self.assertEqual(counts, [(str(d + 1), str(n)) for d, n in enumerate(PERFT_START)], out)
        self.assertEqual(out.count("\n"), len(PERFT_START), out)

    def test_one_shot_commands_read_no_input(self):
        # Commands waiting on standard input are not run: "?" would cut the
        # search short, "quit" would end the program before the report.
        for args, last in [(["bench"], r"\d+ nps"), (["perft", "3"], r"depth 3 .*")]:
            with self.subTest(args=args):
                status, out, err = run(args, stdin_text=b"?\nquit\n?\n")
                self.assertEqual((status, err), (0, ""))
                self.assertRegex(out.split("\n")[-2], "^%s$" % last)
                if args == ["bench"]:
                    self.check_bench(out)

    def test_bench_ignores_the_configuration_file(self):
        # A 1 MB table changes the node count: the signature must not
        # depend on the directory the command runs in.
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "quelmar.ini"), "w") as f:
                f.write("HASHTABLE_SIZE 1\n")
            status, out, err = run(["bench"], cwd=d)
        self.assertEqual((status, err), (0, ""))
        self.check_bench(out)


class Errors(unittest.TestCase):
    maxDiff = None

    def test_anything_else_prints_the_usage_on_stderr_and_exits_2(self):
        _, usage, _ = run(["--help"])
        cases = [
            # (arguments, the first line on standard error)
            (["--foo"], "quelmar: unknown argument: --foo"),
            (["-v"], "quelmar: unknown argument: -v"),
            (["help"], "quelmar: unknown argument: help"),
            (["xboard"], "quelmar: unknown argument: xboard"),
            (["Bench"], "quelmar: unknown argument: Bench"),
            ([""], "quelmar: unknown argument: "),
            (["--help", "bench"], "quelmar: unexpected argument: bench"),
            (["--version", "--help"], "quelmar: unexpected argument: --help"),
            (["bench", "16"], "quelmar: unexpected argument: 16"),
            (["bench", "Modern"], "quelmar: unexpected argument: Modern"),
            (["bench", "modern", "16"], "quelmar: unexpected argument: 16"),
            (["perft", "3", "4"], "quelmar: unexpected argument: 4"),
        ] + [(["perft"] + depth, "quelmar: perft needs a depth from 1 to %d" % MAX_PERFT_DEPTH)
             for depth in [[], ["0"], ["-1"], ["x"], ["3x"], [""], ["11"],
                           ["99999999999999999999"]]]
        for args, first in cases:
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, first + "\n\n" + usage)


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
