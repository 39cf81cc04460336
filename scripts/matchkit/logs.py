"""The logs of a match: xboard's debug log (both engines' traffic, the
games' ends) and polyglot's log (the UCI traffic of an engine behind
it), each read once into its lines.
"""

import os
import re


# ----------------------------------------------------------- xboard's log

# Traffic lines of the debug log look like "1234 >first : usermove e2e4"
# (sent) and "1234 <first : move e7e5" (received); a command sent in two
# pieces leaves the second piece's prefix in the middle of the line.
TRAFFIC = re.compile(r"(\d+) ([<>])(first|second)\s*: ?(.*)")

LOG_FAULTS = [
    (re.compile(r"Illegal move", re.IGNORECASE), "illegal move"),
    (re.compile(r"False illegal-move claim"), "false illegal-move claim"),
    (re.compile(r"False (win|draw) claim"), "false result claim"),
    (re.compile(r"Forfeit", re.IGNORECASE), "forfeit"),
    (re.compile(r"wins on time|forfeits on time"), "loss on time"),
    (re.compile(r"exited unexpectedly"), "engine exited"),
    (re.compile(r"exits in draw position"), "engine exited"),
    (re.compile(r"Failed to start"), "engine failed to start"),
    (re.compile(r"seems stuck"), "xboard stuck"),
    (re.compile(r"GameEnds\(\d+, xboard exit"), "game cut off by xboard exit"),
]

# Commands that an xboard engine must understand; an "Error (unknown
# command)" for any of them means a lost command.  Others ("random",
# "computer", "result") may be refused harmlessly.
ESSENTIAL_COMMANDS = {
    "xboard", "protover", "accepted", "new", "force", "go", "usermove",
    "time", "otim", "level", "ping", "hard", "easy", "post", "nopost",
    "quit", "setboard", "?", "st", "sd", "undo", "remove",
}

# Commands after which an engine may move again.
MOVE_RESETS = {"usermove", "go", "new", "setboard", "undo", "remove",
               "white", "black", "playother"}

# polyglot writes its scores with a sign: "7 +166 20 262191 d5 Qb6".
THINKING = re.compile(r"^\s*-?\d+\s+[-+]?\d+\s+-?\d+\s+-?\d+(\s|$)")
UNKNOWN_COMMAND = re.compile(r"Error \(unknown command\): ?(\S*)")
# A move sent or received in coordinate notation, and the time stamp that
# begins a traffic line.
MOVE_WORD = re.compile(r"^[a-h][1-8][a-h][1-8][qrbnk]?$")
TIMESTAMP = re.compile(r"^(\d+) [<>](first|second)")


class LogFile:
    """A log file read once into its lines (none when it is missing)."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                self.lines = f.read().splitlines()

    def tail(self, n=60):
        return "\n".join("    " + l for l in self.lines[-n:])


class DebugLog(LogFile):
    """The debug log of one xboard run."""

    def traffic(self):
        """Yields (line index, direction, engine, text) for every message,
        each piece of a command sent in two pieces apart ("usermove", then
        the move)."""
        for i, line in enumerate(self.lines):
            m = TRAFFIC.search(line)
            while m:
                text = m.group(4)
                cut = TRAFFIC.search(text)
                yield i, m.group(2), m.group(3), (text[:cut.start()] if cut else text).rstrip()
                m = cut

    def faults(self):
        """(line index, description) of every sign of trouble."""
        found = []
        for i, line in enumerate(self.lines):
            for rx, what in LOG_FAULTS:
                if rx.search(line):
                    found.append((i, what))
                    break
        moved = {}
        for i, direction, engine, text in self.traffic():
            m = UNKNOWN_COMMAND.search(text) if direction == "<" else None
            if m and m.group(1) in ESSENTIAL_COMMANDS:
                found.append((i, "%s engine refused '%s'" % (engine, m.group(1))))
            # An engine moves once per turn: a second move with no move of
            # the opponent, "go" or new position in between is played for
            # the wrong side.
            if direction == "<" and text.startswith("move "):
                if moved.get(engine):
                    found.append((i, "%s engine moved twice in a row" % engine))
                moved[engine] = True
            elif direction == ">" and text.split(" ", 1)[0] in MOVE_RESETS:
                moved[engine] = False
            elif direction == ">" and re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", text):
                moved[engine] = False
        return sorted(set(found))

    def refused_commands(self, engine="first"):
        words = {}
        for _, direction, who, text in self.traffic():
            if direction == "<" and who == engine:
                m = UNKNOWN_COMMAND.search(text)
                if m:
                    words[m.group(1)] = words.get(m.group(1), 0) + 1
        return words

    def sent(self, engine, word):
        """How many commands starting with `word` went to the engine."""
        n = 0
        for _, direction, who, text in self.traffic():
            if direction == ">" and who == engine and \
                    (text == word or text.startswith(word + " ")):
                n += 1
        return n

    def thinking_on_opponent_time(self, engine="first"):
        """Counts the stretches in which the engine wrote thinking lines
        after its own move and before the opponent's move reached it."""
        stretches = 0
        after_own_move = False
        counted = False
        for _, direction, who, text in self.traffic():
            if who != engine:
                continue
            if direction == "<" and text.startswith("move "):
                after_own_move, counted = True, False
            elif direction == ">" and (text.startswith("usermove")
                                       or text.startswith("new")
                                       or text.startswith("force")
                                       or text.startswith("result")):
                after_own_move = False
            elif direction == "<" and after_own_move and not counted \
                    and THINKING.match(text):
                stretches += 1
                counted = True
        return stretches

    def last_of(self, engine, words):
        """The last of the given commands sent to the engine, or None."""
        last = None
        for _, direction, who, text in self.traffic():
            if direction == ">" and who == engine and text in words:
                last = text
        return last

    def game_ends(self):
        """Index of the first GameEnds line of each game that ended, in
        game order; xboard repeats the call while it winds a game up."""
        ends = []
        last_msg = None
        for i, line in enumerate(self.lines):
            if line.startswith("Reset("):
                last_msg = None
            m = re.match(r"GameEnds\(-?\d+, (.*), \d+\)", line)
            if m and m.group(1) != "(null)" and m.group(1) != last_msg:
                ends.append(i)
                last_msg = m.group(1)
        return ends

    def game_spans(self):
        """(first line, GameEnds line, seconds) of each ended game."""
        ends = self.game_ends()
        spans = []
        prev = -1
        for end in ends:
            first_ts = last_ts = None
            for line in self.lines[prev + 1:end + 1]:
                m = TIMESTAMP.match(line)
                if m:
                    ts = int(m.group(1))
                    first_ts = ts if first_ts is None else first_ts
                    last_ts = ts
            seconds = None if first_ts is None else (last_ts - first_ts) / 1000.0
            spans.append((prev + 1, end, seconds))
            prev = end
        return spans

    def think_times(self, slot="first"):
        """(line index, milliseconds) of each move of one engine: from the
        move or "go" that gave it the turn to its move."""
        times = []
        start = None
        for i, line in enumerate(self.lines):
            for m in TRAFFIC.finditer(line):
                ts, direction, who, text = (int(m.group(1)), m.group(2),
                                            m.group(3), m.group(4))
                cut = TRAFFIC.search(text)
                text = (text[:cut.start()] if cut else text).strip()
                if who != slot:
                    continue
                if direction == ">":
                    # "usermove" may come alone, its move in a second piece
                    if text.split(" ", 1)[0] in ("go", "usermove") or \
                            MOVE_WORD.match(text):
                        start = ts
                    elif text.split(" ", 1)[0] in ("new", "force", "result",
                                                    "setboard", "quit"):
                        start = None
                elif text.startswith("move ") and start is not None:
                    times.append((i, ts - start))
                    start = None
        return times

    def find_game_end(self, number, termination):
        ends = self.game_ends()
        if number < len(ends):
            return ends[number]
        for i in ends:
            if termination and termination in self.lines[i]:
                return i
        return ends[-1] if ends else None

    def excerpt(self, index, before=30, after=10):
        lo = max(0, index - before)
        hi = min(len(self.lines), index + after + 1)
        return "\n".join("    " + l for l in self.lines[lo:hi])


# --------------------------------------------------------- polyglot's log

# Lines of polyglot's log that mean trouble.  Its log lines read like
# "12.345 Engine->Adapter: bestmove e2e4" or "12.345 POLYGLOT ...".
POLYGLOT_FAULTS = [
    (re.compile(r"ILLEGAL MOVE|illegal engine move|Illegal move",
                re.IGNORECASE), "illegal move"),
    (re.compile(r"tellusererror"), "polyglot reported an error"),
    (re.compile(r"RECURSIVE ERROR"), "polyglot error"),
    (re.compile(r"child terminated with signal"), "engine killed by a signal"),
    (re.compile(r"child exited with status [1-9]"), "engine exit status"),
    (re.compile(r"Child wouldn't exit"), "engine did not quit"),
    (re.compile(r"Engine->Adapter: .*Error \(unknown command\): "
                r"(uci|isready|position|go|stop|ponderhit|quit|setoption)\b"),
     "engine refused a UCI command"),
    (re.compile(r"Engine->Adapter: bestmove (\(none\)|0000|a8a8)"),
     "engine gave no move"),
]


# polyglot puts "ponder" at the end: "go wtime 1 btime 2 movestogo 3 ponder".
GO_PONDER = r"Adapter->Engine: go\b.*\bponder\b"


NOISE = re.compile(r"Engine->Adapter: info |Adapter->GUI: +-?\d+ ")


class PolyglotLog(LogFile):
    """polyglot's log of one xboard run."""

    def faults(self):
        found = {}
        for i, line in enumerate(self.lines):
            for rx, what in POLYGLOT_FAULTS:
                if rx.search(line):
                    found.setdefault(what, []).append(i)
                    break
        return found

    def unanswered_go(self):
        """Indices of "go" commands that never got their "bestmove": UCI
        wants exactly one per "go", also for a stopped ponder search, and
        polyglot pairs them up in order.  At the end of the match polyglot
        sends "stop" and "quit" together: the engine may then answer the
        last search (the answer is logged after "quit") or quit at once, so
        only that one search may stay unanswered."""
        waiting = []
        quit_at = None
        self.overlaps = []
        for i, line in enumerate(self.lines):
            if re.search(r"Adapter->Engine: go\b", line):
                if waiting:
                    # A new search sent before the stopped one answered:
                    # where a lost "bestmove" most likely went missing.
                    self.overlaps.append(i)
                waiting.append(i)
            elif re.search(r"Engine->Adapter: bestmove\b", line) and waiting:
                waiting.pop(0)
            elif re.search(r"Adapter->Engine: quit\b", line):
                quit_at = i
        if len(waiting) == 1 and quit_at is not None and waiting[0] < quit_at:
            return []
        return waiting

    def count(self, rx):
        r = re.compile(rx)
        return sum(1 for line in self.lines if r.search(line))

    def excerpt(self, index, before=30, after=10):
        """Lines around index, without the engine's and polyglot's
        thinking output."""
        def noise(line):
            return NOISE.search(line) is not None
        picked = [index]
        i = index - 1
        while i >= 0 and len(picked) <= before:
            if not noise(self.lines[i]):
                picked.insert(0, i)
            i -= 1
        i = index + 1
        while i < len(self.lines) and len(picked) <= before + after:
            if not noise(self.lines[i]):
                picked.append(i)
            i += 1
        return "\n".join("    " + self.lines[j] for j in picked)
