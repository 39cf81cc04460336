"""Machinery shared by the whole-game tests.

The tests play complete games of Quelmar against fairymax under a real
xboard running without a window (-noGUI) on a private Xvfb display, then
read what xboard left behind: the saved PGN and its debug log, plus the
adapter's log when the engine runs behind polyglot.  Everything the tests
start is killed again, on failure too, and the scratch directory is removed
unless E2E_KEEP=1 is set.

Only the Python standard library is used.
"""

import ctypes
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOL_DIRS = ("/usr/games", "/usr/local/games")

# A whole script must stay below the CTest timeout of 1800 s.
DEFAULT_BUDGET = 1700



def log(msg=""):
    print(msg, flush=True)


def find_tool(name):
    """Absolute path of an installed program; Debian puts the chess ones in
    /usr/games, which is often not on PATH."""
    path = shutil.which(name)
    if path:
        return path
    return shutil.which(name, path=os.pathsep.join(TOOL_DIRS))


def require_tools(names):
    found = {}
    missing = []
    for name in names:
        path = find_tool(name)
        if path:
            found[name] = path
        else:
            missing.append(name)
    if missing:
        log("missing programs: %s (scripts/install-deps.sh installs them)"
            % ", ".join(missing))
        sys.exit(1)
    return found


def term_with_parent():
    """preexec_fn: have the kernel send SIGTERM to the child when the test
    process dies, so that nothing outlives a killed test run."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_PDEATHSIG = 1
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except Exception:
        pass


def install_signal_handlers():
    """Turn SIGTERM and SIGHUP into SystemExit so that the clean-up in the
    finally blocks runs when CTest or a user stops the test."""
    def handler(signum, _frame):
        raise SystemExit("stopped by signal %d" % signum)
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, handler)


def stop_group(proc, name, grace=5.0):
    """Stop a child that was started in its own session, together with
    everything it started (its process group, numbered after it), also when
    the child itself has already exited."""
    if proc is None:
        return
    pgid = proc.pid
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            proc.poll()
            if not _group_alive(pgid):
                break
            time.sleep(0.1)
        if not _group_alive(pgid):
            break
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        log("warning: %s (pid %d) did not exit" % (name, proc.pid))


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


class XServer:
    """A private Xvfb.  -displayfd lets the server pick a free display
    number itself and report it, so parallel runs cannot collide."""

    def __init__(self, xvfb, workdir):
        self.xvfb = xvfb
        self.workdir = workdir
        self.proc = None
        self.display = None

    def __enter__(self):
        rfd, wfd = os.pipe()
        err = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        try:
            self.proc = subprocess.Popen(
                [self.xvfb, "-displayfd", str(wfd), "-nolisten", "tcp",
                 "-screen", "0", "1024x768x24"],
                stdin=subprocess.DEVNULL, stdout=err, stderr=err,
                pass_fds=(wfd,), start_new_session=True,
                preexec_fn=term_with_parent, cwd=self.workdir)
        finally:
            os.close(wfd)
            err.close()
        text = b""
        deadline = time.monotonic() + 60
        try:
            while b"\n" not in text:
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    break
                ready, _, _ = select.select([rfd], [], [], left)
                if not ready:
                    break
                chunk = os.read(rfd, 64)
                if not chunk:
                    break
                text += chunk
        finally:
            os.close(rfd)
        number = text.strip().decode(errors="replace")
        if not number.isdigit():
            self.__exit__(None, None, None)
            with open(os.path.join(self.workdir, "xvfb.log"), "rb") as f:
                tail = f.read()[-2000:].decode(errors="replace")
            raise RuntimeError("Xvfb did not start (display %r):\n%s"
                               % (number, tail))
        self.display = ":" + number
        log("Xvfb running on display %s (pid %d)" % (self.display, self.proc.pid))
        return self

    def __exit__(self, *exc):
        stop_group(self.proc, "Xvfb")
        self.proc = None
        return False


class ScratchDir:
    """Temporary directory, removed at the end unless E2E_KEEP=1."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.path = None

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix=self.prefix)
        return self.path

    def __exit__(self, *exc):
        if os.environ.get("E2E_KEEP") == "1":
            log("scratch files kept in %s" % self.path)
        else:
            shutil.rmtree(self.path, ignore_errors=True)
        return False


# ---------------------------------------------------------------- settings

class Setting:
    """One time control and pondering choice, played as a short match."""

    def __init__(self, tag, title, base_seconds, moves_per_session=None,
                 increment=None, ponder=False, opponent_odds=1,
                 max_moves=30):
        self.opponent_odds = opponent_odds
        self.max_moves = max_moves
        self.tag = tag
        self.title = title
        self.base_seconds = base_seconds
        self.moves_per_session = moves_per_session
        self.increment = increment
        self.ponder = ponder

    def xboard_args(self):
        args = ["-timeControl", "%d:%02d" % divmod(self.base_seconds, 60)]
        if self.increment is not None:
            args += ["-timeIncrement", str(self.increment)]
        else:
            args += ["-movesPerSession", str(self.moves_per_session)]
        args.append("-ponder" if self.ponder else "-xponder")
        if self.opponent_odds != 1:
            args += ["-secondTimeOdds", str(self.opponent_odds)]
        return args

    def longest_game(self, max_moves):
        """Upper bound in seconds of one game: both clocks used up, each
        session of a move-count control included, plus generous slack."""
        base = float(self.base_seconds)
        if self.increment is not None:
            per_side = base + self.increment * max_moves
        else:
            sessions = max_moves // self.moves_per_session + 1
            per_side = base * sessions
        return 2 * per_side + 120


# Games still running after max_moves moves are called drawn, to bound the
# running time; under a move-count control the limit lies a few moves into
# the second session.  Under a move-count control Quelmar shares out its own
# clock only, so fairymax can get half the time there to shorten the run.
# Not with an increment: there Quelmar spends more when it is ahead on the
# clock.
#
# The quick settings run by default.  They take the same paths as the long
# ones (both kinds of clock, a second session, pondering off and on) and
# keep the engine under time pressure: it budgets whole seconds, at least
# one per move, so a move-count control needs a few seconds more than it
# has moves.  The long settings (QUELMAR_E2E=full, scripts/test.sh --full)
# are those of a casual game.
QUICK_SETTINGS = [
    Setting("mps-noponder", "15 moves in 20 s, pondering off", 20,
            moves_per_session=15, ponder=False, opponent_odds=2,
            max_moves=18),
    Setting("inc-ponder", "10 s + 0.1 s per move, pondering on", 10,
            increment=0.1, ponder=True, max_moves=30),
]

FULL_SETTINGS = [
    Setting("mps-noponder", "40 moves in 1 min, pondering off", 60,
            moves_per_session=40, ponder=False, opponent_odds=2,
            max_moves=45),
    Setting("mps-ponder", "40 moves in 1 min, pondering on", 60,
            moves_per_session=40, ponder=True, opponent_odds=2,
            max_moves=45),
    Setting("inc-noponder", "1 min + 1 s per move, pondering off", 60,
            increment=1, ponder=False, max_moves=30),
    Setting("inc-ponder", "1 min + 1 s per move, pondering on", 60,
            increment=1, ponder=True, max_moves=30),
]


def full_run():
    """True when the long games were asked for."""
    return os.environ.get("QUELMAR_E2E") == "full"


def select_settings(names, max_moves=None, full=False):
    table = FULL_SETTINGS if full else QUICK_SETTINGS
    chosen = [s for s in table if not names or s.tag in names]
    if max_moves is not None:
        for s in chosen:
            s.max_moves = max_moves
    unknown = set(names or ()) - {s.tag for s in chosen}
    if unknown:
        raise SystemExit("unknown setting(s): %s; known: %s" % (
            ", ".join(sorted(unknown)),
            ", ".join(s.tag for s in table)))
    return chosen


# ------------------------------------------------------------------ xboard

class SettingsFileWatch:
    """xboard reads and saves its settings in ~/.xboardrc, taking ~ from the
    password file whatever HOME says: a run that lets it save them on exit
    writes outside the test's scratch directory.  -saveSettingsOnExit false
    keeps it from saving; this notes whether a run saved them all the same.
    Another xboard (the user's, another test run) may save the file in the
    meantime: only a file that names the run's directory counts (the
    settings hold the -saveGameFile that every run gives)."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.path = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".xboardrc")
        self.before = self._state()

    def _state(self):
        try:
            st = os.stat(self.path)
        except OSError:
            return None
        return (st.st_ino, st.st_size, st.st_mtime_ns)

    def problem(self):
        """A failure message if the run saved its settings, else None."""
        if self._state() == self.before:
            return None
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            return None
        if self.workdir not in text:
            return None
        return "xboard saved its settings in %s, outside the scratch " \
               "directory" % self.path


class MatchRun:
    """What one xboard match left behind."""

    def __init__(self, setting, workdir, pgn, debug, stdout, returncode,
                 timed_out, seconds, settings_written=None):
        self.settings_written = settings_written
        self.setting = setting
        self.workdir = workdir
        self.pgn = pgn
        self.debug = debug
        self.stdout = stdout
        self.returncode = returncode
        self.timed_out = timed_out
        self.seconds = seconds


def run_xboard_match(xboard, display, workdir, setting, games,
                     first_cmd, first_dir, fairymax, timeout, extra_args=()):
    """Plays `games` games (colours alternate, the first engine starts with
    White) and returns a MatchRun.  xboard runs in its own session so that
    it and the engines it starts can be stopped together."""
    pgn = os.path.join(workdir, "games.pgn")
    debug = os.path.join(workdir, "xboard.debug")
    out = os.path.join(workdir, "xboard.out")
    args = [xboard,
            "-noGUI",
            "-matchGames", str(games),
            "-matchPause", "1000",
            "-fcp", first_cmd, "-fd", first_dir,
            "-scp", fairymax, "-sd", workdir,
            "-saveGameFile", pgn,
            "-debug", "-nameOfDebugFile", debug,
            "-engineDebugOutput", "1",
            "-autoCallFlag", "true",
            # The engines announce mates and draws themselves, and xboard
            # checks every claim: a false one forfeits the game.
            "-testClaims", "true",
            "-checkMates", "false",
            # No GUI book: both engines choose their own opening moves.
            "-usePolyglotBook", "false",
            "-popupExitMessage", "false",
            "-saveSettingsOnExit", "false",
            "-soundProgram", "",
            ] + setting.xboard_args()
    if setting.max_moves:
        # Longer games are called drawn, to bound the running time.
        args += ["-adjudicateDrawMoves", str(setting.max_moves)]
    args += list(extra_args)
    env = dict(os.environ)
    env["DISPLAY"] = display
    # A home of its own for xboard and the engines (xboard itself finds
    # ~/.xboardrc through the password file: see SettingsFileWatch).
    env["HOME"] = workdir
    env.pop("XAUTHORITY", None)
    with open(os.path.join(workdir, "xboard.cmd"), "w") as f:
        f.write(" ".join(_quote(a) for a in args) + "\n")
    start = time.monotonic()
    timed_out = False
    settings = SettingsFileWatch(workdir)
    with open(out, "wb") as outf:
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=outf,
                                stderr=subprocess.STDOUT, cwd=workdir, env=env,
                                start_new_session=True,
                                preexec_fn=term_with_parent)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
        finally:
            stop_group(proc, "xboard")
    seconds = time.monotonic() - start
    with open(out, "rb") as f:
        stdout = f.read().decode(errors="replace")
    return MatchRun(setting, workdir, pgn, debug, stdout, proc.returncode,
                    timed_out, seconds, settings.problem())


def _quote(arg):
    if arg and re.fullmatch(r"[\w@%+=:,./-]+", arg):
        return arg
    return "'" + arg.replace("'", "'\\''") + "'"


# --------------------------------------------------------------------- PGN

RESULTS = ("1-0", "0-1", "1/2-1/2")

# Words that never belong in the comment that closes a normally ended game.
ABNORMAL_END = re.compile(
    r"time|forfeit|illegal|invalid|false|crash|died|exit|unexpected|abort|"
    r"disconnect|stuck|stall|killed|error|interrupt|no response|adjourn",
    re.IGNORECASE)

TAG_LINE = re.compile(r'^\[(\w+)\s+"(.*)"\]\s*$')
TERMINATION = re.compile(r"\{([^{}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$")


class Game:
    def __init__(self, tags, movetext):
        self.tags = tags
        self.movetext = " ".join(movetext.split())
        m = TERMINATION.search(self.movetext)
        self.termination = m.group(1).strip() if m else ""
        self.final_token = m.group(2) if m else self.movetext[-8:]
        self.result = tags.get("Result", "")
        self.white = tags.get("White", "?")
        self.black = tags.get("Black", "?")
        self.moves = len(re.findall(r"\b\d+\.(?!\.)", _strip_comments(
            self.movetext)))

    def describe(self):
        return "%s - %s  %s  {%s}  (%d moves)" % (
            self.white, self.black, self.result or "?", self.termination,
            self.moves)


def _strip_comments(text):
    return re.sub(r"\{[^{}]*\}", " ", text)


def parse_pgn(path):
    games = []
    if not os.path.exists(path):
        return games
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    tags, body, in_moves = {}, [], False
    for line in lines:
        m = TAG_LINE.match(line)
        if m and in_moves:
            games.append(Game(tags, " ".join(body)))
            tags, body, in_moves = {}, [], False
        if m:
            tags[m.group(1)] = m.group(2)
        elif line.strip():
            in_moves = True
            body.append(line)
    if tags or body:
        games.append(Game(tags, " ".join(body)))
    return games


def game_problems(game, engine_word="Quelmar"):
    """Reasons why a saved game did not end normally, empty when it did."""
    problems = []
    if game.result not in RESULTS:
        problems.append("result tag %r" % game.result)
    if game.final_token != game.result:
        problems.append("movetext ends with %r, result tag says %r"
                        % (game.final_token, game.result))
    if not game.termination:
        problems.append("no termination comment")
    elif ABNORMAL_END.search(game.termination):
        problems.append("abnormal termination {%s}" % game.termination)
    if engine_word not in game.white and engine_word not in game.black:
        problems.append("%s plays neither side (%s - %s)"
                        % (engine_word, game.white, game.black))
    return problems


def quelmar_score(game, engine_word="Quelmar"):
    """Points Quelmar made in the game, None for an unfinished game."""
    if game.result == "1/2-1/2":
        return 0.5
    if game.result == "1-0":
        return 1.0 if engine_word in game.white else 0.0
    if game.result == "0-1":
        return 1.0 if engine_word in game.black else 0.0
    return None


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


# ----------------------------------------------------------------- driver

def parse_common_args(argv, description):
    import argparse
    p = argparse.ArgumentParser(
        description=description,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("quelmar", help="path of the quelmar executable")
    p.add_argument("--games", type=int, default=2,
                   help="games per setting (colours alternate)")
    p.add_argument("--max-moves", type=int, default=None,
                   help="games still running after this many moves are "
                        "adjudicated drawn by xboard (0: no limit); by "
                        "default a few moves into the second session "
                        "of a move-count control, else 30")
    p.add_argument("--settings", nargs="*", default=None,
                   help="subset of: " + ", ".join(
                       s.tag for s in QUICK_SETTINGS))
    p.add_argument("--full", action="store_true", default=full_run(),
                   help="the long clocks (also with QUELMAR_E2E=full)")
    p.add_argument("--budget", type=float, default=DEFAULT_BUDGET,
                   help="wall-clock seconds for the whole script")
    args = p.parse_args(argv)
    args.quelmar = os.path.abspath(args.quelmar)
    if not (os.path.isfile(args.quelmar) and os.access(args.quelmar, os.X_OK)):
        p.error("not an executable: %s" % args.quelmar)
    return args


def match_timeout(setting, games, started, budget):
    longest = setting.longest_game(setting.max_moves or 200)
    wanted = games * (longest + 5) + 60
    left = budget - (time.monotonic() - started)
    return max(60.0, min(wanted, left))


# ---------------------------------------------------------------- checking

def check_match(run, games_expected, engine_word="Quelmar"):
    """Checks the PGN and xboard's debug log of one match.  Returns the
    games, the parsed log and a list of failure messages; log excerpts for
    each failure are printed as they are found."""
    failures = []
    games = parse_pgn(run.pgn)
    dbg = DebugLog(run.debug)
    title = run.setting.title
    if run.timed_out:
        failures.append("%s: xboard still running after %.0f s, stopped"
                        % (title, run.seconds))
    elif run.returncode not in (0, None):
        failures.append("%s: xboard exit status %s" % (title, run.returncode))
    if run.settings_written:
        failures.append("%s: %s" % (title, run.settings_written))
    if len(games) != games_expected:
        failures.append("%s: %d game(s) saved, %d expected"
                        % (title, len(games), games_expected))
    shown_at = []
    for n, game in enumerate(games):
        problems = game_problems(game, engine_word)
        want_white = (n % 2 == 0)
        if engine_word in game.white and engine_word in game.black:
            problems.append("%s on both sides" % engine_word)
        elif (engine_word in game.white) != want_white:
            problems.append("colours do not alternate: %s expected with %s"
                            % (engine_word, "White" if want_white else "Black"))
        for p in problems:
            failures.append("%s, game %d: %s" % (title, n + 1, p))
        if problems:
            at = dbg.find_game_end(n, game.termination)
            if at is not None:
                shown_at.append(at)
                log("  --- %s, game %d: end of the game in %s ---"
                    % (title, n + 1, run.debug))
                log(dbg.excerpt(at, before=40, after=5))
    faults = dbg.faults()
    first_of = {}
    for at, what in faults:
        first_of.setdefault(what, []).append(at)
    for shown, (what, where) in enumerate(
            sorted(first_of.items(), key=lambda kv: kv[1][0])):
        at = where[0]
        more = " (and %d more line(s))" % (len(where) - 1) if len(where) > 1 else ""
        failures.append("%s: debug log line %d: %s: %s%s"
                        % (title, at + 1, what, dbg.lines[at].strip()[:200], more))
        if shown < 4 and not any(abs(at - a) < 30 for a in shown_at):
            shown_at.append(at)
            log("  --- %s: %s, %s line %d ---" % (title, what, run.debug, at + 1))
            log(dbg.excerpt(at))
    if (run.timed_out or len(games) != games_expected) and not faults:
        log("  --- %s: last lines of %s ---" % (title, run.debug))
        log(dbg.tail())
        if run.stdout.strip():
            log("  --- xboard output ---")
            log("\n".join("    " + l for l in run.stdout.splitlines()[-20:]))
    return games, dbg, failures


def check_pondering(run, dbg, engine="first"):
    """With pondering on, the engine must think on the opponent's time at
    least once per match; with it off, never."""
    failures = []
    title = run.setting.title
    last = dbg.last_of(engine, ("hard", "easy"))
    stretches = dbg.thinking_on_opponent_time(engine)
    if run.setting.ponder:
        if last != "hard":
            failures.append("%s: xboard's last pondering command was %r, "
                            "not 'hard'" % (title, last))
        if stretches == 0:
            failures.append("%s: the engine never thought on the "
                            "opponent's time" % title)
    else:
        if last not in (None, "easy"):
            failures.append("%s: xboard's last pondering command was %r"
                            % (title, last))
        if stretches:
            failures.append("%s: the engine thought on the opponent's time "
                            "%d time(s) with pondering off" % (title, stretches))
    return stretches, failures


def summarize_match(run, games, dbg, engine_word="Quelmar"):
    title = run.setting.title
    score = [quelmar_score(g, engine_word) for g in games]
    points = sum(s for s in score if s is not None)
    log("%s: %d game(s) in %.0f s, %s scored %.1f/%d"
        % (title, len(games), run.seconds, engine_word, points, len(games)))
    for n, game in enumerate(games):
        log("  game %d: %s" % (n + 1, game.describe()))
    refused = dbg.refused_commands()
    if refused:
        log("  commands the first engine answered with 'Error (unknown "
            "command)': %s" % ", ".join("%s x%d" % kv for kv in
                                        sorted(refused.items())))


def verdict(failures):
    """Logs the failed checks, or that all passed; the script's exit status."""
    if failures:
        log("FAILED:")
        for f in failures:
            log("  " + f)
        return 1
    log("PASSED")
    return 0


def run_suite(args, tools, prefix, what, prepare, extra_checks=None):
    """Plays every selected setting as a match in its own directory and
    checks it.  prepare(workdir, setting) returns the first engine's command
    and directory; extra_checks(run, games, dbg) returns more failure messages.
    Returns the exit status of the test."""
    settings = select_settings(args.settings, args.max_moves, args.full)
    install_signal_handlers()
    started = time.monotonic()
    failures = []
    played = []
    log("quelmar: %s" % args.quelmar)
    log("%d setting(s), %d game(s) each" % (len(settings), args.games))
    with ScratchDir(prefix) as scratch, \
            XServer(tools["Xvfb"], scratch) as xserver:
        for setting in settings:
            workdir = os.path.join(scratch, setting.tag)
            os.mkdir(workdir)
            first_cmd, first_dir = prepare(workdir, setting)
            timeout = match_timeout(setting, args.games, started, args.budget)
            log("")
            log("== %s%s (xboard %s; drawn after %s moves; timeout %.0f s)"
                % (setting.title, what, " ".join(setting.xboard_args()),
                   setting.max_moves or "no limit of", timeout))
            run = run_xboard_match(
                tools["xboard"], xserver.display, workdir, setting,
                args.games, first_cmd=first_cmd, first_dir=first_dir,
                fairymax=tools["fairymax"], timeout=timeout)
            games, dbg, problems = check_match(run, args.games)
            stretches, ponder_problems = check_pondering(run, dbg)
            problems += ponder_problems
            summarize_match(run, games, dbg)
            log("  thinking on the opponent's time: %d stretch(es)" % stretches)
            if extra_checks:
                problems += extra_checks(run, games, dbg)
            for p in problems:
                log("  FAIL: " + p)
            failures += problems
            played += games
            if time.monotonic() - started > args.budget:
                failures.append("time budget of %.0f s used up after %s"
                                % (args.budget, setting.title))
                break
    wall = time.monotonic() - started
    scores = [quelmar_score(g) for g in played]
    abnormal = sum(1 for g in played if game_problems(g))
    log("")
    log("== summary")
    log("games: %d; Quelmar: +%d =%d -%d; abnormal endings: %d; "
        "failed checks: %d; wall time %.0f s"
        % (len(played), scores.count(1.0), scores.count(0.5),
           scores.count(0.0), abnormal, len(failures), wall))
    return verdict(failures)
