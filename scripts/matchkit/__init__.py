"""Games of Quelmar under xboard and polyglot, their logs and the rules
of chess, shared by the scripts (gauntlet, soak) and the tests (e2e,
protocol, scripts):

    programs  finding programs, process groups, a private Xvfb, scratch
              folders, the log line
    xboard    a clock (Setting), one xboard match (run_xboard_match) and
              what it left (MatchRun), whether xboard saved its settings
              in the real home (SettingsFileWatch); polyglot's ini for
              the engine
    pgn       the saved games (Game, parse_pgn), their SAN tokens, a game
              ended normally or not, Quelmar's score
    logs      xboard's debug log (DebugLog) and polyglot's (PolyglotLog)
    checks    the checks of a match: games, logs, pondering, the moves and
              the result by the rules; the verdict
    rules     the rules of chess: FEN, legal moves, SAN, repetitions,
              mate, stalemate, insufficient material; a game replayed
    memory    the peak and current memory of the engine's processes
    clock     a time control (an increment, or moves in a time, repeating)
              and a game's two clocks, as the referee of match.py keeps
              them
    elo       the Elo difference of a score, with its 95% margin
    engine    a UCI engine driven through pipes (Engine): its options,
              its lines waited for with a deadline, a search's best move
              and score; match.py's and tuning_data.py's

Only the standard library is used.  A script in scripts/ imports it
as it stands; a test puts scripts/ on sys.path from its own location.
"""
