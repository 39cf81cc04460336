// Quiescence search over captures and queen promotions, with stand pat.
#pragma once

int quiesce(int alpha, int beta);
