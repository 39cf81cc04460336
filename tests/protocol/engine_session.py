"""Drive the quelmar executable through pipes with scripted sessions.

An EngineSession starts the engine in a working directory (a fresh
temporary one unless a directory is given), writes command lines to its
standard input and reads its standard output on a background thread, so
every read can wait with a timeout.  Output is kept as raw bytes: the
console prompt "Quelmar> " has no line feed, so the helpers work either
on complete lines or on raw text.

Reading consumes output: each helper starts where the previous one
stopped.  On a timeout the helpers raise AssertionError with the text
seen so far, so a stalled engine shows up as a test failure.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROMPT = "Quelmar> "
# the reply to a table size out of range ("seth", the UCI option Hash)
SETH_USAGE = ["usage : seth <size Mo>", "With size<=1024 and not 0"]
# the moves the book can play first from the start position
FIRST_MOVES = {"e2e4", "d2d4", "c2c4", "g1f3"}
DEFAULT_TIMEOUT = 10.0
# QUELMAR_TEST_MODERN=1 runs a test module with the option Modern Search on:
# each session switches it on as it first enters UCI or xboard mode. Tests
# of what only the classic search gives (its trees, node counts and clock
# budgets) are marked classic_only.
MODERN = os.environ.get("QUELMAR_TEST_MODERN") == "1"
MODERN_ON = {"uci": "setoption name Modern Search value true", "xboard": "option Modern Search=1"}


def classic_only(test):
    return unittest.skipIf(MODERN, "the classic search's own tree or clock")(test)
# the last line of the board display: "Eval : %.2f" and an empty line
EVAL_END = re.compile(r"Eval : (-?\d+\.\d\d)\n\n")
# a move in coordinate notation
MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
# The answer to "protover 2": the features, each named once, between
# done=0 and done=1.
FEATURES = ['feature done=0',
            'feature myname="Quelmar v1.64" variants="normal,fischerandom" setboard=1 ping=1 time=1 usermove=1 '
            'draw=0 reuse=1 analyze=1 colors=0 smp=1 memory=1 exclude=1',
            'feature option="BookFile -file "',
            'feature option="Book Best Move -check 0"',
            'feature option="MultiPV -spin 1 1 64"',
            'feature option="Limit Strength -check 0"',
            'feature option="Elo -spin 1500 800 2100"',
            'feature option="Millisecond Clock -check 0"',
            'feature option="Move Overhead -spin 50 0 5000"',
            'feature option="Modern Search -check 0"',
            'feature option="GaviotaTbPath -path "',
            'feature option="GaviotaTbCache -spin 32 1 1024"',
            'feature done=1']
# Set-ups the engine refuses, with the reason it gives: the console prints
# "Illegal position: <reason>", UCI "info string Illegal position:
# <reason>", xboard "tellusererror Illegal position: <the text>"; the
# game goes on.
REFUSED_FENS = [
    ("", "no position given"),
    ("xyz", "'x' is neither a piece letter nor a digit 1-8"),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "7 ranks, not 8"),
    ("4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", "more than 8 ranks"),
    ("rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "'9' is neither a piece letter nor a digit 1-8"),
    ("rnbqkbnr/pppppppp/8/8/4X3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "'X' is neither a piece letter nor a digit 1-8"),
    ("4k3/8/8/8/7/8/8/4K3 w - - 0 1", "rank 4 has 7 squares, not 8"),
    ("4k3/8/8/8/4P4/8/8/4K3 w - - 0 1", "rank 4 has more than 8 squares"),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "no side to move (w or b)"),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
     "the side to move is neither w nor b"),
    ("4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "White has 2 kings"),
    ("8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has no king"),
    ("8/8/8/8/8/8/8/8 w - - 0 1", "White has no king"),
    ("QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/k3K3 b - - 0 1", "White has 17 pieces and pawns, more than 16"),
    ("4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "Black is in check with White to move"),
    ("4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", "White is in check with Black to move"),
]
# Set-ups taken as interfaces and EPD files write them, each with the
# position the engine reads from it.
ACCEPTED_FENS = [
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm e1g1; id \"castles\";", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"),
    ("r3k2r/8/8/8/8/8/8/R3K2R b Kq -", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1"),
    ("rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w", "rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w - - 0 1"),
    ("3qk3/8/8/8/8/8/8/QQQQK3 b - - 0 1", "3qk3/8/8/8/8/8/8/QQQQK3 b - - 0 1"),
    ("P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1", "P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1"),
    ("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"),
    # the rights of a king off its start square are dropped
    ("r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1"),
]
# Castling rights written by file (Shredder-FEN) in standard chess: the a-
# and h-file rooks of a king on e1 or e8 read as KQkq; any other letter
# names no right and is dropped, which the console and UCI say.
# (sent, position read, letters dropped)
CASTLING_BY_FILE = [
    ("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", ""),
    ("r3k2r/8/8/8/8/8/8/R3K2R b Ah - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1", ""),
    ("1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1", "1r2k2r/8/8/8/8/8/8/1R2K2R w Kk - 0 1", "Bb"),
    ("r3k3/8/8/8/8/8/8/4K2R w HAha - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1", "Ah"),
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", ""),
]
CASTLING_DROPPED = "Castling rights dropped (no rook to castle with): "
# console and WinBoard thinking line: depth, score, time, nodes, line
THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+)((?: %s)+)$" % MOVE)


def executable_from_argv():
    """Take the engine path from the command line and hide it from unittest."""
    if len(sys.argv) < 2:
        sys.exit("usage: %s <path-to-quelmar> [unittest options]" % sys.argv[0])
    exe = os.path.abspath(sys.argv.pop(1))
    if not os.access(exe, os.X_OK):
        sys.exit("not an executable: %s" % exe)
    return exe


class EngineSession:
    def __init__(self, exe, cwd=None, ini=None, name="engine"):
        """Start the engine.

        cwd: working directory; a temporary one (removed on close) when None.
        ini: when not None, the text written to quelmar.ini in that directory.
        """
        self.name = name
        self._own_dir = cwd is None
        self.cwd = tempfile.mkdtemp(prefix="quelmar-proto-") if cwd is None else cwd
        if ini is not None:
            with open(os.path.join(self.cwd, "quelmar.ini"), "w") as f:
                f.write(ini)
        self._stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([exe], cwd=self.cwd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self._stderr,
                                     bufsize=0)
        self._buf = bytearray()
        self._pos = 0          # start of the unread output
        self._eof = False
        self._cond = threading.Condition()
        self._reader = threading.Thread(target=self._read_loop, daemon=True)
        self._reader.start()
        self.transcript = []   # ("<", line) sent / (">", text) consumed
        self._pings = 0
        self._modern_on = False

    # ----------------------------------------------------------- plumbing
    def _read_loop(self):
        fd = self.proc.stdout.fileno()
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            with self._cond:
                if not chunk:
                    self._eof = True
                    self._cond.notify_all()
                    return
                self._buf += chunk
                self._cond.notify_all()

    def _unread(self):
        return self._buf[self._pos:].decode("latin-1")

    def _wait(self, finder, timeout, what):
        """Wait until finder(unread text) returns an end offset (or a pair
        (end offset, value)); consume up to that offset and return
        (consumed text, value)."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                text = self._unread()
                found = finder(text)
                if found is not None:
                    end, value = found if isinstance(found, tuple) else (found, None)
                    self._pos += len(text[:end].encode("latin-1"))
                    self.transcript.append((">", text[:end]))
                    return text[:end], value
                left = deadline - time.monotonic()
                if self._eof or left <= 0:
                    why = "end of output" if self._eof else "timeout %.1fs" % timeout
                    raise AssertionError("%s: waiting for %s (%s); unread output:\n%r\n%s"
                                         % (self.name, what, why, text, self.describe()))
                self._cond.wait(min(left, 0.2))

    def describe(self):
        """The last part of the conversation, for failure messages."""
        lines = []
        for direction, text in self.transcript[-30:]:
            lines.append("%s %r" % (direction, text[-600:]))
        return "recent conversation:\n" + "\n".join(lines)

    # ------------------------------------------------------------ writing
    def send(self, *lines):
        """Write command lines (a line feed is added to each) in one write."""
        if MODERN and not self._modern_on:
            for k, line in enumerate(lines):
                if line in MODERN_ON:
                    lines = list(lines[:k + 1]) + [MODERN_ON[line]] + list(lines[k + 1:])
                    self._modern_on = True
                    break
        data = "".join(line + "\n" for line in lines)
        self.send_raw(data)

    def send_raw(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        self.transcript.append(("<", data.decode("latin-1")))
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    # ------------------------------------------------------------ reading
    def read_text_until(self, text, timeout=DEFAULT_TIMEOUT):
        """Raw output up to and including the first occurrence of text."""
        def finder(unread):
            i = unread.find(text)
            return None if i < 0 else i + len(text)
        got, _ = self._wait(finder, timeout, repr(text))
        return got

    def read_text_until_re(self, regex, timeout=DEFAULT_TIMEOUT):
        """Raw output up to the end of the first match of a compiled regex;
        returns (text read, match)."""
        def finder(unread):
            m = regex.search(unread)
            return None if m is None else (m.end(), m)
        return self._wait(finder, timeout, regex.pattern)

    def read_line(self, timeout=DEFAULT_TIMEOUT):
        """The next complete line, without its line feed."""
        def finder(unread):
            i = unread.find("\n")
            return None if i < 0 else i + 1
        got, _ = self._wait(finder, timeout, "a line")
        return got[:-1]

    def read_until(self, pattern, timeout=DEFAULT_TIMEOUT):
        """Complete lines up to and including the first that matches.

        pattern: a str (the line must equal it) or a compiled regex
        (searched in the line).  Returns the list of lines read."""
        match = _line_matcher(pattern)

        def finder(unread):
            start = 0
            while True:
                i = unread.find("\n", start)
                if i < 0:
                    return None
                if match(unread[start:i]):
                    return i + 1
                start = i + 1
        got, _ = self._wait(finder, timeout, "a line matching %r" % (_describe(pattern),))
        return got[:-1].split("\n")

    def expect(self, pattern, timeout=DEFAULT_TIMEOUT):
        """Skip lines up to the first that matches pattern (see read_until).

        Returns the regex match object for a regex, else the line.  The
        lines that came before it are kept in self.skipped."""
        lines = self.read_until(pattern, timeout)
        self.skipped = lines[:-1]
        if isinstance(pattern, str):
            return lines[-1]
        return pattern.search(lines[-1])

    def expect_next(self, pattern, timeout=DEFAULT_TIMEOUT):
        """The very next line must match pattern."""
        line = self.read_line(timeout)
        if not _line_matcher(pattern)(line):
            raise AssertionError("%s: expected a line matching %r, got %r\n%s"
                                 % (self.name, _describe(pattern), line, self.describe()))
        return line if isinstance(pattern, str) else pattern.search(line)

    def collect(self, seconds):
        """Wait the given time and return the complete lines that arrived."""
        time.sleep(seconds)
        with self._cond:
            text = self._unread()
            end = text.rfind("\n") + 1
            self._pos += len(text[:end].encode("latin-1"))
            if end:
                self.transcript.append((">", text[:end]))
        return text[:end - 1].split("\n") if end else []

    def peek(self):
        """Unread output, left unread."""
        with self._cond:
            return self._unread()

    def assert_silent(self, seconds):
        """Nothing at all may be written during the given time."""
        time.sleep(seconds)
        text = self.peek()
        if text:
            raise AssertionError("%s: expected silence, got %r\n%s"
                                 % (self.name, text, self.describe()))

    def read_timed_until(self, pattern, timeout=DEFAULT_TIMEOUT, since=None):
        """Read lines one by one up to the first that matches pattern.

        Returns a list of (seconds since `since`, line); `since` defaults to
        the time of the call.  The stamps are taken as each line is read,
        so they are close to its arrival."""
        since = time.monotonic() if since is None else since
        deadline = time.monotonic() + timeout
        match = _line_matcher(pattern)
        out = []
        while True:
            line = self.read_line(max(0.0, deadline - time.monotonic()))
            out.append((time.monotonic() - since, line))
            if match(line):
                return out

    def board(self, timeout=DEFAULT_TIMEOUT):
        """WinBoard and UCI modes: send "p" and return the board display."""
        self.send("p")
        text, _ = self.read_text_until_re(EVAL_END, timeout)
        return text

    def ping(self, timeout=DEFAULT_TIMEOUT):
        """WinBoard mode: send a ping and return the lines written before
        its pong."""
        self._pings += 1
        self.send("ping %d" % self._pings)
        return self.read_until("pong %d" % self._pings, timeout)[:-1]

    def command(self, line, timeout=DEFAULT_TIMEOUT):
        """Console mode: send a line, return the raw output up to the next
        prompt, the prompt left out."""
        self.send(line)
        return self.read_text_until(PROMPT, timeout)[:-len(PROMPT)]

    def thread_count(self):
        """The threads of the engine's process now (Linux's /proc)."""
        return len(os.listdir("/proc/%d/task" % self.proc.pid))

    # ------------------------------------------------------------- ending
    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Wait for the process to end; return its exit status."""
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s: still running after %.1fs\n%s"
                                 % (self.name, timeout, self.describe()))
        self._reader.join(5)
        return rc

    def rest(self):
        """All output not read yet (call after the process has ended)."""
        with self._cond:
            text = self._unread()
            self._pos = len(self._buf)
        return text

    def close(self, timeout=DEFAULT_TIMEOUT, expect_status=0):
        """End standard input, wait for the exit, check its status and
        return the output that had not been read."""
        try:
            if not self.proc.stdin.closed:
                self.proc.stdin.close()
        except BrokenPipeError:
            pass
        rc = self.wait_exit(timeout)
        out = self.rest()
        err = self.stderr_text()
        self._cleanup()
        if expect_status is not None and rc != expect_status:
            raise AssertionError("%s: exit status %r, expected %r; stderr %r; last output %r"
                                 % (self.name, rc, expect_status, err, out[-2000:]))
        return out

    def quit(self, word="quit", timeout=DEFAULT_TIMEOUT):
        """Send the quit command and check the exit status 0."""
        self.send(word)
        rc = self.wait_exit(timeout)
        out = self.rest()
        self._cleanup()
        if rc != 0:
            raise AssertionError("%s: '%s' gave exit status %r" % (self.name, word, rc))
        return out

    def stderr_text(self):
        self._stderr.seek(0)
        return self._stderr.read().decode("latin-1")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self._reader.join(5)
        self._cleanup()

    def _cleanup(self):
        for stream in (self.proc.stdin, self.proc.stdout, self._stderr):
            try:
                stream.close()
            except (OSError, ValueError):
                pass
        if self._own_dir and os.path.isdir(self.cwd):
            shutil.rmtree(self.cwd, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False


def diagram(pos, eval_text):
    """The text of the engine's board display ("p") for a position (a
    matchkit.rules.Position), with the evaluation line's number given as
    text (such as "0.00")."""
    rights = "".join(r for r in "KQkq" if r in pos.castling)
    out = ["\n8 "]
    for row in range(8):
        rank = 8 - row
        for f in range(8):
            p = pos.board[(rank - 1) * 8 + f]
            out.append("   " if p == "." else " %s " % p)
        if rank == 7 and pos.side == "b":
            out.append("\t  BLACK to move " + rights)
        if rank == 2 and pos.side == "w":
            out.append("\t  WHITE to move " + rights)
        out.append("\n" + " " * 26 + "\n")
        if rank > 1:
            out.append("%d " % (rank - 1))
    out.append("   a  b  c  d  e  f  g  h\n\n")
    out.append("Eval : %s\n\n" % eval_text)
    return "".join(out)


def diagram_as(pos, shown):
    """The diagram of a position with the evaluation number taken from
    the displayed text shown, so that a comparison with shown checks
    everything but that number."""
    m = re.search(r"Eval : (-?\d+\.\d\d)\n\n\Z", shown)
    return diagram(pos, m.group(1) if m else "<missing>")


class BoardAssertions:
    """For test cases that keep their EngineSession in self.s."""

    def assert_board(self, pos, msg=None):
        """The engine's board display ("p") shows pos."""
        text = self.s.board()
        self.assertEqual(text, diagram_as(pos, text), msg)


def _line_matcher(pattern):
    if isinstance(pattern, str):
        return lambda line: line == pattern
    return lambda line: pattern.search(line) is not None


def _describe(pattern):
    return pattern if isinstance(pattern, str) else pattern.pattern


def parse_thinking(line):
    """A console or WinBoard thinking line as (depth, score, time, nodes,
    list of moves), or None when the line is not one."""
    m = THINKING.match(line)
    if m is None:
        return None
    return (int(m.group(1)), int(m.group(2)), int(m.group(3)), int(m.group(4)),
            m.group(5).split())
