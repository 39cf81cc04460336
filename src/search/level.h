// Playing levels: the limits of a weaker player, by its Elo rating.
#pragma once

#include "search/limits.h"

constexpr int ELO_MIN = 800;
constexpr int ELO_MAX = 2400;
constexpr int ELO_DEFAULT = 1500;

// Narrows limits to the level of elo (ELO_MIN .. ELO_MAX): a shallower
// depth, and the move drawn among several lines within a margin, both
// growing with the level.
void limit_strength(search_limits &limits, int elo);
