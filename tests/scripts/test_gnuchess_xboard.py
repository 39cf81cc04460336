#!/usr/bin/env python3
"""scripts/gnuchess_xboard.py, which starts GNU Chess for xboard past the
hang of its start-up, against a stand-in that hangs the same way: it
answers nothing until enough separate pieces of input have reached it
after the first.  No engine is started.

Usage: test_gnuchess_xboard.py [anything]   (CTest passes the engine's path)
"""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RELAY = os.path.join(ROOT, "scripts", "gnuchess_xboard.py")

# Holds every line until it has had WAKE more reads with data after the
# first, then answers them in order: its banner first, each ping twice
# (as GNU Chess does), the features after "protover 2", a move after each
# "usermove"; "xboard" and "quit" as GNU Chess takes them.
STAND_IN = r'''
import os, sys
WAKE = 4
reads, pending, awake = 0, b"", False
def say(text):
    os.write(1, (text + "\n").encode())
say("Chess")
while True:
    data = os.read(0, 4096)
    if not data:
        sys.exit(3)
    reads += 1
    pending += data
    if reads <= WAKE:
        continue
    *lines, pending = pending.split(b"\n")
    for line in lines:
        words = line.decode().split()
        if not words or words[0] == "xboard":
            continue
        if words[0] == "ping":
            say("pong " + words[1])
            say("pong " + words[1])
        elif words == ["protover", "2"]:
            say("feature ping=1 setboard=1 usermove=1")
            say("feature done=1")
        elif words[0] == "usermove":
            say("move e7e5")
        elif words[0] == "quit":
            sys.exit(0)
        else:
            say("Error (unknown command): " + words[0])
'''


class Session:
    """The relay as xboard runs it: lines written, lines read back with a
    deadline."""

    def __init__(self, command, cwd=None):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0,
                                     cwd=cwd)
        self.rest = b""
        self.seen = []

    def send(self, text):
        self.proc.stdin.write(text.encode())

    def wait_for(self, wanted, seconds):
        """Lines up to the first that starts with `wanted` (None if it does
        not come within `seconds`)."""
        deadline = time.monotonic() + seconds
        while True:
            *lines, self.rest = self.rest.split(b"\n")
            for k, raw in enumerate(lines):
                line = raw.decode(errors="replace").rstrip("\r")
                self.seen.append(line)
                if line.startswith(wanted):
                    self.rest = b"\n".join(lines[k + 1:] + [self.rest])
                    return self.seen
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                data = os.read(self.proc.stdout.fileno(), 65536)
                if not data:
                    return None
                self.rest += data

    def close(self, seconds=10):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def running(pid):
    """Whether the process is alive (a zombie has no command line)."""
    try:
        with open("/proc/%s/cmdline" % pid) as f:
            return bool(f.read())
    except OSError:
        return False


class StandIn(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.engine = os.path.join(self.dir.name, "stand_in.py")
        with open(self.engine, "w") as f:
            f.write(STAND_IN)
        self.addCleanup(self.dir.cleanup)

    def start(self):
        s = Session([sys.executable, RELAY, sys.executable, self.engine])
        self.addCleanup(s.close, 2)
        return s

    def test_the_stand_in_alone_hangs(self):
        # what the relay is for: xboard's first lines in one piece get no
        # answer before xboard's time-out
        s = Session([sys.executable, self.engine])
        self.addCleanup(s.close, 2)
        s.send("xboard\nprotover 2\n")
        self.assertIsNone(s.wait_for("feature done=1", 2))

    def test_features_come_and_the_relays_own_lines_stay_out(self):
        s = self.start()
        s.send("xboard\nprotover 2\n")
        seen = s.wait_for("feature done=1", 10)
        self.assertIsNotNone(seen, "no features through the relay")
        self.assertEqual(seen, ["feature ping=1 setboard=1 usermove=1",
                                "feature done=1"])
        # xboard's own ping is answered (both copies), a move comes back
        s.send("ping 7\nusermove e2e4\n")
        self.assertEqual(s.wait_for("move", 10)[-3:],
                         ["pong 7", "pong 7", "move e7e5"])
        s.send("quit\n")
        self.assertEqual(s.close(), 0)
        self.assertNotIn("Chess", s.seen)
        self.assertFalse([x for x in s.seen if x.startswith("pong 2718")])

    def test_the_engines_end_is_the_relays(self):
        # xboard closes the pipe: the stand-in ends with status 3
        s = self.start()
        s.send("xboard\nprotover 2\n")
        self.assertIsNotNone(s.wait_for("feature done=1", 10))
        self.assertEqual(s.close(), 3)

    def test_a_terminated_relay_takes_the_engine_with_it(self):
        s = self.start()
        s.send("xboard\nprotover 2\n")
        self.assertIsNotNone(s.wait_for("feature done=1", 10))
        children = subprocess.run(
            ["ps", "-o", "pid=", "--ppid", str(s.proc.pid)],
            capture_output=True, text=True).stdout.split()
        self.assertEqual(len(children), 1)
        s.proc.send_signal(signal.SIGTERM)
        self.assertEqual(s.proc.wait(10), 128 + signal.SIGTERM)
        time.sleep(0.2)
        self.assertFalse(running(children[0]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
