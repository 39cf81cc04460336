"""The rules of chess, small, slow and independent of the engine: set up a
position from FEN and write it back, list its legal moves in coordinate
notation, play moves, read and write standard algebraic notation (SAN),
tell the positions that count as the same for repetitions, and replay a
game to see how the rules end it (mate, stalemate, repetition, the 50-move
rule, insufficient material).

Squares are 0 (a1) to 63 (h8); pieces are letters as in FEN ("P" white
pawn, "k" black king), "." for an empty square; moves are coordinate
text ("e2e4", "e7e8q").
"""

import re

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_DIRS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_DIRS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def sq(name):
    return (int(name[1]) - 1) * 8 + "abcdefgh".index(name[0])


def sq_name(s):
    return "abcdefgh"[s % 8] + str(s // 8 + 1)


def _offset(s, df, dr):
    f, r = s % 8 + df, s // 8 + dr
    if 0 <= f < 8 and 0 <= r < 8:
        return r * 8 + f
    return None


def _colour(p):
    if p == ".":
        return None
    return "w" if p.isupper() else "b"


class Position:
    def __init__(self, fen=START_FEN):
        fields = fen.split()
        self.board = ["."] * 64
        rank, file = 7, 0
        for c in fields[0]:
            if c == "/":
                rank, file = rank - 1, 0
            elif c.isdigit():
                file += int(c)
            else:
                self.board[rank * 8 + file] = c
                file += 1
        self.side = fields[1] if len(fields) > 1 else "w"
        self.castling = "" if len(fields) < 3 or fields[2] == "-" else fields[2]
        self.ep = None if len(fields) < 4 or fields[3] == "-" else sq(fields[3])
        self.fifty = int(fields[4]) if len(fields) > 4 else 0
        self.fullmove = int(fields[5]) if len(fields) > 5 else 1

    def copy(self):
        other = Position.__new__(Position)
        other.board = list(self.board)
        other.side, other.castling, other.ep, other.fifty, other.fullmove = (
            self.side, self.castling, self.ep, self.fifty, self.fullmove)
        return other

    # -------------------------------------------------------------- attacks
    def attacked(self, s, by):
        """Is square s attacked by side by ("w" or "b")?"""
        b = self.board
        pawn_dr = -1 if by == "w" else 1   # a white pawn attacks from below
        for df in (-1, 1):
            t = _offset(s, df, pawn_dr)
            if t is not None and b[t] == ("P" if by == "w" else "p"):
                return True
        for steps, kind in ((KNIGHT_STEPS, "n"), (KING_STEPS, "k")):
            for df, dr in steps:
                t = _offset(s, df, dr)
                if t is not None and _colour(b[t]) == by and b[t].lower() == kind:
                    return True
        for dirs, kinds in ((ROOK_DIRS, "rq"), (BISHOP_DIRS, "bq")):
            for df, dr in dirs:
                t = _offset(s, df, dr)
                while t is not None:
                    if b[t] != ".":
                        if _colour(b[t]) == by and b[t].lower() in kinds:
                            return True
                        break
                    t = _offset(t, df, dr)
        return False

    def king_square(self, side):
        king = "K" if side == "w" else "k"
        return self.board.index(king) if king in self.board else None

    def in_check(self, side=None):
        side = side or self.side
        k = self.king_square(side)
        return k is not None and self.attacked(k, "b" if side == "w" else "w")

    # ---------------------------------------------------------------- moves
    def _pseudo_moves(self):
        b, me = self.board, self.side
        them = "b" if me == "w" else "w"
        for s in range(64):
            p = b[s]
            if _colour(p) != me:
                continue
            kind = p.lower()
            if kind == "p":
                dr = 1 if me == "w" else -1
                last = 7 if me == "w" else 0
                first = 1 if me == "w" else 6
                targets = []
                t = _offset(s, 0, dr)
                if t is not None and b[t] == ".":
                    targets.append(t)
                    t2 = _offset(t, 0, dr)
                    if s // 8 == first and b[t2] == ".":
                        targets.append(t2)
                for df in (-1, 1):
                    t = _offset(s, df, dr)
                    if t is not None and (_colour(b[t]) == them or t == self.ep):
                        targets.append(t)
                for t in targets:
                    if t // 8 == last:
                        for promo in "qrbn":
                            yield sq_name(s) + sq_name(t) + promo
                    else:
                        yield sq_name(s) + sq_name(t)
            elif kind in "nk":
                for df, dr in (KNIGHT_STEPS if kind == "n" else KING_STEPS):
                    t = _offset(s, df, dr)
                    if t is not None and _colour(b[t]) != me:
                        yield sq_name(s) + sq_name(t)
            else:
                dirs = {"r": ROOK_DIRS, "b": BISHOP_DIRS, "q": ROOK_DIRS + BISHOP_DIRS}[kind]
                for df, dr in dirs:
                    t = _offset(s, df, dr)
                    while t is not None:
                        if _colour(b[t]) == me:
                            break
                        yield sq_name(s) + sq_name(t)
                        if b[t] != ".":
                            break
                        t = _offset(t, df, dr)
        # castling: rights present, squares between empty, king not passing
        # through or landing on an attacked square, not in check now
        rank = "1" if me == "w" else "8"
        king = "K" if me == "w" else "k"
        rook = "R" if me == "w" else "r"
        for right, path, rook_sq, cross in (("K", "fg", "h", "fg"), ("Q", "dcb", "a", "dc")):
            r = right if me == "w" else right.lower()
            if r not in self.castling or b[sq("e" + rank)] != king \
                    or b[sq(rook_sq + rank)] != rook:
                continue
            if any(b[sq(f + rank)] != "." for f in path):
                continue
            if self.attacked(sq("e" + rank), them) or \
                    any(self.attacked(sq(f + rank), them) for f in cross):
                continue
            yield "e" + rank + ("g" if right == "K" else "c") + rank

    def legal_moves(self):
        """The set of legal moves in coordinate notation (promotions carry
        their lower-case letter)."""
        result = set()
        for m in self._pseudo_moves():
            after = self.copy()
            after.make(m)
            if not after.in_check(self.side):
                result.add(m)
        return result

    def is_legal(self, move):
        return move in self.legal_moves()

    def first_illegal(self, moves):
        """Play a line of moves on a copy; return the first move that is
        not legal where it stands, or None when all of them are."""
        pos = self.copy()
        for m in moves:
            if m not in pos.legal_moves():
                return m
            pos.make(m)
        return None

    def make(self, m):
        """Play a move taken from legal_moves, unchecked (a promotion
        without its letter makes a queen)."""
        b = self.board
        s, t = sq(m[:2]), sq(m[2:4])
        p = b[s]
        captured = b[t]
        b[t], b[s] = p, "."
        if p.lower() == "p":
            if t == self.ep:                          # en passant capture
                b[t - 8 if p == "P" else t + 8] = "."
            if len(m) > 4:
                b[t] = m[4].upper() if p == "P" else m[4]
            elif t // 8 in (0, 7):
                b[t] = "Q" if p == "P" else "q"
        if p.lower() == "k" and abs(t - s) == 2:      # castling moves the rook
            rook_from, rook_to = (s + 3, s + 1) if t > s else (s - 4, s - 1)
            b[rook_to], b[rook_from] = b[rook_from], "."
        self.ep = (s + t) // 2 if p.lower() == "p" and abs(t - s) == 16 else None
        for corner, right in ((sq("h1"), "K"), (sq("a1"), "Q"), (sq("h8"), "k"),
                              (sq("a8"), "q"), (sq("e1"), "KQ"), (sq("e8"), "kq")):
            if s == corner or t == corner:
                for r in right:
                    self.castling = self.castling.replace(r, "")
        self.fifty = 0 if p.lower() == "p" or captured != "." else self.fifty + 1
        if self.side == "b":
            self.fullmove += 1
        self.side = "b" if self.side == "w" else "w"

    def push(self, move):
        """Play a legal move (raises ValueError for an illegal one)."""
        if move not in self.legal_moves():
            # a promotion written without its letter means a queen
            if move + "q" in self.legal_moves():
                move = move + "q"
            else:
                raise ValueError("illegal move %s" % move)
        self.make(move)
        return self

    def play(self, moves):
        for m in moves.split() if isinstance(moves, str) else moves:
            self.push(m)
        return self

    # ----------------------------------------------------------------- SAN
    def san(self, move):
        """Standard algebraic notation of a legal move, without check
        marks."""
        s, t = sq(move[:2]), sq(move[2:4])
        piece = self.board[s]
        kind = piece.lower()
        if kind == "k" and abs(t - s) == 2:
            return "O-O" if t > s else "O-O-O"
        if kind == "p":
            text = (move[0] + "x" if move[0] != move[2] else "") + move[2:4]
            if len(move) > 4:
                text += "=" + move[4].upper()
            return text
        others = [m for m in self.legal_moves()
                  if m[2:4] == move[2:4] and m[:2] != move[:2]
                  and self.board[sq(m[:2])] == piece]
        dis = ""
        if others:
            if all(m[0] != move[0] for m in others):
                dis = move[0]
            elif all(m[1] != move[1] for m in others):
                dis = move[1]
            else:
                dis = move[:2]
        capture = "x" if self.board[t] != "." else ""
        return piece.upper() + dis + capture + move[2:4]

    def parse_san(self, token):
        """The coordinate move that a SAN token names here, None when no
        legal move fits it.  Check marks and annotations may follow;
        castling may be written with zeros, a promotion without its "="."""
        text = re.sub(r"[+#!?]+$", "", token).replace("0-0-0", "O-O-O") \
            .replace("0-0", "O-O")
        if re.fullmatch(r"([a-h]x)?[a-h][18][QRBN]", text):
            text = text[:-1] + "=" + text[-1]       # e8Q written for e8=Q
        for move in self.legal_moves():
            if self.san(move) == text:
                return move
        return None

    # ------------------------------------------------------------ identity
    def ep_target(self):
        """The en-passant square when a capture there can really be made,
        else None."""
        if self.ep is None:
            return None
        target = sq_name(self.ep)
        for m in self.legal_moves():
            if m[2:4] == target and self.board[sq(m[:2])] in "Pp":
                return target
        return None

    def key(self):
        """What makes two positions the same for repetitions: the pieces,
        the side to move, the castling rights and an en-passant capture
        that can really be made."""
        return ("".join(self.board), self.side, self.castling, self.ep_target())

    def fen(self):
        """The position in FEN; the en-passant square only when a capture
        there can be made."""
        rows = []
        for rank in range(7, -1, -1):
            row, empty = "", 0
            for f in range(8):
                p = self.board[rank * 8 + f]
                if p == ".":
                    empty += 1
                else:
                    row += (str(empty) if empty else "") + p
                    empty = 0
            rows.append(row + (str(empty) if empty else ""))
        rights = "".join(r for r in "KQkq" if r in self.castling) or "-"
        return "%s %s %s %s %d %d" % ("/".join(rows), self.side, rights,
                                      self.ep_target() or "-", self.fifty,
                                      self.fullmove)

    # ---------------------------------------------------------------- ends
    def insufficient_material(self):
        """No sequence of legal moves can mate: kings alone, one minor
        piece, or bishops all on squares of one colour."""
        others = [(s, p) for s, p in enumerate(self.board)
                  if p != "." and p.lower() != "k"]
        if not others:
            return True
        if len(others) == 1 and others[0][1].lower() in "bn":
            return True
        if all(p.lower() == "b" for _, p in others):
            colours = {(s // 8 + s % 8) % 2 for s, _ in others}
            return len(colours) == 1
        return False

    def final_state(self):
        """'mate', 'stalemate' or None (the side to move has a move)."""
        if self.legal_moves():
            return None
        return "mate" if self.in_check() else "stalemate"


class Replay:
    """A game replayed move by move from its start position (None: the
    initial position), its moves given as SAN tokens; stops at the first
    token that names no legal move."""

    def __init__(self, fen, tokens):
        self.start = Position(fen or START_FEN)
        self.pos = self.start.copy()
        self.seen = {}
        self.illegal = None          # (ply, token) of the first bad move
        self.plies = 0
        self._count()
        for tok in tokens:
            move = self.pos.parse_san(tok)
            if move is None:
                self.illegal = (self.plies, tok)
                break
            self.pos.make(move)
            self.plies += 1
            self._count()

    def _count(self):
        key = self.pos.key()
        self.seen[key] = self.seen.get(key, 0) + 1

    def mover_of(self, ply):
        """"w" or "b": who made the move at this ply (0 = first move)."""
        first = self.start.side
        return first if ply % 2 == 0 else ("b" if first == "w" else "w")

    def last_mover(self):
        return self.mover_of(self.plies - 1) if self.plies else None

    def final_state(self):
        """'mate', 'stalemate' or None for the final position."""
        return self.pos.final_state()

    def repetitions(self):
        """How often the final position occurred."""
        return self.seen.get(self.pos.key(), 0)


def perft(pos, depth):
    """The number of legal move sequences of the given length."""
    if depth == 0:
        return 1
    total = 0
    for m in pos.legal_moves():
        child = pos.copy()
        child.make(m)
        total += perft(child, depth - 1)
    return total
