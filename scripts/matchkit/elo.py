"""The Elo difference that a match's wins, draws and losses give, with
its 95% margin."""

import math


def elo_of(score):
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_estimate(wins, draws, losses):
    """(Elo difference, 95% margin) from the games' scores; None for a
    value that the games cannot give (no game, or a score of 0 or 1)."""
    n = wins + draws + losses
    if n == 0:
        return None, None
    score = (wins + 0.5 * draws) / n
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 +
                losses * score ** 2) / n
    margin_score = 1.959964 * math.sqrt(variance / n)
    if score <= 0.0 or score >= 1.0:
        return None, None
    elo = elo_of(score)
    lo, hi = score - margin_score, score + margin_score
    if lo <= 0.0 or hi >= 1.0:
        return elo, None
    return elo, (elo_of(hi) - elo_of(lo)) / 2.0


def format_elo(wins, draws, losses):
    elo, margin = elo_estimate(wins, draws, losses)
    n = wins + draws + losses
    if n == 0:
        return "", ""
    if elo is None:
        return ("+inf" if wins == n else "-inf"), "n/a"
    return ("%+.0f" % (round(elo) + 0.0),
            "±%.0f" % margin if margin is not None else "n/a")
