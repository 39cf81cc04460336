// quelmar_tune: fits the tuned evaluation's weights to a data file and
// writes them as src/eval/tuned_weights.h. See --help.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/tuned_weights.h"
#include "tuner.h"

// The defaults in parentheses are typed by hand. Those for the seed, held-out share, start and
// limit repeat the initial values in main, and the others come from label_rule and fit_options, so
// a changed default has to be changed here too.
static const char usage[] =
    "usage: quelmar_tune --data FILE [options]\n"
    "Fits the tuned evaluation's weights to labelled positions and prints the\n"
    "losses; with --write, writes the weight table (a C++ header).\n"
    "Lines of FILE: \"fen;label\", \"fen;result;score\" (result for White, score\n"
    "Stockfish's centipawns for White) or \"fen [label]\".\n"
    "  --data FILE           the positions\n"
    "  --write PATH          where the fitted table goes (src/eval/tuned_weights.h)\n"
    "  --seed N              shuffles the held-out split (1)\n"
    "  --held-out X          share of the positions held out for the report (0.1)\n"
    "  --threads N           (4)\n"
    "  --epochs N            full passes of Adam (1000)\n"
    "  --rate X              Adam's step in centipawns, shrinking to a tenth (2.0)\n"
    "  --k X                 the logistic's scale; by default the one that fits\n"
    "                        the hand-set evaluation best\n"
    "  --result-weight X     label = X result + (1 - X) P(score) (0.5)\n"
    "  --score-scale X       P(score) = 1 / (1 + 10^(-score / X)) (400)\n"
    "  --start default|table fit from the default start or the current table (default)\n"
    "  --groups A,B,...      fit only these term groups (all)\n"
    "  --limit N             read at most N positions (all)\n";

static double elapsed(std::chrono::steady_clock::time_point since)
{
    // The steady clock is not moved by changes to the system time; a duration<double> counts
    // seconds with their fraction.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Parses the options, loads and splits the positions, settles K, fits, rounds and optionally
// writes. Returns 2 for bad arguments and 1 for an output that cannot be written; load_tuning_set
// and fit can also end the process themselves, on an unreadable data file or an unknown group.
int main(int argc, char **argv)
{
    std::string data, write_path, start = "default";
    uint64_t seed = 1;
    // A k of zero or less means not given, and is replaced by the best fit once the data is
    // loaded.
    double held_out = 0.1, k = 0;
    size_t limit = 0;
    label_rule rule;
    fit_options options;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // Every option from here on takes a value, which is why --help is handled first.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s wants a value\n%s", arg.c_str(), usage);
            return 2;
        }
        const char *value = argv[++i];
        if (arg == "--data")
            data = value;
        else if (arg == "--write")
            write_path = value;
        else if (arg == "--seed")
            seed = std::strtoull(value, nullptr, 10);
        else if (arg == "--held-out")
            held_out = std::atof(value);
        else if (arg == "--threads")
            options.threads = std::max(1, std::atoi(value));
        else if (arg == "--epochs")
            options.epochs = std::atoi(value);
        else if (arg == "--rate")
            options.rate = std::atof(value);
        else if (arg == "--k")
            k = std::atof(value);
        else if (arg == "--result-weight")
            rule.result_weight = std::atof(value);
        else if (arg == "--score-scale")
            rule.score_scale = std::atof(value);
        else if (arg == "--start")
            start = value;
        else if (arg == "--groups") {
            // Repeated --groups options add up, and an empty list leaves all weights free. The
            // names are checked only when fit builds its mask, after loading.
            std::istringstream names(value);
            for (std::string name; std::getline(names, name, ',');)
                options.free_groups.push_back(name);
        } else if (arg == "--limit")
            limit = std::strtoull(value, nullptr, 10);
        else {
            std::fprintf(stderr, "unknown option %s\n%s", arg.c_str(), usage);
            return 2;
        }
    }
    if (data.empty() || (start != "default" && start != "table")) {
        std::fputs(usage, stderr);
        return 2;
    }

    auto clock = std::chrono::steady_clock::now();
    // The labels are computed during loading, so the rule must be complete by now. Lines that do
    // not parse are dropped and not counted.
    const tuning_set all = load_tuning_set(data, rule, options.threads, limit);
    tuning_set train, test;
    // The share is taken of whole runs of positions and rounded: 24 runs at 0.1 hold out 2.
    split_set(all, held_out, seed, train, test);
    std::printf("positions: %zu (%zu fitted, %zu held out), %zu coefficients; traced in %.1f s\n", all.size(),
                train.size(), test.size(), all.entries.size(), elapsed(clock));

    // K is chosen on the fitted part alone, then stays fixed so that all later losses compare.
    // With K 1 a score of 400 centipawns predicts 10/11, about 0.91.
    if (k <= 0)
        k = best_k_of_hand_set(train);
    std::printf("hand-set evaluation: K %.4f, loss %.7f fitted part, %.7f held out\n", k, loss_of_hand_set(train, k),
                loss_of_hand_set(test, k));

    // The table's array is sized by the current layout, so an older one still compiles, but its
    // entries could stand for other terms.
    if (start == "table" && tuned_weights_written_for != term::COUNT) {
        std::fprintf(stderr, "the weight table was written for another layout of the terms: fit from the default start\n");
        return 2;
    }
    real_weights w = start == "table" ? weights_of_table(tuned_weights) : default_weights();
    std::printf("start (%s): loss %.7f fitted part, %.7f held out\n", start.c_str(),
                loss_of_weights(train, w, k, options.threads), loss_of_weights(test, w, k, options.threads));
    clock = std::chrono::steady_clock::now();
    // Changes w in place; the held-out set is only for progress reports and never enters the
    // gradient.
    fit(train, w, k, options, &test);
    // The header holds whole numbers, so the final loss is measured on the rounded weights. Halves
    // go away from zero: 12.5 becomes 13 and -12.5 becomes -13.
    real_weights rounded = w;
    for (size_t i = 0; i < w.mg.size(); i++) {
        rounded.mg[i] = static_cast<double>(std::lround(w.mg[i]));
        rounded.eg[i] = static_cast<double>(std::lround(w.eg[i]));
    }
    std::printf("fitted in %.1f s: loss %.7f fitted part, %.7f held out (rounded weights)\n", elapsed(clock),
                loss_of_weights(train, rounded, k, options.threads), loss_of_weights(test, rounded, k, options.threads));

    if (!write_path.empty()) {
        std::ostringstream comment;
        comment << "Fitted to " << all.size() << " positions, K " << k << ", seed " << seed << ", " << options.epochs
                << " epochs at rate " << options.rate << ", labels " << rule.result_weight << " result + "
                << 1 - rule.result_weight << " score (scale " << rule.score_scale << ").";
        // Opening empties an existing file, so it waits until the fit is done. The table is
        // compiled in: --start table sees the new weights only after a rebuild.
        std::ofstream out(write_path);
        out << weights_header(rounded, comment.str());
        // A failed open also shows here, because the stream stays in its failed state through the
        // write.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", write_path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", write_path.c_str());
    }
    return 0;
}
