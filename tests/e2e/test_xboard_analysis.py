#!/usr/bin/env python3
"""Analysis of a short game under xboard, natively and behind polyglot.

xboard runs with its window on a private Xvfb display and loads a game of
ten half-moves whose first seven are in the engine's book:

- in Analyze File mode xboard steps through the game by itself, a move
  every 1.5 seconds, and sends "exit" after the last one;
- in Analysis mode it starts on the game's last position, and the test
  presses xboard's Backward key (Alt+Left, through the X test extension)
  once a second down to the start position.

The test then closes xboard with its Exit key (Ctrl+Q), as a user does.
Every position of the game must get thinking output, the book positions
included; the engine must never play a move, must answer xboard's "."
with a status line and must have left when xboard is gone.  Behind
polyglot (book on) every "go infinite" must show info lines and get its
"bestmove" only after polyglot's "stop".  In the native runs the lines of
play must be legal in their positions.

Usage: test_xboard_analysis.py <path-to-quelmar>
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import ctypes
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from matchkit.checks import verdict  # noqa: E402
from matchkit.logs import THINKING, DebugLog, PolyglotLog  # noqa: E402
from matchkit.programs import (ScratchDir, XServer, group_alive, gui_environment,  # noqa: E402
                               install_signal_handlers, log, require_tools, stop_group, term_with_parent)
from matchkit.rules import Position  # noqa: E402
from matchkit.xboard import unattended_args, write_polyglot_ini  # noqa: E402

GAME = "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d4 e5d4".split()
PGN = """[Event "Analysis test"]
[Site "?"]
[Date "2026.01.01"]
[Round "1"]
[White "?"]
[Black "?"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 5. d4 exd4 *
"""
STEP_SECONDS = 1.5     # Analyze File: xboard's time per move
KEY_SECONDS = 1.0      # Analysis: between two presses of Backward
RUN_TIMEOUT = 120
COORDINATE_THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+)((?: [a-h][1-8][a-h][1-8][qrbn]?)+)$")
STATUS = re.compile(r"^stat01: \d+ \d+ \d+ \d+ \d+( \S+)?$")


class Keyboard:
    """Key presses on an X display through the XTEST extension, with the
    pointer on xboard's board window, which then has the keyboard."""

    # xboard's windows open at the top left; the board window is the
    # largest, and this point is on it below the dialogs that cover it.
    POINTER = (200, 420)

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display %s" % display)

    def press(self, combination):
        """Presses keys given as "Control_L+q" and releases them."""
        self.xtst.XTestFakeMotionEvent(self.dpy, 0, self.POINTER[0], self.POINTER[1], 0)
        codes = [self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(k.encode()))
                 for k in combination.split("+")]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def wait_for(predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def sent_to_first(debug_path, text):
    dbg = DebugLog(debug_path)
    return any(d == ">" and who == "first" and t == text for _, d, who, t in dbg.traffic())


def run_xboard(tools, display, workdir, mode, first_cmd):
    """Runs one analysis under xboard and closes it; returns the failures
    of the run itself (xboard's and the engine's ending)."""
    failures = []
    pgn = os.path.join(workdir, "game.pgn")
    with open(pgn, "w") as f:
        f.write(PGN)
    debug = os.path.join(workdir, "xboard.debug")
    args = [tools["xboard"],
            "-fcp", first_cmd, "-fd", workdir,
            "-loadGameFile", pgn, "-loadGameIndex", "1",
            "-initialMode", mode,
            "-timeDelay", str(STEP_SECONDS if mode == "AnalyzeFile" else 0),
            ] + unattended_args(debug)
    env = gui_environment(display, workdir)
    with open(os.path.join(workdir, "xboard.cmd"), "w") as f:
        f.write(" ".join(args) + "\n")
    keys = Keyboard(display)
    with open(os.path.join(workdir, "xboard.out"), "wb") as out:
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                cwd=workdir, env=env, start_new_session=True,
                                preexec_fn=term_with_parent)
        try:
            if not wait_for(lambda: sent_to_first(debug, "analyze"), 30):
                failures.append("%s: xboard never sent 'analyze'" % mode)
            elif mode == "AnalyzeFile":
                # xboard leaves the analysis by itself after the last move
                if not wait_for(lambda: sent_to_first(debug, "exit"), STEP_SECONDS * len(GAME) + 30):
                    failures.append("%s: xboard never sent 'exit'" % mode)
            else:
                for _ in GAME:
                    time.sleep(KEY_SECONDS)
                    keys.press("Alt_L+Left")
                time.sleep(KEY_SECONDS)
            time.sleep(0.5)
            keys.press("Control_L+q")
            try:
                proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                failures.append("%s: xboard did not exit on Ctrl+Q" % mode)
            # xboard is gone: so must be the engine, and polyglot
            if not wait_for(lambda: not group_alive(proc.pid), 10):
                failures.append("%s: the engine was still running 10 s after xboard exited" % mode)
        finally:
            keys.close()
            stop_group(proc, "xboard")
    return failures


MOVE_TEXT = re.compile(r"(?:usermove )?([a-h][1-8][a-h][1-8][qrbn]?)")


class Segment:
    """One position analysed: the moves that lead to it, the thinking and
    status lines received and the "." commands sent while it was analysed."""

    def __init__(self, moves):
        self.moves = moves
        self.thinking = []
        self.status = []
        self.dots = 0
        self.started = False  # its first line, of depth 1, has come


def analysis_segments(dbg):
    """The positions the first engine analysed, in order, from the traffic
    in xboard's debug log (xboard may send "usermove" and the move in two
    pieces); also the moves the engine played.  The lines that cross a new
    position on the way, up to the new analysis's first line, belong to
    the previous one."""
    segments = []
    moves = []
    played = []
    current = None
    for _, direction, who, text in dbg.traffic():
        if who != "first":
            continue
        if direction == "<":
            if text.startswith("move "):
                played.append(text)
            elif current is not None and THINKING.match(text):
                if not current.started and int(text.split()[0]) == 1:
                    current.started = True
                owner = current if current.started or len(segments) == 1 else segments[-2]
                owner.thinking.append(text)
            elif current is not None and text.startswith("stat01"):
                current.status.append(text)
            continue
        word = text.split(" ", 1)[0]
        move = MOVE_TEXT.fullmatch(text)
        changed = True
        if move:
            moves = moves + [move.group(1)]
        elif word == "undo":
            moves = moves[:-1]
        elif word == "remove":
            moves = moves[:-2]
        elif word == "new":
            moves = []
        else:
            changed = False
        if word == "analyze" or (changed and current is not None):
            current = Segment(moves)
            segments.append(current)
        elif word in ("exit", "quit"):
            current = None
        elif word == "." and current is not None:
            current.dots += 1
    return segments, played


def check_run(mode, native, workdir):
    failures = []
    dbg = DebugLog(os.path.join(workdir, "xboard.debug"))
    title = "%s, %s" % (mode, "native" if native else "behind polyglot")
    segments, played = analysis_segments(dbg)
    if played:
        failures.append("%s: the engine played: %s" % (title, played[:3]))
    refused = {w: n for w, n in dbg.refused_commands().items()
               if w in ("analyze", "exit", ".", "usermove", "undo", "hint", "bk", "new", "force")}
    if refused:
        failures.append("%s: the engine refused %s" % (title, refused))
    # Analyze File: the positions after each move; Analysis: the last
    # position, then each one back to the start.
    if mode == "AnalyzeFile":
        wanted = [GAME[:n] for n in range(1, len(GAME) + 1)]
    else:
        wanted = [GAME[:n] for n in range(len(GAME), -1, -1)]
    seen = [s.moves for s in segments]
    if seen != wanted:
        failures.append("%s: positions analysed %s, expected %s" % (title, seen, wanted))
    dots = answers = 0
    for s in segments:
        pos = Position().play(s.moves)
        if not s.thinking:
            failures.append("%s: no thinking output after %s" % (title, s.moves or "the start"))
        if native:
            for line in s.thinking:
                m = COORDINATE_THINKING.match(line)
                if m is None or pos.first_illegal(m.group(5).split()) is not None:
                    failures.append("%s: after %s, bad thinking line %r" % (title, s.moves, line))
                    break
            bad = [line for line in s.status if not STATUS.match(line)]
            if bad:
                failures.append("%s: bad status lines %s" % (title, bad))
        dots += s.dots
        answers += len(s.status)
    if native and dots and answers < dots - 1:
        failures.append("%s: %d '.' sent during analysis, %d status lines" % (title, dots, answers))
    log("%s: %d position(s) analysed, %d thinking line(s), %d '.' and %d status line(s)"
        % (title, len(segments), sum(len(s.thinking) for s in segments), dots, answers))
    if not native:
        failures += check_polyglot_log(title, os.path.join(workdir, "polyglot.log"), len(wanted))
    if failures:
        log(dbg.tail(40))
    return failures


def check_polyglot_log(title, path, positions):
    """Every "go infinite" shows info lines and gets its "bestmove" only
    after a "stop"; none comes unasked.  polyglot sends the next position
    and "go" right behind "stop", so the engine's lines belong to the
    oldest search not answered yet."""
    failures = []
    plog = PolyglotLog(path)
    for what, where in plog.faults().items():
        failures.append("%s: polyglot log line %d: %s" % (title, where[0] + 1, what))
    searches = []   # [go line index, info lines, stopped] of the searches not answered
    answered = 0
    for i, line in enumerate(plog.lines):
        if re.search(r"Adapter->Engine: go\b", line):
            if not re.search(r"Adapter->Engine: go infinite$", line):
                failures.append("%s: polyglot log line %d: not an analysis: %s" % (title, i + 1, line))
            searches.append([i, 0, False])
        elif not searches:
            continue
        elif "Engine->Adapter: info " in line:
            searches[0][1] += 1
        elif re.search(r"Adapter->Engine: stop$", line):
            waiting = [s for s in searches if not s[2]]
            if waiting:
                waiting[0][2] = True
        elif "Engine->Adapter: bestmove" in line:
            go, infos, stopped = searches.pop(0)
            answered += 1
            if not stopped:
                failures.append("%s: polyglot log line %d: bestmove before stop" % (title, i + 1))
            if infos == 0:
                failures.append("%s: polyglot log line %d: no info line for the search of line %d"
                                % (title, i + 1, go + 1))
    log("%s: %d analysis search(es) answered after their stop" % (title, answered))
    if answered + len(searches) < positions:
        failures.append("%s: %d 'go infinite' for %d positions" % (title, answered + len(searches), positions))
    return failures


def main(argv):
    if len(argv) != 1:
        sys.exit(__doc__)
    quelmar = os.path.abspath(argv[0])
    tools = require_tools(["xboard", "polyglot", "Xvfb"])
    install_signal_handlers()
    failures = []
    started = time.monotonic()
    with ScratchDir("quelmar-analysis-") as scratch, XServer(tools["Xvfb"], scratch) as xserver:
        for native in (True, False):
            for mode in ("AnalyzeFile", "Analysis"):
                workdir = os.path.join(scratch, "%s-%s" % (mode, "native" if native else "polyglot"))
                os.mkdir(workdir)
                if native:
                    first_cmd = quelmar
                else:
                    write_polyglot_ini(workdir, quelmar)
                    first_cmd = "%s polyglot.ini" % tools["polyglot"]
                log("")
                log("== %s mode, %s" % (mode, "native" if native else "behind polyglot"))
                problems = run_xboard(tools, xserver.display, workdir, mode, first_cmd)
                problems += check_run(mode, native, workdir)
                for p in problems:
                    log("  FAIL: " + p)
                failures += problems
    log("")
    log("== wall time %.0f s" % (time.monotonic() - started))
    return verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
