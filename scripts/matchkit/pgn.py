"""Saved games: xboard's PGN file read into games (tags, movetext, the
closing comment), the SAN tokens of a movetext, and whether a game ended
normally.
"""

import os
import re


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


def movetext_tokens(movetext):
    """The moves of a movetext as SAN tokens, without move numbers,
    comments, variations, annotations and the result."""
    text = re.sub(r"\{[^{}]*\}", " ", movetext)
    while re.search(r"\([^()]*\)", text):
        text = re.sub(r"\([^()]*\)", " ", text)
    text = re.sub(r";[^\n]*", " ", text)
    tokens = []
    for tok in text.split():
        tok = re.sub(r"^\d+\.(\.\.)?", "", tok)
        if not tok or tok.startswith("$") or tok in RESULTS + ("*",):
            continue
        tokens.append(tok)
    return tokens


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
