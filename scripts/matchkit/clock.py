"""A game's two clocks as a referee keeps them, to the millisecond, under
one time control: a base time with an increment ("10+0.1"), or a number
of moves in a time, repeating ("40/15": 40 moves in 15 seconds, then 15
seconds more for each next 40 moves), with an increment or without
("40/15+0.1").  The time left carries over from one control to the next,
as on a chess clock."""


class TimeControl:
    def __init__(self, base_ms, inc_ms=0, moves=0):
        self.base_ms = base_ms
        self.inc_ms = inc_ms
        self.moves = moves  # moves per control; 0: the whole game

    @classmethod
    def parse(cls, text):
        """"SECONDS[+INCREMENT]" or "MOVES/SECONDS[+INCREMENT]"."""
        moves_text, slash, rest = text.partition("/")
        if not slash:
            moves_text, rest = "0", text
        base, _, inc = rest.partition("+")
        moves = int(moves_text)
        control = cls(round(float(base) * 1000), round(float(inc or 0) * 1000), moves)
        if moves < 0 or control.base_ms <= 0 or control.inc_ms < 0 or (slash and moves == 0):
            raise ValueError("not a time control: %r" % text)
        return control

    def __str__(self):
        text = "%g" % (self.base_ms / 1000)
        if self.moves:
            text = "%d/%s" % (self.moves, text)
        return text + ("+%g" % (self.inc_ms / 1000) if self.inc_ms else "")


class Clock:
    """Both sides' clocks ("w", "b") of one game.  Each move's time is
    taken off the mover's clock; a clock below zero has lost on time.  The
    increment is added after each move, and the control's time after the
    last move of each control."""

    def __init__(self, control):
        self.control = control
        self.left = {"w": control.base_ms, "b": control.base_ms}
        self.moves = {"w": 0, "b": 0}
        # The least time a move has left on its side's clock, before the
        # increment and the next control's time are added; None: no move yet.
        self.lowest = {"w": None, "b": None}

    def moves_to_go(self, side):
        """The moves side has left in its control; 0 when the control has
        no move count."""
        if not self.control.moves:
            return 0
        return self.control.moves - self.moves[side] % self.control.moves

    def go_command(self, side):
        """UCI's "go" for side to move: both clocks, both increments, and
        the moves to go under a move count."""
        inc = self.control.inc_ms
        line = "go wtime %d btime %d winc %d binc %d" % (self.left["w"], self.left["b"], inc, inc)
        if self.control.moves:
            line += " movestogo %d" % self.moves_to_go(side)
        return line

    def charge(self, side, used_ms):
        """Takes a move's time off side's clock; False when the flag fell."""
        self.left[side] -= used_ms
        if self.lowest[side] is None or self.left[side] < self.lowest[side]:
            self.lowest[side] = self.left[side]
        if self.left[side] < 0:
            return False
        self.moves[side] += 1
        self.left[side] += self.control.inc_ms
        if self.control.moves and self.moves[side] % self.control.moves == 0:
            self.left[side] += self.control.base_ms
        return True
