// Playing levels: the limits of a weaker player, by its Elo rating.
#pragma once

#include "search/limits.h"

constexpr int ELO_MIN = 800;
// The top level is the modern search at full strength.
constexpr int ELO_MAX = 2100;
constexpr int ELO_DEFAULT = 1500;

// Narrows limits to the level of elo (ELO_MIN .. ELO_MAX) on the modern
// search: a shallower depth, a blurred judgement of its lines and now and
// then a blunder, each smaller as the level rises, and a share of the
// move's time spent however soon the search ends.
void limit_strength(search_limits &limits, int elo);
