#!/usr/bin/env python3
"""Gauntlet: Quelmar against chess engines that Debian ships, for an Elo
estimate per opponent and per protocol, every game checked.

The games are played under xboard without a window (-noGUI, on a private
Xvfb).  Quelmar plays in both of its protocols: as a WinBoard engine
("xboard": the plain executable) and as a UCI engine through polyglot
("uci": xboard -fUCI).  The opponents are WinBoard engines (fairymax,
hoichess, sjeng, phalanx, and gnuchess, started by gnuchess_xboard.py) or
UCI engines through polyglot (glaurung, toga2, stockfish at a chosen
Skill Level or UCI_Elo); --list-opponents shows them.  Missing packages are installed with apt-get.

A pairing is one opponent, one protocol, one clock and pondering off or
on; it is played as one xboard run of --games games (one engine process
each side), colours alternating, each start position from
gauntlet_openings.epd (balanced positions after well-known opening lines)
played once with each colour.  The clocks:
    40/60    40 moves in 1 minute (a new minute every 40 moves)
    60+1     1 minute + 1 second per move
    10+0.1   10 seconds + 0.1 second per move
    st1      1 second per move (any whole number of seconds: st2, ...)
All engines get a 16 MB hash table and one thread.  Runs go on two at a
time (--cores 2); a run with pondering on keeps two cores busy by itself
and so takes both.

Every game is checked: each move replayed by an independent move
generator, the result against the rules (mate, stalemate, repetition, the
50-move rule, insufficient material), the ending (time forfeit, crash,
illegal move, false claim, a game cut off), xboard's debug log (a legal
move refused, an essential command refused, two moves in a row), the
polyglot logs (illegal or missing "bestmove", the engine killed), on a
fixed time per move each move's time (xboard's flag is off there: over
the time by more than --st-grace, or half the moves under half the time,
is a fault), pondering as asked, and a stall: no move for a long time,
after which the run is stopped.  Each fault goes to Quelmar or to the
opponent where that can be told.  A sampler reads the peak resident
memory (VmHWM) of every Quelmar process once a second (over
--memory-limit is a fault).

Each game becomes a line of OUT/games.jsonl; OUT/runs/ keeps every run's
PGN, xboard debug log (both engines' traffic) and polyglot logs, and
OUT/all-games.pgn collects the games.  The report (printed, and written
to OUT/results.md) is computed from all of games.jsonl, so --append adds
a run to the earlier ones; --report only rewrites the report.

Not part of the test command; run it by hand after a release build:
    scripts/build.sh release && scripts/gauntlet.py
Examples:
    scripts/gauntlet.py --out /tmp/g --clocks 10+0.1 --ponder off
    scripts/gauntlet.py --out /tmp/g --append --opponents fairymax,sjeng \\
        --clocks 40/60,st1 --protocols uci --games 4
    scripts/gauntlet.py --out /tmp/g --report
The report's table per clock gives the time a game takes at each clock,
to plan a longer run.  The exit status is 1 when a game of this run shows a
fault of Quelmar, or a run broke off.
"""

import argparse
import hashlib
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)  # matchkit sits beside this script
from matchkit.checks import check_pondering, rules_problems  # noqa: E402
from matchkit.logs import (ESSENTIAL_COMMANDS, GO_PONDER,  # noqa: E402
                           MOVE_RESETS, MOVE_WORD, TRAFFIC, UNKNOWN_COMMAND,
                           DebugLog, PolyglotLog)
from matchkit.elo import format_elo  # noqa: E402
from matchkit.memory import MemorySampler  # noqa: E402
from matchkit.pgn import (ABNORMAL_END, RESULTS, movetext_tokens,  # noqa: E402
                          parse_pgn, quelmar_score)
from matchkit.programs import (ScratchDir, XServer,  # noqa: E402
                               find_tool, install_signal_handlers, log,
                               require_tools)
from matchkit.rules import Position, Replay  # noqa: E402
from matchkit.xboard import Setting, run_xboard_match  # noqa: E402

OPENINGS = os.path.join(HERE, "gauntlet_openings.epd")
ENGINE_WORD = "Quelmar"
QUELMAR, OPPONENT, UNKNOWN = "quelmar", "opponent", "unattributed"


# --------------------------------------------------------------- opponents

class Opponent:
    """How xboard starts one opponent: `program` from `package`, as a
    WinBoard engine or (uci=True) through polyglot, with UCI or WinBoard
    options set through xboard's -secondOptions."""

    def __init__(self, name, package, program, uci=False, options=(),
                 arguments=(), commands=(), launcher=None, note=""):
        self.name = name
        self.package = package
        self.program = program
        self.uci = uci
        self.options = list(options)
        self.arguments = list(arguments)    # on its command line
        self.commands = list(commands)      # sent before every game
        self.launcher = launcher            # starts the program, if any
        self.note = note

    def command_line(self, path):
        """xboard's -scp: the program found at `path` with its arguments,
        behind its launcher."""
        return " ".join(([self.launcher] if self.launcher else []) +
                        [path] + self.arguments)

    def xboard_args(self):
        """xboard's options for it as the second engine, but -scp."""
        args = []
        if self.uci:
            args.append("-sUCI")
        if self.options:
            args += ["-secondOptions", ",".join(self.options)]
        if self.commands:
            # xboard's own start of a game first, as its default has it
            args += ["-secondInitString",
                     "".join(c + "\n" for c in ["new", "random"] +
                             self.commands)]
        return args

    def describe(self):
        how = "UCI through polyglot (-sUCI)" if self.uci else "WinBoard"
        opts = (", options " + ", ".join(self.options)) if self.options else ""
        line = (", as '%s'" % self.command_line(self.program)
                if self.arguments or self.launcher else "")
        sent = (", sent '%s'" % "', '".join(self.commands)
                if self.commands else "")
        return "%-18s %s, package %s%s%s%s%s" % (
            self.name, how, self.package, line, opts, sent,
            ("; " + self.note) if self.note else "")


OPPONENTS = [
    Opponent("fairymax", "fairymax", "fairymax"),
    Opponent("hoichess", "hoichess", "hoichess"),
    Opponent("sjeng", "sjeng", "sjeng"),
    Opponent("phalanx", "phalanx", "phalanx"),
    # glaurung starts two search threads unless told otherwise.
    Opponent("glaurung", "glaurung", "glaurung", uci=True,
             options=["Threads=1"]),
    Opponent("toga2", "toga2", "toga2", uci=True,
             options=["Number of Threads=1"]),
    # GNU Chess plays as a WinBoard engine: its UCI front end stops on its
    # own assertion (engine.cc:558, nread < BUF_SIZE-1) now and then, which
    # ended 40-game matches after 4 to 32 games.  In xboard mode it can
    # hang as it starts, which gnuchess_xboard.py gets it past.  It
    # announces no "memory" feature, so the hash size goes on its command
    # line (its default is 256 MB); its search has one thread.
    Opponent("gnuchess", "gnuchess", "gnuchess",
             launcher=os.path.join(HERE, "gnuchess_xboard.py"),
             arguments=["--xboard", "--memory=16"], commands=["book off"]),
]
STOCKFISH_SKILL = re.compile(r"stockfish-skill(\d+)")
STOCKFISH_ELO = re.compile(r"stockfish-elo(\d+)")

# From the weakest to the strongest, as Quelmar 1.64 met them in short
# runs: fairymax and hoichess below it, sjeng about level, stockfish at
# Skill Level 4 below it and at 5 about level, phalanx above it and
# glaurung far above (toga2 stands with glaurung).
DEFAULT_OPPONENTS = ["fairymax", "hoichess", "sjeng", "stockfish-skill4",
                     "stockfish-skill5", "phalanx", "glaurung"]


def opponent_named(name):
    for o in OPPONENTS:
        if o.name == name:
            return o
    m = STOCKFISH_SKILL.fullmatch(name)
    if m and 0 <= int(m.group(1)) <= 20:
        return Opponent(name, "stockfish", "stockfish", uci=True,
                        options=["Skill Level=%s" % m.group(1)])
    m = STOCKFISH_ELO.fullmatch(name)
    if m and 1350 <= int(m.group(1)) <= 2850:
        return Opponent(name, "stockfish", "stockfish", uci=True,
                        options=["UCI_LimitStrength=1",
                                 "UCI_Elo=%s" % m.group(1)])
    return None


def list_opponents():
    lines = ["opponents (name, how xboard starts it):"]
    lines += ["  " + o.describe() for o in OPPONENTS]
    lines.append("  %-18s UCI through polyglot (-sUCI), package stockfish, "
                 "option Skill Level=N (0-20)" % "stockfish-skillN")
    lines.append("  %-18s UCI through polyglot (-sUCI), package stockfish, "
                 "options UCI_LimitStrength=1, UCI_Elo=N (1350-2850)"
                 % "stockfish-eloN")
    lines.append("default: " + ",".join(DEFAULT_OPPONENTS))
    return "\n".join(lines)


# ------------------------------------------------------------------ clocks

class Clock(Setting):
    """One clock with pondering off or on, a matchkit Setting that also
    takes a fixed time per move ("stN")."""

    def __init__(self, name, ponder=False, max_moves=0):
        self.name = name
        self.search_time = None
        m_mps = re.fullmatch(r"(\d+)/(\d+)", name)
        m_inc = re.fullmatch(r"(\d+)\+(\d+(?:\.\d+)?)", name)
        m_st = re.fullmatch(r"st(\d+)", name)
        pond = "ponder" if ponder else "noponder"
        if m_mps:
            moves, base = int(m_mps.group(1)), int(m_mps.group(2))
            title = "%d moves in %d s" % (moves, base)
            super().__init__("%sin%s-%s" % (moves, base, pond), title, base,
                             moves_per_session=moves, ponder=ponder,
                             max_moves=max_moves)
        elif m_inc:
            base, inc = int(m_inc.group(1)), float(m_inc.group(2))
            title = "%d s + %g s per move" % (base, inc)
            super().__init__("%s-%s" % (name, pond), title, base,
                             increment=inc, ponder=ponder,
                             max_moves=max_moves)
        elif m_st and int(m_st.group(1)) > 0:
            self.search_time = int(m_st.group(1))
            title = "%d s per move" % self.search_time
            super().__init__("%s-%s" % (name, pond), title,
                             self.search_time, ponder=ponder,
                             max_moves=max_moves)
        else:
            raise ValueError("unknown clock %r (40/60, 60+1, 10+0.1, st1)"
                             % name)
        self.title += ", pondering " + ("on" if ponder else "off")

    def xboard_args(self):
        if self.search_time is None:
            return super().xboard_args()
        return ["-searchTime", "%d:%02d" % divmod(self.search_time, 60),
                "-ponder" if self.ponder else "-xponder"]

    def longest_game(self, max_moves):
        if self.search_time is None:
            return super().longest_game(max_moves)
        return 2 * self.search_time * max_moves + 120

    def stall_limit(self):
        """Seconds without a move or a new game after which a run counts
        as stalled: longer than any one move can take on this clock."""
        if self.search_time is not None:
            return 2 * self.search_time + 60
        return self.base_seconds + float(self.increment or 0) + 60


DEFAULT_CLOCKS = ["40/60", "60+1", "10+0.1", "st1"]


# ----------------------------------------------------------------- openings

def load_openings(path=OPENINGS):
    """The start positions of the EPD file, each as (FEN, name); every
    position is checked against the opening line written beside it."""
    openings = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 4)
            if len(fields) < 5:
                raise ValueError("%s:%d: not an EPD line" % (path, number))
            ops = dict((k, v.strip().strip('"')) for k, v in
                       re.findall(r'(\w+)\s+("[^"]*"|[^;]*);', fields[4]))
            epd = " ".join(fields[:4])
            moves = ops.get("c0", "")
            pos = Position()
            for tok in movetext_tokens(moves):
                move = pos.parse_san(tok)
                if move is None:
                    raise ValueError("%s:%d: %s is illegal in %s"
                                     % (path, number, tok, moves))
                pos.make(move)
            pos.fullmove = int(ops.get("fmvn", "1"))
            fen = pos.fen()
            if " ".join(fen.split()[:4]) != epd:
                raise ValueError("%s:%d: %s leads to %s, not %s"
                                 % (path, number, moves, fen, epd))
            openings.append((fen, ops.get("id", "?")))
    if not openings:
        raise ValueError("%s holds no position" % path)
    return openings


def opening_index(key, earlier_games, count):
    """First opening of a pairing: a fixed place for the pairing, moved on
    by the games it already played in earlier runs."""
    h = int(hashlib.sha1(key.encode()).hexdigest()[:8], 16)
    return (h + (earlier_games + 1) // 2) % count


# ---------------------------------------------------------------- checking

def engine_of(slot):
    return QUELMAR if slot == "first" else OPPONENT


def colour_owner(game, colour):
    """QUELMAR or OPPONENT for the side "w" or "b" of a saved game."""
    name = game.white if colour == "w" else game.black
    return QUELMAR if ENGINE_WORD in name else OPPONENT


def loser(game):
    if game.result == "1-0":
        return colour_owner(game, "b")
    if game.result == "0-1":
        return colour_owner(game, "w")
    return UNKNOWN


def ending_faults(game, stall):
    """Faults that the game's closing comment tells: (who, cause, detail)."""
    term, faults = game.termination, []
    if game.result not in RESULTS or "xboard exit" in term:
        if stall:
            faults.append((stall[0], "stall", stall[1]))
        else:
            faults.append((UNKNOWN, "unfinished",
                           "result %r {%s}" % (game.result, term)))
    elif re.search(r"wins on time", term):
        faults.append((loser(game), "time forfeit", term))
    elif re.search(r"exited unexpectedly|exits in draw|crash|died|"
                   r"Error (writing to|reading from) (first|second)", term,
                   re.I):
        m = re.search(r"\b(first|second)\b", term)
        faults.append((engine_of(m.group(1)) if m else loser(game),
                       "crash", term))
    elif re.search(r"False illegal-move claim", term):
        faults.append((loser(game), "legal move refused", term))
    elif re.search(r"False (win|draw) claim", term):
        faults.append((loser(game), "false claim", term))
    elif re.search(r"illegal|invalid|forfeit", term, re.I):
        faults.append((loser(game), "illegal move", term))
    elif ABNORMAL_END.search(term) or not term:
        faults.append((loser(game), "abnormal ending", "{%s}" % term))
    return faults


def debug_faults(dbg):
    """Faults in xboard's debug log: (line index, who, cause, detail)."""
    found = []
    moved = {}
    for i, direction, slot, text in dbg.traffic():
        who = engine_of(slot)
        if direction == "<":
            m = re.match(r"Illegal move(?: \([^)]*\))?: *(\S+)", text)
            if m:
                word = m.group(1)
                if MOVE_WORD.match(word) or re.match(r"[A-Za-z]+\d", word):
                    found.append((i, who, "legal move refused", text))
                elif word in ESSENTIAL_COMMANDS:
                    found.append((i, who, "protocol error",
                                  "refused '%s': %s" % (word, text)))
                continue
            m = UNKNOWN_COMMAND.search(text)
            if m and m.group(1) in ESSENTIAL_COMMANDS:
                found.append((i, who, "protocol error",
                              "refused '%s'" % m.group(1)))
            if text.startswith("tellusererror"):
                # polyglot tells how its engine ended
                dead = re.search(r"child (terminated with signal|exited)",
                                 text)
                found.append((i, who, "crash" if dead else "protocol error",
                              text))
            if text.startswith("move "):
                if moved.get(slot):
                    found.append((i, who, "protocol error",
                                  "moved twice in a row: " + text))
                moved[slot] = True
        else:
            word = text.split(" ", 1)[0]
            if word in MOVE_RESETS or MOVE_WORD.match(text):
                moved[slot] = False
    for i, line in enumerate(dbg.lines):
        if TRAFFIC.search(line):
            continue
        m = re.search(r"(first|second) chess program .*exited unexpectedly|"
                      r"(first|second) program exits", line)
        if m:
            slot = m.group(1) or m.group(2)
            found.append((i, engine_of(slot), "crash", line.strip()))
        elif re.search(r"Failed to start (first|second)", line):
            slot = re.search(r"(first|second)", line).group(1)
            found.append((i, engine_of(slot), "crash", line.strip()))
        m = re.search(r'Illegal move "([^"]*)" from (first|second)', line)
        if m:
            found.append((i, engine_of(m.group(2)), "illegal move",
                          line.strip()))
        if "seems stuck" in line:
            found.append((i, UNKNOWN, "stall", line.strip()))
    return sorted(found)


def polyglot_faults(plog, who):
    """Faults in one polyglot log: (game index, who, cause, detail); the
    game is told by the "result" and "new" commands before the line."""
    if not plog.lines:
        return []
    starts = [i for i, line in enumerate(plog.lines)
              if re.search(r"GUI->Adapter: new\b", line)]

    def game_at(i):
        # xboard sends "new" once at start-up and once before every game.
        return max(0, sum(1 for s in starts if s < i) - 2)

    causes = {"illegal move": "illegal move",
              "engine killed by a signal": "crash",
              "engine exit status": "crash"}
    found = []
    for what, where in plog.faults().items():
        for i in where:
            found.append((game_at(i), who, causes.get(what, "protocol error"),
                          "%s: %s" % (what, plog.lines[i].strip()[:200])))
    for i in plog.unanswered_go():
        found.append((game_at(i), who, "protocol error",
                      "'go' never answered with 'bestmove' (%s line %d)"
                      % (os.path.basename(plog.path), i + 1)))
    return found


def game_of_line(spans, index, games):
    for n, (_, end, _) in enumerate(spans):
        if index <= end:
            return min(n, max(games - 1, 0))
    return max(games - 1, 0)


# ---------------------------------------------------------------- watchdog

class Watchdog(threading.Thread):
    """Reads the debug log of a running xboard as it grows and stops the
    run when no engine moved and no game began or ended for `limit`
    seconds; remembers which engine xboard was waiting for."""

    def __init__(self, workdir, debug, limit, xboard, poll=2.0):
        super().__init__(daemon=True)
        self.poll = poll
        self.workdir = os.path.realpath(workdir)
        self.debug = debug
        self.limit = limit
        self.xboard = os.path.realpath(xboard)
        self.stop = threading.Event()
        self.fired = None          # (who, detail) when it stopped the run

    def run(self):
        offset, rest = 0, b""
        last = time.monotonic()
        waiting_move = waiting_pong = None
        tail = []
        while not self.stop.wait(self.poll):
            try:
                with open(self.debug, "rb") as f:
                    f.seek(offset)
                    data = f.read()
            except OSError:
                data = b""
            offset += len(data)
            lines = (rest + data).split(b"\n")
            rest = lines.pop()
            for raw in lines:
                line = raw.decode(errors="replace")
                tail = (tail + [line])[-15:]
                m = TRAFFIC.search(line)
                if not m:
                    if line.startswith(("GameEnds(", "Reset(")):
                        last = time.monotonic()
                        waiting_move = None
                    continue
                direction, slot, text = m.group(2), m.group(3), m.group(4)
                if direction == "<" and text.startswith("move "):
                    waiting_move = None
                    last = time.monotonic()
                elif direction == "<" and text.startswith("pong"):
                    waiting_pong = None
                elif direction == ">" and (
                        text.split(" ", 1)[0] in ("go", "usermove") or
                        MOVE_WORD.match(text)):
                    waiting_move = slot
                elif direction == ">" and text.startswith("ping"):
                    waiting_pong = slot
            if time.monotonic() - last > self.limit:
                slot = waiting_pong or waiting_move
                who = engine_of(slot) if slot else UNKNOWN
                what = ("no 'pong' from the %s engine" % slot if waiting_pong
                        else "no move from the %s engine" % slot if slot
                        else "no progress")
                self.fired = (who, "%s for %.0f s; the run was stopped; "
                              "last lines of the debug log:\n%s"
                              % (what, self.limit, "\n".join(tail)))
                self.kill_xboard()
                return

    def kill_xboard(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % pid) != self.xboard:
                    continue
                if os.path.realpath(os.readlink("/proc/%s/cwd" % pid)) \
                        != self.workdir:
                    continue
                os.killpg(int(pid), signal.SIGTERM)
            except OSError:
                continue


# ------------------------------------------------------------------ report

CAUSES = ["time forfeit", "crash", "stall", "illegal move",
          "legal move refused", "false claim", "protocol error",
          "wrong result", "abnormal ending", "pondering", "time overrun",
          "time unused", "memory", "unfinished", "setup"]


def load_records(out):
    path = os.path.join(out, "games.jsonl")
    records = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                if line.strip():
                    records.append(json.loads(line))
    return records


def tally(records):
    w = sum(1 for r in records if r["score"] == 1.0)
    d = sum(1 for r in records if r["score"] == 0.5)
    l = sum(1 for r in records if r["score"] == 0.0)
    return w, d, l


def table(head, rows):
    out = ["| " + " | ".join(head) + " |",
           "|" + "|".join("---" if i == 0 else "---:"
                          for i in range(len(head))) + "|"]
    for row in rows:
        out.append("| " + " | ".join(str(c) for c in row) + " |")
    return "\n".join(out)


def score_row(label, proto, recs):
    w, d, l = tally(recs)
    n = w + d + l
    elo, margin = format_elo(w, d, l)
    q_faults = sum(1 for r in recs if any(f["who"] == QUELMAR
                                          for f in r["faults"]))
    o_faults = sum(1 for r in recs if any(f["who"] == OPPONENT
                                          for f in r["faults"]))
    return [label, proto, len(recs), w, d, l,
            "%.1f%%" % (100.0 * (w + 0.5 * d) / n) if n else "",
            elo, margin, q_faults, o_faults]


def report(records, out):
    lines = ["# Quelmar gauntlet", ""]
    engines = sorted({r.get("engine_name", "?") for r in records})
    lines.append("%d game(s); Quelmar as %s; from %s to %s." % (
        len(records), ", ".join(engines),
        min((r["date"] for r in records), default="-"),
        max((r["date"] for r in records), default="-")))
    lines.append("")
    lines.append("Score and Elo difference (Quelmar minus opponent, 95% "
                 "margin) per opponent and protocol, over all clocks and "
                 "pondering; faults: games with a fault of Quelmar, of the "
                 "opponent.")
    lines.append("")
    head = ["opponent", "protocol", "games", "wins", "draws", "losses",
            "score", "Elo", "95%", "Quelmar faults", "opponent faults"]
    rows = []
    opponents = []
    for r in records:
        if r["opponent"] not in opponents:
            opponents.append(r["opponent"])
    for opp in opponents:
        for proto in ("xboard", "uci"):
            recs = [r for r in records
                    if r["opponent"] == opp and r["protocol"] == proto]
            if recs:
                label = opp
                names = {r.get("opponent_name") for r in recs} - {None}
                if names:
                    label += " (%s)" % ", ".join(sorted(names))
                rows.append(score_row(label, proto, recs))
    for proto in ("xboard", "uci"):
        recs = [r for r in records if r["protocol"] == proto]
        if recs:
            rows.append(score_row("all opponents", proto, recs))
    if records:
        rows.append(score_row("all opponents", "both", records))
    lines.append(table(head, rows))
    lines.append("")

    lines.append("Abnormal endings and other faults by cause (games):")
    lines.append("")
    rows = []
    for cause in CAUSES + sorted({f["cause"] for r in records
                                  for f in r["faults"]} - set(CAUSES)):
        counts = [sum(1 for r in records
                      if any(f["cause"] == cause and f["who"] == who
                             for f in r["faults"]))
                  for who in (QUELMAR, OPPONENT, UNKNOWN)]
        if any(counts):
            rows.append([cause] + counts)
    if rows:
        lines.append(table(["cause", "Quelmar", "opponents",
                            "unattributed"], rows))
    else:
        lines.append("None.")
    lines.append("")

    lines.append("Per clock: score, time per game (from its first "
                 "command to its end) and Quelmar's peak resident memory:")
    lines.append("")
    rows = []
    clocks = []
    for r in records:
        if (r["clock"], r["ponder"]) not in clocks:
            clocks.append((r["clock"], r["ponder"]))
    for clock, ponder in clocks:
        recs = [r for r in records
                if r["clock"] == clock and r["ponder"] == ponder]
        w, d, l = tally(recs)
        secs = [r["seconds"] for r in recs if r.get("seconds")]
        peaks = [r["peak_kb"] for r in recs if r.get("peak_kb")]
        plies = [r["plies"] for r in recs]
        timed = [r for r in recs if "moves_over_time" in r]
        rows.append([clock, "on" if ponder else "off", len(recs),
                     "%+d =%d -%d" % (w, d, l),
                     "%.0f" % (sum(secs) / len(secs)) if secs else "",
                     "%.0f" % max(secs) if secs else "",
                     "%.0f" % (sum(plies) / len(plies) / 2) if plies else "",
                     "%.1f" % (max(peaks) / 1024.0) if peaks else "",
                     "%d, %d ms" % (sum(r["moves_over_time"] for r in timed),
                                    max(r["longest_move_ms"] for r in timed))
                     if timed else ""])
    if rows:
        lines.append(table(["clock", "ponder", "games", "result",
                            "mean s/game", "max s/game", "mean moves",
                            "peak MB", "Quelmar moves over a fixed time, "
                            "longest"], rows))
    lines.append("")

    faulty = [r for r in records if r["faults"]]
    if faulty:
        lines.append("Games with faults:")
        lines.append("")
        for r in faulty:
            for f in r["faults"]:
                lines.append("- %s game %d (%s, %s, %s, pondering %s): %s, "
                             "%s: %s" % (
                                 r["run"], r["game"], r["opponent"],
                                 r["protocol"], r["clock"],
                                 "on" if r["ponder"] else "off", f["who"],
                                 f["cause"],
                                 f["detail"].splitlines()[0][:300]
                                 if f["detail"] else ""))
        lines.append("")
    text = "\n".join(lines)
    with open(os.path.join(out, "results.md"), "w") as f:
        f.write(text)
    return text


# -------------------------------------------------------------------- runs

class Job:
    def __init__(self, opponent, protocol, clock, games, first_opening):
        self.opponent = opponent
        self.protocol = protocol
        self.clock = clock
        self.games = games
        self.first_opening = first_opening
        self.cores = 2 if clock.ponder else 1

    def key(self):
        return "%s/%s/%s/%s" % (self.opponent.name, self.protocol,
                                self.clock.name, self.clock.ponder)

    def title(self):
        return "%s, %s, %s" % (self.opponent.name,
                               "UCI through polyglot" if self.protocol == "uci"
                               else "WinBoard", self.clock.title)


def write_positions(path, openings, first, games):
    """The run's start positions in xboard's order: each one twice, once
    with each colour (-loadPositionIndex -2)."""
    chosen = []
    with open(path, "w") as f:
        for k in range((games + 1) // 2):
            fen, name = openings[(first + k) % len(openings)]
            f.write(fen + "\n")
            chosen.append((first + k) % len(openings))
    return chosen


def play_run(job, number, out, tools, quelmar, display, openings,
             engine_options=""):
    tag = "%04d-%s-%s-%s" % (number, job.opponent.name, job.protocol,
                             job.clock.tag.replace("/", "in"))
    workdir = os.path.join(out, "runs", tag)
    oppdir = os.path.join(workdir, "opponent")
    os.makedirs(oppdir)
    positions = os.path.join(workdir, "positions.fen")
    chosen = write_positions(positions, openings, job.first_opening, job.games)
    polyglot = tools["polyglot"]
    extra = job.opponent.xboard_args() + [
        "-sd", oppdir,
        "-adapterCommand",
        '%s -noini -log true -lf "%%fd/polyglot.log" -ec "%%fcp" -ed "%%fd"'
        % polyglot,
        "-loadPositionFile", positions, "-loadPositionIndex", "-2",
        "-defaultHashSize", "16", "-defaultCacheSizeEGTB", "0",
        "-pgnExtendedInfo", "true",
    ]
    if job.protocol == "uci":
        extra.append("-fUCI")
    if engine_options:
        extra += ["-firstOptions", engine_options]
    if job.clock.search_time is not None:
        # xboard would flag a move at the first millisecond over the time;
        # the checks measure each move instead (--st-grace).
        extra += ["-autoCallFlag", "false"]
    max_moves = job.clock.max_moves or 250
    timeout = job.games * (job.clock.longest_game(max_moves) + 5) + 60
    watchdog = Watchdog(workdir, os.path.join(workdir, "xboard.debug"),
                        job.clock.stall_limit(), tools["xboard"])
    watchdog.start()
    run = run_xboard_match(
        tools["xboard"], display, workdir, job.clock, job.games,
        first_cmd=quelmar, first_dir=workdir,
        fairymax=job.opponent.command_line(tools[job.opponent.program]),
        timeout=timeout, extra_args=extra)
    watchdog.stop.set()
    watchdog.join()
    return tag, run, watchdog.fired, chosen


def fixed_time_faults(own, seconds, grace):
    """(cause, detail) for the moves of one game on a fixed time per move,
    given as (debug log line, milliseconds): moves over the time by more
    than the grace, and a search cut short (half the moves under half the
    time)."""
    limit = seconds * 1000
    faults = []
    times = sorted(t for _, t in own)
    if len(times) >= 6 and times[len(times) // 2] < limit / 2:
        first = ", ".join(str(t) for _, t in own[:12])
        faults.append(("time unused",
                       "median move time %d ms of %d ms; the first moves "
                       "took %s ms" % (times[len(times) // 2], limit, first)))
    late = [(i, t) for i, t in own if t > limit + grace * 1000]
    if late:
        i, t = max(late, key=lambda it: it[1])
        faults.append(("time overrun",
                       "%d move(s) over %.2f s, the longest %d ms "
                       "(xboard.debug line %d)" % (len(late), seconds + grace,
                                                   t, i + 1)))
    return faults


def place_games(games, expected):
    """The saved games in match order, None where a game is missing: xboard
    numbers them in the Round tag and saves no game without a move."""
    placed = [None] * max(expected, len(games))
    for k, game in enumerate(games):
        try:
            n = int(game.tags.get("Round", "")) - 1
        except ValueError:
            n = k
        if not 0 <= n < len(placed) or placed[n] is not None:
            n = placed.index(None) if None in placed else len(placed)
            if n == len(placed):
                placed.append(None)
        placed[n] = game
    return placed


def check_run(job, tag, run, stall, chosen, openings, peak_kb,
              engine_name, st_grace=0.1):
    """Checks one run and returns its games as records, plus lines to show."""
    shown = []
    games = place_games(parse_pgn(run.pgn), job.games)
    dbg = DebugLog(run.debug)
    spans = dbg.game_spans()
    n_games = len(games)
    per_game = [[] for _ in range(n_games)]

    def add(n, who, cause, detail):
        entry = {"who": who, "cause": cause, "detail": detail}
        if entry not in per_game[n]:
            per_game[n].append(entry)

    for i, who, cause, detail in debug_faults(dbg):
        n = game_of_line(spans, i, n_games)
        add(n, who, cause, "%s line %d: %s" % (
            os.path.basename(run.debug), i + 1, detail))
        shown.append("  --- %s, %s: %s, xboard.debug line %d ---\n%s"
                     % (tag, who, cause, i + 1, dbg.excerpt(i, 25, 5)))
    logs = []
    if job.protocol == "uci":
        logs.append((os.path.join(run.workdir, "polyglot.log"), QUELMAR))
    if job.opponent.uci:
        logs.append((os.path.join(run.workdir, "opponent", "polyglot.log"),
                     OPPONENT))
    for path, who in logs:
        plog = PolyglotLog(path)
        if not plog.lines:
            add(n_games - 1, who, "protocol error", "no polyglot log " + path)
        for n, w, cause, detail in polyglot_faults(plog, who):
            if stall and re.search(r"signal (9|15)\b|wouldn't exit|never "
                                   r"answered", detail):
                continue    # how the stopped run ended, not a fault more
            add(min(n, n_games - 1), w, cause, detail)
    if job.protocol == "uci":
        # go ... ponder exactly when pondering is on
        plog = PolyglotLog(os.path.join(run.workdir, "polyglot.log"))
        ponder_go = plog.count(GO_PONDER)
        if job.clock.ponder and ponder_go == 0 and \
                sum(1 for x in games if x) >= 2:
            add(n_games - 1, QUELMAR, "pondering",
                "polyglot never sent 'go ... ponder' (whole run)")
        if not job.clock.ponder and ponder_go:
            add(n_games - 1, QUELMAR, "pondering",
                "'go ... ponder' sent %d time(s) with pondering off"
                % ponder_go)
    stretches, ponder_problems = check_pondering(run, dbg)
    for p in ponder_problems:
        if "never thought" in p and sum(1 for x in games if x) < 2:
            continue
        add(n_games - 1, QUELMAR, "pondering", p + " (whole run)")

    records = []
    for n in range(n_games):
        game = games[n]
        opening = chosen[(n // 2) % len(chosen)] if chosen else None
        rec = {"run": tag, "game": n + 1, "opponent": job.opponent.name,
               "protocol": job.protocol, "clock": job.clock.name,
               "ponder": job.clock.ponder, "opening": opening,
               "opening_name": openings[opening][1] if opening is not None
               else None,
               "engine_name": engine_name,
               "date": time.strftime("%Y-%m-%d %H:%M:%S"),
               "peak_kb": peak_kb,
               "seconds": spans[n][2] if n < len(spans) else None}
        if game is None:
            rec.update({"white": None, "black": None, "result": None,
                        "termination": None, "plies": 0, "score": None,
                        "opponent_name": None})
            if stall:
                add(n, stall[0], "stall", stall[1])
            else:
                add(n, UNKNOWN, "unfinished",
                    "game not saved (xboard %s)" % (
                        "stopped after its time-out" if run.timed_out
                        else "exit status %s" % run.returncode))
        else:
            quelmar_white = ENGINE_WORD in game.white
            rec.update({"white": game.white, "black": game.black,
                        "result": game.result,
                        "termination": game.termination,
                        "score": quelmar_score(game, ENGINE_WORD),
                        "quelmar_colour": "white" if quelmar_white
                        else "black",
                        "opponent_name": game.black if quelmar_white
                        else game.white})
            if ENGINE_WORD in game.white and ENGINE_WORD in game.black or \
                    (ENGINE_WORD not in game.white and
                     ENGINE_WORD not in game.black):
                add(n, UNKNOWN, "abnormal ending",
                    "players %s - %s" % (game.white, game.black))
            if quelmar_white != (n % 2 == 0):
                add(n, UNKNOWN, "setup", "colours do not alternate: "
                    "Quelmar should have %s" % ("White" if n % 2 == 0
                                                 else "Black"))
            wanted = openings[opening][0] if opening is not None else None
            if wanted and game.tags.get("FEN", "").split()[:4] != \
                    wanted.split()[:4]:
                add(n, UNKNOWN, "setup", "start position %r, not %r (%s)"
                    % (game.tags.get("FEN"), wanted, rec["opening_name"]))
            replay = Replay(game.tags.get("FEN"),
                            movetext_tokens(game.movetext))
            rec["plies"] = replay.plies
            for who, cause, detail in ending_faults(game, stall):
                add(n, who, cause, detail)
            for side, cause, detail in rules_problems(game, replay):
                add(n, colour_owner(game, side) if side else UNKNOWN, cause,
                    detail)
            if job.clock.search_time is not None:
                own = [(i, t) for i, t in dbg.think_times()
                       if game_of_line(spans, i, n_games) == n]
                rec["moves_over_time"] = sum(
                    1 for _, t in own if t > job.clock.search_time * 1000)
                rec["longest_move_ms"] = max([t for _, t in own] + [0])
                for cause, detail in fixed_time_faults(
                        own, job.clock.search_time, st_grace):
                    add(n, QUELMAR, cause, detail)
        rec["faults"] = per_game[n]
        records.append(rec)
    if run.timed_out:
        shown.append("  --- %s: xboard still running after %.0f s, "
                     "stopped; last lines of its debug log ---\n%s"
                     % (tag, run.seconds, dbg.tail(30)))
    return records, shown


# ------------------------------------------------------------------ driver

def install_missing(opponents):
    """apt-get installs the programs that are missing."""
    wanted = {"xboard": "xboard", "polyglot": "polyglot", "Xvfb": "xvfb"}
    for o in opponents:
        wanted[o.program] = o.package
    missing = sorted({pkg for prog, pkg in wanted.items()
                      if not find_tool(prog)})
    if missing:
        log("installing %s" % " ".join(missing))
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-qq",
                               "--no-install-recommends"] + missing,
                       check=True, env=env)
    return require_tools(list(wanted))


def split_list(values):
    out = []
    for v in values or []:
        out += [x for x in re.split(r"[,\s]+", v) if x]
    return out


def engine_name_of(quelmar):
    """The name the engine gives itself to xboard, for the report."""
    try:
        p = subprocess.run([quelmar], input="xboard\nprotover 2\nquit\n",
                           capture_output=True, text=True, timeout=20,
                           cwd="/tmp")
        m = re.search(r'myname="([^"]*)"', p.stdout)
        return m.group(1) if m else "?"
    except (OSError, subprocess.SubprocessError):
        return "?"


def main(argv):
    p = argparse.ArgumentParser(
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", default=os.path.join(ROOT, "build", "release",
                                                    "quelmar"),
                   help="the Quelmar executable (default: the release build)")
    p.add_argument("--engine-options", default="",
                   help="Quelmar's own options, as xboard's -firstOptions: "
                   "comma-separated NAME=VALUE with the names the engine "
                   "lists (a check is 1 or 0), e.g. 'Limit Strength=1,"
                   "Elo=1600' (WinBoard) or 'UCI_LimitStrength=1,"
                   "UCI_Elo=1600' (UCI)")
    p.add_argument("--opponents", action="append",
                   help="comma-separated names (default: %s)"
                   % ",".join(DEFAULT_OPPONENTS))
    p.add_argument("--clocks", action="append",
                   help="comma-separated clocks (default: %s)"
                   % ",".join(DEFAULT_CLOCKS))
    p.add_argument("--protocols", action="append",
                   help="xboard, uci or both (default: both)")
    p.add_argument("--ponder", action="append",
                   help="off, on or both (default: both)")
    p.add_argument("--games", type=int, default=2,
                   help="games per pairing (opponent, protocol, clock, "
                        "pondering); even, so that each start position is "
                        "played with both colours (default 2)")
    p.add_argument("--out", default=os.path.join(ROOT, "build", "gauntlet"),
                   help="output directory (default build/gauntlet)")
    p.add_argument("--append", action="store_true",
                   help="add to the results already in the output directory")
    p.add_argument("--report", action="store_true",
                   help="only recompute the report from the output directory")
    p.add_argument("--cores", type=int, default=2,
                   help="cores to keep busy: runs without pondering take "
                        "one, with pondering two (default 2)")
    p.add_argument("--memory-limit", type=float, default=64,
                   help="a peak resident memory of Quelmar above this many "
                        "MB is a fault (default 64; its hash table is 16)")
    p.add_argument("--st-grace", type=float, default=0.1,
                   help="on a fixed time per move, a move of Quelmar that "
                        "takes longer than the time plus this many seconds "
                        "is a fault (default 0.1; xboard's own flag is off "
                        "there, and the report counts every move over the "
                        "time)")
    p.add_argument("--max-moves", type=int, default=0,
                   help="adjudicate a game drawn after this many moves "
                        "(default 0: never)")
    p.add_argument("--openings", default=OPENINGS,
                   help="EPD file of start positions")
    p.add_argument("--list-opponents", action="store_true")
    args = p.parse_args(argv)

    if args.list_opponents:
        log(list_opponents())
        return 0
    out = os.path.abspath(args.out)
    if args.report:
        records = load_records(out)
        if not records:
            p.error("no games in %s" % out)
        log(report(records, out))
        return 0

    names = split_list(args.opponents) or DEFAULT_OPPONENTS
    opponents = []
    for name in names:
        o = opponent_named(name)
        if o is None:
            p.error("unknown opponent %r\n%s" % (name, list_opponents()))
        opponents.append(o)
    protocols = split_list(args.protocols) or ["both"]
    protocols = ["xboard", "uci"] if "both" in protocols else protocols
    ponders = split_list(args.ponder) or ["both"]
    ponders = [False, True] if "both" in ponders else \
        [x == "on" for x in ponders]
    if set(protocols) - {"xboard", "uci"} or \
            set(split_list(args.ponder)) - {"on", "off", "both"}:
        p.error("protocols: xboard, uci, both; ponder: off, on, both")
    clock_names = split_list(args.clocks) or DEFAULT_CLOCKS
    try:
        for c in clock_names:
            Clock(c)
    except ValueError as exc:
        p.error(str(exc))
    if args.games < 1:
        p.error("--games must be at least 1")
    quelmar = os.path.abspath(args.engine)
    if not (os.path.isfile(quelmar) and os.access(quelmar, os.X_OK)):
        p.error("not an executable: %s (scripts/build.sh release builds it)"
                % quelmar)
    openings = load_openings(args.openings)

    earlier = load_records(out)
    if earlier and not args.append:
        p.error("%s already holds %d game(s): add --append to add to them, "
                "or choose another --out" % (out, len(earlier)))
    os.makedirs(os.path.join(out, "runs"), exist_ok=True)
    tools = install_missing(opponents)
    install_signal_handlers()
    engine_name = engine_name_of(quelmar)

    # Runs without pondering first: they share the cores two by two.
    jobs = []
    for ponder in sorted(ponders):
        for clock_name in clock_names:
            for o in opponents:
                for proto in protocols:
                    clock = Clock(clock_name, ponder, args.max_moves)
                    job = Job(o, proto, clock, args.games, 0)
                    before = sum(1 for r in earlier
                                 if (r["opponent"], r["protocol"], r["clock"],
                                     r["ponder"]) ==
                                 (o.name, proto, clock_name, ponder))
                    job.first_opening = opening_index(job.key(), before,
                                                      len(openings))
                    jobs.append(job)
    existing = [d for d in os.listdir(os.path.join(out, "runs"))
                if re.match(r"\d{4}-", d)]
    number = max([int(d[:4]) for d in existing] + [0]) + 1

    log("quelmar: %s (%s)" % (quelmar, engine_name))
    log("%d run(s) of %d game(s): opponents %s; protocols %s; clocks %s; "
        "pondering %s; output in %s" % (
            len(jobs), args.games, ",".join(o.name for o in opponents),
            ",".join(protocols), ",".join(clock_names),
            ",".join("on" if x else "off" for x in sorted(ponders)), out))

    lock = threading.Condition()
    free = [max(1, args.cores)]
    started = time.monotonic()
    sampler = MemorySampler(quelmar)
    sampler.start()
    jsonl = os.path.join(out, "games.jsonl")
    all_pgn = os.path.join(out, "all-games.pgn")
    done = []
    broken = []

    def worker(job, n, display):
        try:
            tag, run, stall, chosen = play_run(job, n, out, tools, quelmar,
                                               display, openings,
                                               args.engine_options)
            sampler.sample()
            peak = max([sampler.hwm[pid] for pid, b in sampler.batch.items()
                        if b == tag and pid in sampler.hwm] + [0]) or None
            records, shown = check_run(job, tag, run, stall, chosen, openings,
                                       peak, engine_name, args.st_grace)
            if peak and peak > args.memory_limit * 1024 and records:
                records[-1]["faults"].append({
                    "who": QUELMAR, "cause": "memory",
                    "detail": "peak resident memory %.1f MB, over %.0f MB "
                              "(whole run)" % (peak / 1024.0,
                                               args.memory_limit)})
            with lock:
                with open(jsonl, "a") as f:
                    for r in records:
                        f.write(json.dumps(r, sort_keys=True) + "\n")
                if os.path.exists(run.pgn):
                    with open(run.pgn) as src, open(all_pgn, "a") as dst:
                        dst.write(src.read().rstrip("\n") + "\n\n")
                scores = [r["score"] for r in records]
                log("== %s: %s, %d game(s) in %.0f s: +%d =%d -%d%s"
                    % (tag, job.title(), len(records), run.seconds,
                       scores.count(1.0), scores.count(0.5),
                       scores.count(0.0),
                       ", peak %.1f MB" % (peak / 1024.0) if peak else ""))
                for r in records:
                    log("  game %d: %s - %s  %s {%s}, %d plies%s" % (
                        r["game"], r["white"], r["black"], r["result"],
                        r["termination"], r["plies"],
                        "".join("\n    FAULT (%s, %s): %s" % (
                            f["who"], f["cause"], f["detail"]
                            .splitlines()[0][:300]) for f in r["faults"])))
                for s in shown[:4]:
                    log(s)
                done.append(len(records))
        except Exception:
            with lock:
                log("== run %d (%s) broke off:\n%s"
                    % (n, job.title(), traceback.format_exc()))
                broken.append(n)
        finally:
            with lock:
                free[0] += min(job.cores, args.cores)
                lock.notify_all()

    threads = []
    with ScratchDir("quelmar-gauntlet-") as scratch, \
            XServer(tools["Xvfb"], scratch) as xserver:
        try:
            for job in jobs:
                need = min(job.cores, max(1, args.cores))
                with lock:
                    while free[0] < need:
                        lock.wait()
                    free[0] -= need
                t = threading.Thread(target=worker,
                                     args=(job, number, xserver.display))
                number += 1
                t.start()
                threads.append(t)
            for t in threads:
                t.join()
        finally:
            sampler.stop.set()
    log("")
    log("%d game(s) played in %.0f s" % (sum(done),
                                         time.monotonic() - started))
    log("")
    records = load_records(out)
    log(report(records, out))
    log("report written to %s" % os.path.join(out, "results.md"))
    new = records[len(earlier):]
    return 1 if broken or any(f["who"] == QUELMAR for r in new
                              for f in r["faults"]) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
