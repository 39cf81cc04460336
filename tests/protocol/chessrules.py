"""A small, slow, independent model of the rules of chess for the protocol
tests: set up a position from FEN, list its legal moves in coordinate
notation, play moves, and draw the board diagram that the engine's "p"
command prints.  Squares are 0 (a1) to 63 (h8); pieces are letters as in
FEN ("P" white pawn, "k" black king), "." for an empty square.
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


def _white(p):
    return p != "." and p.isupper()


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

    def copy(self):
        other = Position.__new__(Position)
        other.board = list(self.board)
        other.side, other.castling, other.ep, other.fifty = (
            self.side, self.castling, self.ep, self.fifty)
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
            after._make(m)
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
            pos._make(m)
        return None

    def _make(self, m):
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
        self.side = "b" if self.side == "w" else "w"

    def push(self, move):
        """Play a legal move (raises ValueError for an illegal one)."""
        if move not in self.legal_moves():
            # a promotion written without its letter means a queen
            if move + "q" in self.legal_moves():
                move = move + "q"
            else:
                raise ValueError("illegal move %s" % move)
        self._make(move)
        return self

    def play(self, moves):
        for m in moves.split() if isinstance(moves, str) else moves:
            self.push(m)
        return self

    # -------------------------------------------------------------- diagram
    def diagram(self, eval_text):
        """The text of the engine's board display for this position, with
        the evaluation line's number given as text (such as "0.00")."""
        rights = "".join(r for r in "KQkq" if r in self.castling)
        out = ["\n8 "]
        for row in range(8):
            rank = 8 - row
            for f in range(8):
                p = self.board[(rank - 1) * 8 + f]
                out.append("   " if p == "." else " %s " % p)
            if rank == 7 and self.side == "b":
                out.append("\t  BLACK to move " + rights)
            if rank == 2 and self.side == "w":
                out.append("\t  WHITE to move " + rights)
            out.append("\n" + " " * 26 + "\n")
            if rank > 1:
                out.append("%d " % (rank - 1))
        out.append("   a  b  c  d  e  f  g  h\n\n")
        out.append("Eval : %s\n\n" % eval_text)
        return "".join(out)

    def diagram_as(self, shown):
        """The diagram of this position with the evaluation number taken
        from the displayed text shown, so that a comparison with shown
        checks everything but that number."""
        m = re.search(r"Eval : (-?\d+\.\d\d)\n\n\Z", shown)
        return self.diagram(m.group(1) if m else "<missing>")


def perft(pos, depth):
    if depth == 0:
        return 1
    total = 0
    for m in pos.legal_moves():
        child = pos.copy()
        child._make(m)
        total += perft(child, depth - 1)
    return total
