"""The checks of a played match: its games (ended normally, colours
alternating, moves and result by the rules), xboard's debug log,
polyglot's log and pondering; each returns failure messages and shows
the log lines around a failure.
"""

import re

from matchkit.logs import DebugLog, GO_PONDER
from matchkit.pgn import game_problems, parse_pgn, quelmar_score
from matchkit.programs import log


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


def check_polyglot(run, plog):
    """Checks polyglot's log of one match: no sign of trouble, every "go"
    answered with its "bestmove", "go ... ponder" exactly when pondering
    is on."""
    failures = []
    title = run.setting.title
    if not plog.lines:
        failures.append("%s: polyglot wrote no log (%s)" % (title, plog.path))
        return failures
    for shown, (what, where) in enumerate(
            sorted(plog.faults().items(), key=lambda kv: kv[1][0])):
        at = where[0]
        failures.append("%s: polyglot log line %d: %s: %s"
                        % (title, at + 1, what, plog.lines[at].strip()[:200]))
        if shown < 4:
            log("  --- %s: %s, %s line %d ---"
                    % (title, what, plog.path, at + 1))
            log(plog.excerpt(at))
    lost = plog.unanswered_go()
    if lost:
        before = [i for i in plog.overlaps if i <= lost[0]]
        at = before[0] if before else lost[0]
        failures.append("%s: %d 'go' command(s) never answered with "
                        "'bestmove' (trouble from polyglot log line %d on)"
                        % (title, len(lost), at + 1))
        log("  --- %s: 'go' without its 'bestmove', %s line %d ---"
                % (title, plog.path, at + 1))
        log(plog.excerpt(at, before=25, after=15))
    ponder_go = plog.count(GO_PONDER)
    if run.setting.ponder and ponder_go == 0:
        failures.append("%s: polyglot never sent 'go ... ponder'" % title)
    if not run.setting.ponder and ponder_go:
        failures.append("%s: polyglot sent 'go ... ponder' %d time(s) with "
                        "pondering off" % (title, ponder_go))
    return failures


WIN_FOR = {"w": "1-0", "b": "0-1"}


def rules_problems(game, replay):
    """Where a saved game's moves or its result break the rules, its moves
    replayed (a rules.Replay); each entry is (side or None, cause, detail),
    side being "w" or "b" for a move."""
    problems = []
    if replay.illegal:
        ply, tok = replay.illegal
        side = replay.mover_of(ply)
        problems.append((side, "illegal move",
                         "move %d (%s) %s is not legal" % (
                             ply // 2 + 1, "White" if side == "w" else "Black",
                             tok)))
        return problems
    result, term = game.result, game.termination
    final = replay.final_state()
    if final == "mate" and result != WIN_FOR[replay.last_mover()]:
        problems.append((None, "wrong result",
                         "the final position is mate, result %s" % result))
    elif final == "stalemate" and result != "1/2-1/2":
        problems.append((None, "wrong result",
                         "the final position is stalemate, result %s"
                         % result))
    if re.search(r"mates|checkmate", term, re.I) and final != "mate":
        problems.append((None, "wrong result",
                         "{%s} but the final position is no mate" % term))
    if re.search(r"stalemate", term, re.I) and final != "stalemate":
        problems.append((None, "wrong result",
                         "{%s} but the final position is no stalemate" % term))
    if re.search(r"repetition", term, re.I) and replay.repetitions() < 3:
        problems.append((None, "wrong result",
                         "{%s} but the final position occurred %d time(s)"
                         % (term, replay.repetitions())))
    if re.search(r"50.move|fifty.move", term, re.I) and \
            replay.pos.fifty < 100:
        problems.append((None, "wrong result",
                         "{%s} after %d reversible plies"
                         % (term, replay.pos.fifty)))
    if re.search(r"insufficient", term, re.I) and \
            not replay.pos.insufficient_material():
        problems.append((None, "wrong result",
                         "{%s} with mating material on the board" % term))
    m = re.search(r"(White|Black) resigns", term)
    if m and result != ("0-1" if m.group(1) == "White" else "1-0"):
        problems.append((None, "wrong result",
                         "{%s} with result %s" % (term, result)))
    m = re.search(r"(White|Black) wins on time", term)
    if m and result != ("1-0" if m.group(1) == "White" else "0-1"):
        problems.append((None, "wrong result",
                         "{%s} with result %s" % (term, result)))
    drawn = r"stalemate|repetition|50.move|fifty|insufficient|draw"
    if re.search(drawn, term, re.I) and result != "1/2-1/2" and \
            "False" not in term:
        problems.append((None, "wrong result",
                         "{%s} with result %s" % (term, result)))
    return problems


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
