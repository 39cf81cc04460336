"""Games under xboard: a clock with pondering off or on (Setting), one
xboard match without a window (run_xboard_match) and what it left behind
(MatchRun), whether xboard saved its settings in the real home
(SettingsFileWatch), and the ini file that starts the engine behind
polyglot.
"""

import os
import pwd
import re
import subprocess
import time

from matchkit.programs import gui_environment, run_in_group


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
    """What one xboard match left behind; settings_written is
    SettingsFileWatch.problem() of the run (None: nothing saved)."""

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


def unattended_args(debug):
    """xboard's flags for a run nobody watches: the debug log with the
    engines' traffic, no popup or sound, no settings saved on exit (see
    SettingsFileWatch)."""
    return ["-debug", "-nameOfDebugFile", debug, "-engineDebugOutput", "1",
            "-popupExitMessage", "false", "-saveSettingsOnExit", "false",
            "-soundProgram", ""]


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
            "-autoCallFlag", "true",
            # The engines announce mates and draws themselves, and xboard
            # checks every claim: a false one forfeits the game.
            "-testClaims", "true",
            "-checkMates", "false",
            # No GUI book: both engines choose their own opening moves.
            "-usePolyglotBook", "false",
            ] + unattended_args(debug) + setting.xboard_args()
    if setting.max_moves:
        # Longer games are called drawn, to bound the running time.
        args += ["-adjudicateDrawMoves", str(setting.max_moves)]
    args += list(extra_args)
    # xboard itself finds ~/.xboardrc through the password file whatever
    # HOME says: see SettingsFileWatch.
    env = gui_environment(display, workdir)
    with open(os.path.join(workdir, "xboard.cmd"), "w") as f:
        f.write(" ".join(_quote(a) for a in args) + "\n")
    start = time.monotonic()
    settings = SettingsFileWatch(workdir)
    with open(out, "wb") as outf:
        returncode, timed_out = run_in_group(args, "xboard", timeout, stdout=outf,
                                             stderr=subprocess.STDOUT, cwd=workdir, env=env)
    seconds = time.monotonic() - start
    with open(out, "rb") as f:
        stdout = f.read().decode(errors="replace")
    return MatchRun(setting, workdir, pgn, debug, stdout, returncode,
                    timed_out, seconds, settings.problem())


def _quote(arg):
    if arg and re.fullmatch(r"[\w@%+=:,./-]+", arg):
        return arg
    return "'" + arg.replace("'", "'\\''") + "'"


def ini_value(text):
    # Characters with a meaning in polyglot's ini syntax are escaped.
    return re.sub(r"([;#\[\]=\\])", r"\\\1", text)


def write_polyglot_ini(workdir, quelmar):
    """polyglot.ini in workdir that starts the engine there, behind
    polyglot (which sends it "uci" itself), and logs to polyglot.log."""
    # The engine runs in workdir, which has no quelmar.ini: the start-up
    # without a configuration file is covered here (polyglot does not pass
    # the engine's start-up chatter on to xboard).
    path = os.path.join(workdir, "polyglot.ini")
    with open(path, "w") as f:
        f.write("[PolyGlot]\n")
        f.write("EngineDir = %s\n" % ini_value(workdir))
        f.write("EngineCommand = %s\n" % ini_value(quelmar))
        f.write("Log = true\n")
        f.write("LogFile = %s\n" % ini_value(os.path.join(workdir,
                                                          "polyglot.log")))
        f.write("Resign = false\n")
        f.write("[Engine]\n")
        f.write("Hash = 16\n")
        f.write("OwnBook = true\n")
    return path
