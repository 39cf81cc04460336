// Attack tests: whether a square could be captured on by a side, and
// whether a side's king (as recorded in g_king_pos) is attacked.
#pragma once

bool is_attacked_by_white(int sq);
bool is_attacked_by_black(int sq);
bool in_check(int side);
