#!/usr/bin/python3
"""Quelmar under pychess's own engine layer, in one protocol.

Run by test_pychess.py with pychess's Python (the interpreter of
/usr/games/pychess), HOME and the XDG folders pointing into a scratch
directory, and DISPLAY set to a private Xvfb: pychess's modules set up
GTK when they are imported.  Nothing of pychess is changed; the script
takes the steps of pychess's windows without the windows:

1. discovery, as the Engines dialog adds an engine: pychess probes the
   executable for the protocol (is_uci, is_cecp), adds it to its engine
   list and discovers it (starts it, reads its features or options and
   its name, and saves engines.json);
2. a game, as the New Game dialog starts one from a set-up position:
   Quelmar against Quelmar, each side a player engine of pychess at the
   default level on a clock; after a few moves each side the game is
   closed as pychess closes a running game;
3. hints: the engine chosen as hint analyzer in the preferences analyses
   two positions of a short game with one clearly best move each, for 3
   seconds a position (pychess's default);
4. a game analysed, as pychess's "Analyze game" steps the hint analyzer
   through every position of a game at the shortest time its dialog
   offers (1 second a position): each of the 12 positions gets an
   analysis whose line is legal there, and pychess opens no warning
   window (its "The engine reports an error" dialog) in the whole
   session.  Between two positions pychess stops an xboard analyzer
   with "exit" and an empty board, and warns about any refusal
   (tellusererror) that does not name that board.

Prints what it sees on stdout; lines starting with "FAIL: " are failed
checks and the exit status is 1 if there is one.  pychess's own log
(debug level, as with pychess --log-debug) is written under
XDG_DATA_HOME/pychess/.

Usage: pychess_session.py <quelmar> <xboard|uci> <scripts-dir>

The moves of the game are checked by the rules of chess in
<scripts-dir>/matchkit (the repository's scripts/).
"""

import asyncio
import gettext
import io
import logging
import os
import sys
import time

sys.dont_write_bytecode = True

import gi  # noqa: E402

# What pychess's launcher asks for before it imports its modules.
for _lib, _version in (("cairo", "1.0"), ("GLib", "2.0"), ("Gdk", "3.0"),
                       ("GdkPixbuf", "2.0"), ("GObject", "2.0"),
                       ("Gtk", "3.0"), ("GtkSource", "3.0"),
                       ("Pango", "1.0"), ("PangoCairo", "1.0"),
                       ("Rsvg", "2.0")):
    gi.require_version(_lib, _version)
from gi.repository import GLib, Gtk  # noqa: E402

gettext.install("pychess", names=("ngettext",))

from pychess.System.Log import log  # noqa: E402
from pychess.System import conf  # noqa: E402
from pychess.System.prefix import getUserDataPrefix  # noqa: E402
from pychess.Players.engineNest import discoverer, is_cecp, is_uci  # noqa: E402
from pychess.Savers import fen as fen_loader, pgn as pgn_loader  # noqa: E402
from pychess.Utils.GameModel import GameModel  # noqa: E402
from pychess.Utils.TimeModel import TimeModel  # noqa: E402
from pychess.Utils.Move import listToMoves, parseAny, toAN  # noqa: E402
from pychess.Utils.lutils.lmove import ParsingError  # noqa: E402
from pychess.Utils.const import (  # noqa: E402
    ABORTED, ABORTED_AGREEMENT, BLACK, CASTLE_KK, HINT, RUNNING, WHITE)
from pychess.Variants.normal import NormalBoard  # noqa: E402

# The game starts from a Ruy Lopez position at move 9, past the plies for
# which pychess plays book moves for its engines, so every move of the
# game comes from the engine.
GAME_FEN = "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N2/PP1P1PPP/RNBQR1K1 w - - 0 9"
GAME_PLIES = 10          # five moves each side
GAME_CLOCK = (30, 0)     # seconds, increment
GAME_TIMEOUT = 90

# The game whose positions the hint analyzer is given: after 2. Qg4 the
# knight takes the queen (2... Nxg4); after 2... Nxe4?? the queen takes
# the knight (3. Qxe4).  Ply of the position, its best move, and the
# least score (centipawns for the side to move) that sees the gain.
HINT_PGN = '[Event "hints"]\n[Result "*"]\n\n1. e4 Nf6 2. Qg4 Nxe4 *\n'
HINT_POSITIONS = [(3, "f6g4", 500), (4, "g4e4", 150)]

# The game "Analyze game" steps through: 11 plies from GAME_FEN, 12
# positions.  It starts past the book: under UCI, a "go" in a book
# position gets the book move at once, without an analysis.
ANALYSED_PGN = ('[Event "analysed"]\n[SetUp "1"]\n[FEN "%s"]\n[Result "*"]\n\n'
                '9. h3 Na5 10. Bc2 c5 11. d4 Qc7 12. Nbd2 Nc6 13. dxc5 dxc5 '
                '14. Nf1 *\n' % GAME_FEN)
ANALYSED_POSITIONS = 12
ANALYSIS_SECONDS = 1     # the least the dialog's spin button takes

DISCOVERY_TIMEOUT = 30
READY_TIMEOUT = 30

failures = []


def say(text):
    print(text, flush=True)


def fail(text):
    failures.append(text)
    say("FAIL: " + text)


async def wait_for(predicate, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        await asyncio.sleep(step)
    return True


# ---------------------------------------------------------------- discovery

async def discover(path, protocol):
    """Adds the engine as the Engines dialog does and waits for pychess to
    discover it.  Returns pychess's engine entry, or None."""
    command = [path]
    probe = is_cecp if protocol == "xboard" else is_uci
    if not probe(command):
        fail("pychess's %s probe (%s) did not recognise %s"
             % (protocol, probe.__name__, path))
        return None
    say("pychess: %s(%s) recognised the engine" % (probe.__name__, path))
    name = os.path.basename(path)
    discoverer.addEngine(name, path, protocol, None, None)

    outcome = {}
    discoverer.connect("engine_discovered",
                       lambda d, n, e: outcome.setdefault(n, "discovered"))
    discoverer.connect("engine_failed",
                       lambda d, n, e: outcome.setdefault(n, "failed"))
    done = []
    discoverer.connect("all_engines_discovered", lambda d: done.append(1))
    started = time.monotonic()
    discoverer.discover()
    if not await wait_for(lambda: name in outcome, DISCOVERY_TIMEOUT):
        fail("pychess did not finish discovering %s within %d s"
             % (name, DISCOVERY_TIMEOUT))
        return None
    seconds = time.monotonic() - started
    if outcome[name] != "discovered":
        fail("pychess's discovery of %s failed (engine_failed)" % name)
        return None
    await wait_for(lambda: done, DISCOVERY_TIMEOUT)
    engine = discoverer.getEngineByName(name)
    if engine is None:
        fail("%s is not in pychess's engine list after discovery" % name)
        return None
    others = [e["name"] for e in discoverer.getEngines() if e is not engine]
    if others:
        fail("pychess also lists %s: the session should see only the engine "
             "it is given" % ", ".join(others))
    options = [o.get("name") for o in engine.get("options", [])]
    say("pychess: engine_discovered %r in %.1f s: protocol=%s analyze=%s "
        "recheck=%s options=%s" % (name, seconds, engine.get("protocol"),
                                   engine.get("analyze"), engine.get("recheck"),
                                   options))
    if engine.get("protocol") != protocol:
        fail("discovered with protocol %r" % engine.get("protocol"))
    if engine.get("recheck"):
        fail("pychess still marks %s for a recheck" % name)
    if not discoverer.is_analyzer(engine):
        fail("pychess does not list %s among its analyzers" % name)
    if protocol == "uci":
        wanted = ["OwnBook", "BookFile", "Book Best Move", "Ponder", "Hash", "Clear Hash", "Threads",
                  "UCI_Chess960", "MultiPV", "UCI_LimitStrength", "UCI_Elo", "Millisecond Clock", "Move Overhead", "UCI_AnalyseMode",
                  "Modern Search", "GaviotaTbPath", "GaviotaTbCache"]
        if sorted(options) != sorted(wanted):
            fail("UCI options %s, expected %s" % (options, wanted))
    else:
        if engine.get("variants") != ["normal", "fischerandom"]:
            fail("xboard variants %r" % engine.get("variants"))
    saved = os.path.join(os.environ["XDG_CONFIG_HOME"], "pychess",
                         "engines.json")
    text = ""
    if os.path.isfile(saved):
        with open(saved, encoding="utf-8") as f:
            text = f.read()
    if '"%s"' % path not in text:
        fail("pychess did not save %s in %s" % (name, saved))
    return engine


# --------------------------------------------------------------------- game

def stop_engine(engine, end):
    """Runs end, which ends the engine through pychess (it tells the engine
    the result and quits it).  pychess 1.0.3's end() first cancels its line
    reader, a wait_signal whose cancel() takes no message, and Python 3.9
    and later cancel with one: the TypeError comes before anything is sent
    to the engine.  The engine is then quit as end() would have quit it
    (kill(): "quit", then SIGTERM)."""
    try:
        end()
    except TypeError as e:
        say("pychess: end() failed, pychess's own fault under Python "
            "%d.%d (%s); quitting %s with kill() as end() would have"
            % (sys.version_info[0], sys.version_info[1], e, engine))
    engine.kill(ABORTED_AGREEMENT)


def close_game(model):
    """Closes a running game as pychess does when its tab is closed: ends
    it aborted, which ends its two engines.  (pychess then terminates the
    game, which would only end the engines again.)"""
    white, black = model.players
    stop_engine(white, lambda: model.end(ABORTED, ABORTED_AGREEMENT))
    stop_engine(black, lambda: black.end(ABORTED, ABORTED_AGREEMENT))


async def play_game(engine, rules):
    """Quelmar against itself from GAME_FEN, as the New Game dialog starts a
    game from a set-up position between two engines."""
    secs, incr = GAME_CLOCK
    timemodel = TimeModel(secs, incr)
    model = GameModel(timemodel, NormalBoard)
    players = []
    for color in (WHITE, BLACK):
        # The dialog's default level, and pondering off: both sides are
        # engines.
        players.append(await discoverer.initPlayerEngine(
            engine, color, 20, NormalBoard, secs, incr, 0, True))
    model.setPlayers(players)
    ended = []
    model.connect("game_ended", lambda m, reason: ended.append(reason))
    say("pychess: game %s vs %s from %s, clock %d s + %d s"
        % (players[0], players[1], GAME_FEN, secs, incr))
    started = time.monotonic()
    model.loadAndStart(io.StringIO(GAME_FEN), fen_loader, 0, -1)

    def played():
        return len(model.moves) >= GAME_PLIES or ended or \
            model.status != RUNNING and len(model.moves) > 0

    finished = await wait_for(played, GAME_TIMEOUT)
    seconds = time.monotonic() - started
    moves = list(model.moves)
    boards = list(model.boards)
    status, reason = model.status, model.reason
    ended_early = list(ended)

    position = rules.Position(GAME_FEN)
    text = []
    for n, (board, move) in enumerate(zip(boards, moves)):
        an = toAN(board, move, short=True, castleNotation=CASTLE_KK)
        side = "white" if board.color == WHITE else "black"
        legal = position.is_legal(an)
        text.append(an)
        say("pychess: ply %d, %s (%s) plays %s%s"
            % (n + 1, side, players[board.color], an,
               "" if legal else "  <- ILLEGAL"))
        if not legal:
            fail("ply %d: %s is not a legal move in %s"
                 % (n + 1, an, " ".join(text[:-1]) or "the set-up position"))
            break
        position.push(an)
    close_game(model)
    say("pychess: game closed after %d plies in %.1f s: %s"
        % (len(moves), seconds, " ".join(text)))
    if not finished:
        fail("only %d of %d plies within %d s" % (len(moves), GAME_PLIES,
                                                  GAME_TIMEOUT))
    if ended_early:
        fail("the game ended before the players had made %d moves "
             "(status %s, reason %s)" % (GAME_PLIES, status, reason))
    if len(moves) < GAME_PLIES:
        fail("%d plies played, %d expected" % (len(moves), GAME_PLIES))
    # A UCI engine's players take the name of its "id name".
    if engine["protocol"] == "uci" and not str(players[0]).startswith("Quelmar v"):
        fail("pychess names the UCI player %r" % str(players[0]))


# ----------------------------------------------------------------- analyzer

async def start_hint_analyzer(model, engine):
    """Starts model's hint analyzer as the preferences do with hints on and
    engine chosen, and waits until it is ready.  Returns it with the list
    that its analyses are appended to, (board, analysis) each, or (None,
    None) after a failure."""
    conf.set("analyzer_check", True)
    conf.set("ana_combobox", engine["md5"])
    await model.start_analyzer(HINT)
    analyzer = model.spectators.get(HINT)
    if analyzer is None:
        fail("pychess started no hint analyzer with %s chosen"
             % engine["name"])
        return None, None
    say("pychess: hint analyzer %s started" % analyzer)
    lines = []
    analyzer.connect("analyze",
                     lambda a, analysis: lines.append((a.board, analysis)))
    if not await wait_for(lambda: analyzer.readyMoves, READY_TIMEOUT):
        fail("the hint analyzer was not ready within %d s" % READY_TIMEOUT)
        return None, None
    return analyzer, lines


async def analyses_of(analyzer, lines, board, seconds):
    """Gives the analyzer board and returns the analyses of its ply that
    come within seconds and half a second more.  The half second lets the
    timer by which pychess stops an xboard analysis fire first: a new
    position does not cancel it, and it would stop the next position's
    analysis as soon as it started, whatever the engine."""
    first = len(lines)
    analyzer.setBoard(board)
    await asyncio.sleep(seconds + 0.5)
    return [(b, a) for b, a in lines[first:]
            if a and a[0] is not None and b is not None
            and b.ply == board.ply]


def last_line(mine, board, seconds):
    """The last of the analyses mine of board: its board, its first line,
    the moves of that line and the number of analyses; None, after a
    failure, when there is none or its moves are not legal."""
    if not mine:
        fail("ply %d (%s): no analysis in %s s"
             % (board.ply, board.asFen(), seconds))
        return None
    last_board, last = mine[-1]
    pv = last[0][1]
    try:
        moves = listToMoves(last_board, pv, validate=True)
    except ParsingError as e:
        fail("ply %d: the last line %s is not legal in %s: %s"
             % (board.ply, " ".join(pv), board.asFen(), e))
        return None
    return last_board, last[0], moves, len(mine)


# -------------------------------------------------------------------- hints

async def hints(engine):
    """The hint analyzer over the positions of HINT_PGN, one after another,
    as "Analyze game" steps through a game."""
    model = GameModel()
    chessfile = pgn_loader.load(io.StringIO(HINT_PGN))
    chessfile.loadToModel(chessfile.games[0], -1, model)
    analyzer, lines = await start_hint_analyzer(model, engine)
    if analyzer is None:
        return
    # pychess stops an xboard engine's analysis max_analysis_spin seconds
    # after it started it.
    spin = conf.get("max_analysis_spin")
    for ply, best, least in HINT_POSITIONS:
        board = model.boards[ply - model.lowply]
        mine = await analyses_of(analyzer, lines, board, spin)
        found = last_line(mine, board, spin)
        if found is None:
            continue
        last_board, (_, pv, score, depth, _), moves, count = found
        hint = toAN(last_board, moves[0], short=True,
                    castleNotation=CASTLE_KK) if moves else "-"
        stored = model.scores.get(ply)
        say("pychess: hint at ply %d (%s): %s, score %s, depth %s, "
            "%d analysis line(s); pv %s"
            % (ply, board.asFen(), hint, score, depth, count, " ".join(pv)))
        if hint != best:
            fail("ply %d: hint %s, expected %s" % (ply, hint, best))
        if score is None or score < least:
            fail("ply %d: score %s for the side to move, expected at "
                 "least %d" % (ply, score, least))
        if stored is None or not stored[0] or \
                parseAny(board, stored[0][0]) != parseAny(board, best):
            fail("ply %d: the game's stored analysis is %r" % (ply, stored))
    stop_engine(analyzer, lambda: model.remove_analyzer(HINT))


# ------------------------------------------------------------ game analysis

def warning_windows():
    """The texts of the message dialogs pychess has open: it shows an
    engine's tellusererror in one and leaves it open until the user closes
    it."""
    texts = []
    for window in Gtk.Window.list_toplevels():
        if isinstance(window, Gtk.MessageDialog):
            area = window.get_message_area()
            texts.append(" ".join(" ".join(c.get_text().split())
                                  for c in area.get_children()
                                  if isinstance(c, Gtk.Label)))
    return texts


async def analyse_game(engine):
    """Every position of ANALYSED_PGN, one after another, as pychess's
    "Analyze game" gives them to the hint analyzer.  The dialog waits the
    analysis time and a tenth of a second; here the next position waits
    half a second longer (see analyses_of)."""
    model = GameModel()
    chessfile = pgn_loader.load(io.StringIO(ANALYSED_PGN))
    chessfile.loadToModel(chessfile.games[0], -1, model)
    boards = list(model.boards)
    if len(boards) != ANALYSED_POSITIONS:
        fail("the analysed game has %d positions, not %d"
             % (len(boards), ANALYSED_POSITIONS))
        return
    conf.set("max_analysis_spin", ANALYSIS_SECONDS)
    analyzer, lines = await start_hint_analyzer(model, engine)
    if analyzer is None:
        return
    analysed = 0
    for board in boards:
        warned = len(warning_windows())
        mine = await analyses_of(analyzer, lines, board, ANALYSIS_SECONDS)
        windows = warning_windows()
        if len(windows) > warned:
            fail("ply %d (%s): pychess opened a warning window: %s"
                 % (board.ply, board.asFen(), windows[-1]))
        found = last_line(mine, board, ANALYSIS_SECONDS)
        if found is None:
            continue
        if not found[2]:
            fail("ply %d (%s): an analysis without a move"
                 % (board.ply, board.asFen()))
            continue
        analysed += 1
    say("pychess: game analysed, %d of %d positions at %d s each, "
        "%d analysis line(s)" % (analysed, len(boards), ANALYSIS_SECONDS,
                                 len(lines)))
    stored = sorted(model.scores)
    if stored != [b.ply for b in boards]:
        fail("the game's stored analysis covers plies %s" % stored)
    stop_engine(analyzer, lambda: model.remove_analyzer(HINT))


# --------------------------------------------------------------------- main

async def session(path, protocol, rules):
    engine = await discover(path, protocol)
    if engine is None:
        return
    await play_game(engine, rules)
    await hints(engine)
    await analyse_game(engine)
    await asyncio.sleep(0.5)  # let the engines read "quit"
    windows = warning_windows()
    say("pychess: %d warning window(s) open at the end" % len(windows))
    for text in windows:
        fail("pychess warns: %s" % text)


def glib_update(main_context, loop):
    """pychess's launcher runs GLib's events from asyncio's loop."""
    while main_context.pending():
        main_context.iteration(False)
    loop.call_later(.01, glib_update, main_context, loop)


def main(argv):
    if len(argv) != 3 or argv[1] not in ("xboard", "uci"):
        raise SystemExit(__doc__)
    path, protocol, scripts_dir = argv
    sys.path.insert(0, scripts_dir)
    from matchkit import rules
    log.logger.setLevel(logging.DEBUG)  # pychess --log-debug
    say("pychess: log in %s" % getUserDataPrefix())
    loop = asyncio.SelectorEventLoop()
    asyncio.set_event_loop(loop)
    glib_update(GLib.MainContext.default(), loop)
    try:
        loop.run_until_complete(session(os.path.abspath(path), protocol,
                                        rules))
    finally:
        loop.close()
    say("pychess: %s session: %s" % (protocol, "%d failed check(s)"
                                     % len(failures) if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
