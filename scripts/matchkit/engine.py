"""A UCI engine process driven through pipes, as the scripts that play
or label games without a GUI drive one: the handshake with its options,
the commands sent, the lines read back with a deadline, and one search's
best move and score.
"""

import queue
import shlex
import subprocess
import threading
import time

# Time allowed for an answer beyond what was asked before the engine counts
# as hung.
HUNG_SECONDS = 30.0


def position_command(fen, moves):
    return "position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else "")


class Engine:
    """One UCI engine process; a thread reads its lines into a queue
    (lines, None after the last).

    command is split as a shell would split it; options are "NAME=VALUE"
    strings, set after "uciok".
    """

    def __init__(self, command, options, name):
        self.name = name
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.send("uci")
        self.wait_for("uciok", HUNG_SECONDS)
        for name_value in options:
            option, value = name_value.split("=", 1)
            self.send("setoption name %s value %s" % (option.strip(), value.strip()))
        self.ready()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.proc.stdout.close()
        self.lines.put(None)

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def next_line(self, deadline):
        """The next line, or None once time.monotonic() passes deadline."""
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        try:
            line = self.lines.get(timeout=left)
        except queue.Empty:
            return None
        if line is None:
            raise RuntimeError("%s ended" % self.name)
        return line

    def wait_for(self, word, seconds):
        """The first line that starts with word; None after the time."""
        deadline = time.monotonic() + seconds
        while True:
            line = self.next_line(deadline)
            if line is None or line.split()[:1] == [word]:
                return line

    def ready(self):
        self.send("isready")
        if self.wait_for("readyok", HUNG_SECONDS) is None:
            raise RuntimeError("%s does not answer isready" % self.name)

    def new_game(self, *commands):
        """"ucinewgame", then commands, then waits until the engine is ready."""
        self.send("ucinewgame")
        for command in commands:
            self.send(command)
        self.ready()

    def search(self, fen, moves, limit, seconds=HUNG_SECONDS):
        """Searches the position after moves with "go limit". Returns the
        best move (None for "0000" or "(none)") and the last score of the
        search for the side to move: ("cp", centipawns), ("mate", moves),
        or None when it gave none."""
        self.send(position_command(fen, moves))
        self.send("go " + limit)
        deadline = time.monotonic() + seconds
        score = None
        while True:
            line = self.next_line(deadline)
            if line is None:
                raise RuntimeError("%s gave no move within %g s at %s" % (self.name, seconds, fen))
            words = line.split()
            if words[:1] == ["bestmove"]:
                best = words[1] if len(words) > 1 and words[1] not in ("0000", "(none)") else None
                return best, score
            if words[:1] == ["info"] and "score" in words:
                i = words.index("score")
                if words[i + 1] in ("cp", "mate"):
                    score = (words[i + 1], int(words[i + 2]))

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        try:
            self.proc.stdin.close()
        except OSError:  # the pipe's last bytes had no reader
            pass
