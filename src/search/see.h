// Static exchange evaluation: what a move wins or loses on its target
// square when both sides go on capturing there with their cheapest piece.
#pragma once

#include "board/board.h"

// The material balance of the exchange that m starts, in centipawns for
// the side playing it (pins and checks are not looked at): a quiet move
// onto a square where the piece is lost scores below 0.
int static_exchange(const move &m);
// Whether m is a capture (en passant included): castling, which lands on
// the mover's own rook, is not.
bool is_capture_move(const move &m);
