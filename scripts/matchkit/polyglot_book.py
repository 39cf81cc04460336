"""Polyglot opening books, read independently of the engine: the format's
numbers from the document that Debian's polyglot package installs, the
key of a position, the entries of a book file, and short games to make a
book from with "polyglot make-book"."""

import collections
import random
import re
import struct

from matchkit.rules import Position

FORMAT_DOC = "/usr/share/doc/polyglot/book_format.html"


def format_numbers():
    with open(FORMAT_DOC) as f:
        numbers = [int(n, 16) for n in re.findall(r"U64\(0x([0-9A-Fa-f]{16})\)", f.read())]
    assert len(numbers) == 781, len(numbers)
    return numbers


def book_key(pos, numbers):
    kinds = "pPnNbBrRqQkK"
    key = 0
    for s, p in enumerate(pos.board):
        if p != ".":
            key ^= numbers[64 * kinds.index(p) + s]
    for i, right in enumerate("KQkq"):
        if right in pos.castling:
            key ^= numbers[768 + i]
    if pos.ep is not None:
        pawn = pos.ep + (-8 if pos.side == "w" else 8)
        own = "P" if pos.side == "w" else "p"
        if any(0 <= pawn + d < 64 and (pawn + d) // 8 == pawn // 8 and pos.board[pawn + d] == own for d in (-1, 1)):
            key ^= numbers[772 + pos.ep % 8]
    if pos.side == "w":
        key ^= numbers[780]
    return key


def read_book(path):
    """{key: [(move, weight)]} with castling as the king's two-file move."""
    book = collections.defaultdict(list)
    with open(path, "rb") as f:
        data = f.read()
    for at in range(0, len(data), 16):
        key, code, weight, _ = struct.unpack(">QHHI", data[at:at + 16])
        name = lambda s: "abcdefgh"[s % 8] + str(s // 8 + 1)
        text = name(code >> 6 & 63) + name(code & 63) + " nbrq"[code >> 12 & 7].strip()
        text = {"e1h1": "e1g1", "e1a1": "e1c1", "e8h8": "e8g8", "e8a8": "e8c8"}.get(text, text)
        book[key].append((text, weight))
    return book


def write_games(path, count, seed):
    """Short games from a few openings: each ply picks one of the first
    legal moves, so that positions repeat across games with varied
    results."""
    rng = random.Random(seed)
    with open(path, "w") as f:
        for g in range(count):
            pos = Position()
            sans = []
            for ply in range(10):
                moves = sorted(pos.legal_moves())
                choices = ["e2e4", "d2d4", "g1f3", "c2c4"] if ply == 0 else moves[:3]
                m = rng.choice(choices[:3] if ply == 0 else choices)
                sans.append(("%d. " % (ply // 2 + 1) if ply % 2 == 0 else "") + pos.san(m))
                pos.push(m)
            result = rng.choice(["1-0", "1-0", "0-1", "1/2-1/2"])
            f.write('[Event "book test %d"]\n[White "a"]\n[Black "b"]\n[Result "%s"]\n\n%s %s\n\n'
                    % (g, result, " ".join(sans), result))
