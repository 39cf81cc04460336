#!/usr/bin/env python3
"""Starts GNU Chess as a WinBoard engine and passes the lines between it
and xboard on unchanged, once GNU Chess has come up.

GNU Chess 6.2.7 in xboard mode can hang as it starts: one of its threads
waits in a read of standard input while it holds the stream's lock, and
another needs that lock to change the stream's buffering; it gets it only
if it wins a race with the reader when a line comes in, and until then
GNU Chess answers nothing.  xboard waits for the answer to "protover 2"
before it sends more, gives up on the features after its time-out and
plays on with GNU Chess as an engine of the first protocol version (its
position set up by "edit", its moves without "usermove"), which then loses
on time.  So this sends GNU Chess "xboard" (which it takes in silence: it
is in xboard mode already) every 20 ms, after a ping of its own, until the
ping is answered; xboard's lines wait until then.  The output before that
answer (the banner) and the answer itself go nowhere.  GNU Chess also
holds its output back while it writes to a pipe, so it runs under
`stdbuf -oL`, a line at a time.

Usage: gnuchess_xboard.py PROGRAM [ARGUMENTS...]
"""

import os
import shutil
import signal
import subprocess
import sys
import threading

PING = "ping 271828"
PONG = "pong 271828"
NUDGE_SECONDS = 0.02
READY_SECONDS = 30.0


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def main(argv):
    if not argv:
        sys.stderr.write(__doc__)
        return 2
    stdbuf = shutil.which("stdbuf")
    command = ([stdbuf, "-oL"] if stdbuf else []) + argv
    engine = subprocess.Popen(command, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, bufsize=0)
    ready = threading.Event()

    def stop(signum, frame):
        engine.kill()
        os._exit(128 + signum)

    signal.signal(signal.SIGTERM, stop)
    # xboard interrupts only engines that ask for it; GNU Chess does not.
    signal.signal(signal.SIGINT, signal.SIG_IGN)

    def engine_to_xboard():
        rest = b""
        while True:
            data = os.read(engine.stdout.fileno(), 65536)
            if not data:
                break
            lines = (rest + data).split(b"\n")
            rest = lines.pop()
            out = []
            for line in lines:
                if line.rstrip(b"\r").decode(errors="replace") == PONG:
                    ready.set()
                elif ready.is_set():
                    out.append(line + b"\n")
            if out:
                write_all(1, b"".join(out))
        ready.set()   # it ended before it answered: the caller sees it

    reader = threading.Thread(target=engine_to_xboard, daemon=True)
    reader.start()
    try:
        write_all(engine.stdin.fileno(), (PING + "\n").encode())
        waited = 0.0
        while not ready.wait(NUDGE_SECONDS):
            waited += NUDGE_SECONDS
            if waited > READY_SECONDS:
                sys.stderr.write("gnuchess_xboard: no answer from %s in "
                                 "%.0f s\n" % (argv[0], READY_SECONDS))
                engine.kill()
                return 1
            write_all(engine.stdin.fileno(), b"xboard\n")
        while True:
            data = os.read(0, 65536)
            if not data:
                break
            write_all(engine.stdin.fileno(), data)
    except BrokenPipeError:
        pass
    try:
        engine.stdin.close()
    except BrokenPipeError:
        pass
    status = engine.wait()
    reader.join(5)
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
