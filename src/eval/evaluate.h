// Static evaluation in centipawns from the side to move's point of view.
#pragma once

// Bishops per side (by side_index), recounted by every evaluate call.
extern __thread int bishop_count[2];

int evaluate();
