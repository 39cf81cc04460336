// Fitting the tuned evaluation's weights to labelled positions ("Texel"
// tuning): every position's trace is computed once, the evaluation is
// linear in the weights with those coefficients, and gradient descent
// (Adam, full batch, over several threads) lowers the mean squared error
// between the label and a logistic of the score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/tuned_terms.h"

// One weight that applies in a position: its index and its coefficient
// (White's count less Black's).
struct trace_entry {
    uint16_t index;
    int16_t coefficient;
};

// The positions, their labels and their traces, the traces packed one
// after another.
struct tuning_set {
    std::vector<trace_entry> entries;
    std::vector<uint32_t> first;     // position i's entries: first[i] .. first[i + 1]
    std::vector<uint8_t> phase;
    std::vector<float> label;        // White's expected result, 0 .. 1
    std::vector<int16_t> hand_set;   // the hand-set evaluation, White's view
    size_t size() const { return label.size(); }
};

// How the labels of a data file are made from its fields.
struct label_rule {
    double result_weight = 0.5;  // "fen;result;score": weight of the result
    double score_scale = 400;    // Stockfish's centipawns into a probability: 1 / (1 + 10^(-cp / scale))
};

// The label of one data line and its FEN; false for a line that gives none.
// Accepted: "fen;label", "fen;result;score" and "fen [label]".
bool parse_line(const std::string &line, const label_rule &rule, std::string &fen, double &label);

// Reads a data file (at most limit positions, 0 for all) and traces every
// position in threads; a position the engine refuses is skipped.
tuning_set load_tuning_set(const std::string &path, const label_rule &rule, int threads, size_t limit);

// Splits off a held-out share of the positions, in runs of HELD_OUT_RUN
// consecutive positions (a few games) chosen by seed.
constexpr size_t HELD_OUT_RUN = 1000;
void split_set(const tuning_set &all, double held_out, uint64_t seed, tuning_set &train, tuning_set &test);

// Weights as the tuner holds them: middlegame and endgame values apart.
struct real_weights {
    std::vector<double> mg, eg;
};
real_weights weights_of_table(const score_pair *table);
// A starting point that knows only material, mobility and the shape of the
// king danger: what a fit from scratch begins with.
real_weights default_weights();

// Mean squared error of the labels against 1 / (1 + 10^(-k score / 400)).
double loss_of_weights(const tuning_set &set, const real_weights &w, double k, int threads);
double loss_of_hand_set(const tuning_set &set, double k);
// The k that lowers the hand-set evaluation's loss most (a search on a bracket).
double best_k_of_hand_set(const tuning_set &set);

struct fit_options {
    int epochs = 1000;
    double rate = 2.0;                    // Adam's step in centipawns
    int threads = 4;
    std::vector<std::string> free_groups; // groups to fit (empty: all)
    int report_every = 100;               // epochs between progress lines on stderr (0: none)
};
// Fits w on set with scale k.
void fit(const tuning_set &set, real_weights &w, double k, const fit_options &options,
         const tuning_set *held_out = nullptr);

// The C++ header of a weight table, rounded.
std::string weights_header(const real_weights &w, const std::string &comment);
