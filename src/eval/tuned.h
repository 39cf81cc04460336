// The tuned evaluation: tapered between middlegame and endgame by the
// material on the board, its weights (tuned_weights.h) fitted to game
// results and reference scores by scripts/tuning_data.py and quelmar_tune.
// It is a separate evaluation beside the hand-set one, which the modern
// search calls; the classic search never does.
#pragma once

#include <cstdint>

#include "eval/tuned_terms.h"

// Centipawns from the side to move's point of view.
int evaluate_tuned();

// How often each term applies in a position, White's count less Black's,
// and the phase: the score is linear in the weights with these
// coefficients, which is what the tuner fits.
struct tuned_trace {
    int16_t coefficient[term::COUNT];
    int phase;  // 0 .. PHASE_FULL
};

// The same score as evaluate_tuned, with the trace filled in as well.
int evaluate_tuned_traced(tuned_trace &trace);

// The score a trace gives with the weights, from White's point of view,
// combined the way the evaluation combines its sums.
int score_of_trace(const tuned_trace &trace, const score_pair *weights);

// The tapered value of a (middlegame, endgame) pair at a phase.
constexpr int tapered(int mg, int eg, int phase) { return (mg * phase + eg * (PHASE_FULL - phase)) / PHASE_FULL; }
