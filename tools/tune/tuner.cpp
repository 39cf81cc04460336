#include "tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "board/board.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/king.h"
#include "eval/tuned.h"

static double probability_of_score(double cp, double scale) { return 1.0 / (1.0 + std::pow(10.0, -cp / scale)); }

bool parse_line(const std::string &line, const label_rule &rule, std::string &fen, double &label)
{
    const size_t semi = line.find(';');
    if (semi != std::string::npos) {
        fen = line.substr(0, semi);
        const std::string rest = line.substr(semi + 1);
        const size_t second = rest.find(';');
        char *end = nullptr;
        if (second == std::string::npos) {
            label = std::strtod(rest.c_str(), &end);
            return end != rest.c_str();
        }
        const double result = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str())
            return false;
        const char *score_text = rest.c_str() + second + 1;
        const double score = std::strtod(score_text, &end);
        if (end == score_text)
            return false;
        label = rule.result_weight * result + (1 - rule.result_weight) * probability_of_score(score, rule.score_scale);
        return true;
    }
    const size_t open = line.rfind('[');
    const size_t close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    fen = line.substr(0, open);
    fen.erase(fen.find_last_not_of(" \t") + 1);
    const std::string inside = line.substr(open + 1, close - open - 1);
    if (inside == "1-0" || inside == "0-1" || inside == "1/2-1/2") {
        label = inside == "1-0" ? 1.0 : inside == "0-1" ? 0.0 : 0.5;
        return true;
    }
    char *end = nullptr;
    label = std::strtod(inside.c_str(), &end);
    return end != inside.c_str();
}

// Runs work(begin, end, thread) over [0, n) split into equal runs, one
// thread each; the split depends on n and threads only.
static void in_threads(size_t n, int threads, const std::function<void(size_t, size_t, int)> &work)
{
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; t++)
        pool.emplace_back(work, n * t / threads, n * (t + 1) / threads, t);
    work(0, n / threads, 0);  // the calling thread takes the first run
    for (std::thread &th : pool)
        th.join();
}

tuning_set load_tuning_set(const std::string &path, const label_rule &rule, int threads, size_t limit)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
        if (limit != 0 && lines.size() >= limit)
            break;
    }
    init_closeness();
    std::vector<tuning_set> parts(threads);
    in_threads(lines.size(), threads, [&](size_t begin, size_t end, int t) {
        tuning_set &part = parts[t];
        tuned_trace trace;
        std::string fen;
        double label;
        for (size_t i = begin; i < end; i++) {
            if (!parse_line(lines[i], rule, fen, label) || set_position_from_fen(fen.c_str()) != nullptr)
                continue;
            const int stm_score = evaluate_tuned_traced(trace);
            (void)stm_score;
            part.first.push_back(static_cast<uint32_t>(part.entries.size()));
            for (int j = 0; j < term::COUNT; j++) {
                if (trace.coefficient[j] != 0)
                    part.entries.push_back({static_cast<uint16_t>(j), trace.coefficient[j]});
            }
            part.phase.push_back(static_cast<uint8_t>(trace.phase));
            part.label.push_back(static_cast<float>(std::min(1.0, std::max(0.0, label))));
            const int hand_set = evaluate();
            part.hand_set.push_back(static_cast<int16_t>(pos.side_to_move == WHITE ? hand_set : -hand_set));
        }
    });
    tuning_set all;
    for (const tuning_set &part : parts) {
        const uint32_t base = static_cast<uint32_t>(all.entries.size());
        for (uint32_t f : part.first)
            all.first.push_back(base + f);
        all.entries.insert(all.entries.end(), part.entries.begin(), part.entries.end());
        all.phase.insert(all.phase.end(), part.phase.begin(), part.phase.end());
        all.label.insert(all.label.end(), part.label.begin(), part.label.end());
        all.hand_set.insert(all.hand_set.end(), part.hand_set.begin(), part.hand_set.end());
    }
    all.first.push_back(static_cast<uint32_t>(all.entries.size()));
    return all;
}

static void append_position(tuning_set &to, const tuning_set &from, size_t i)
{
    to.entries.insert(to.entries.end(), from.entries.begin() + from.first[i], from.entries.begin() + from.first[i + 1]);
    to.first.push_back(static_cast<uint32_t>(to.entries.size()));
    to.phase.push_back(from.phase[i]);
    to.label.push_back(from.label[i]);
    to.hand_set.push_back(from.hand_set[i]);
}

void split_set(const tuning_set &all, double held_out, uint64_t seed, tuning_set &train, tuning_set &test)
{
    // Whole runs of consecutive positions are held out, not single ones:
    // a game's positions follow each other in the file and are alike, so
    // that a split inside games would flatter the held-out loss.
    const size_t run = HELD_OUT_RUN;
    const size_t runs = (all.size() + run - 1) / run;
    std::vector<size_t> order(runs);
    for (size_t i = 0; i < runs; i++)
        order[i] = i;
    std::mt19937_64 rng(seed);
    // A Fisher-Yates shuffle of our own: std::shuffle's draws differ between libraries.
    for (size_t i = runs; i > 1; i--)
        std::swap(order[i - 1], order[rng() % i]);
    const size_t test_runs = static_cast<size_t>(std::llround(static_cast<double>(runs) * held_out));
    std::vector<bool> held(runs, false);
    for (size_t n = 0; n < test_runs; n++)
        held[order[n]] = true;
    train = tuning_set{};
    test = tuning_set{};
    train.first.push_back(0);
    test.first.push_back(0);
    for (size_t i = 0; i < all.size(); i++)
        append_position(held[i / run] ? test : train, all, i);
}

real_weights weights_of_table(const score_pair *table)
{
    real_weights w{std::vector<double>(term::COUNT), std::vector<double>(term::COUNT)};
    for (int i = 0; i < term::COUNT; i++) {
        w.mg[i] = mg_of(table[i]);
        w.eg[i] = eg_of(table[i]);
    }
    return w;
}

real_weights default_weights()
{
    real_weights w{std::vector<double>(term::COUNT, 0.0), std::vector<double>(term::COUNT, 0.0)};
    const struct {
        int kind, mg, eg;
    } values[] = {{QUEEN, 900, 950}, {BISHOP, 330, 330}, {KNIGHT, 320, 300}, {ROOK, 480, 520}, {PAWN, 85, 110}};
    for (const auto &m : values) {
        w.mg[term::MATERIAL + kind_index(m.kind)] = m.mg;
        w.eg[term::MATERIAL + kind_index(m.kind)] = m.eg;
    }
    const struct {
        int first, size;
        double step;
    } mobility[] = {{term::KNIGHT_MOBILITY, KNIGHT_MOBILITY_COUNT, 4},
                    {term::BISHOP_MOBILITY, BISHOP_MOBILITY_COUNT, 4},
                    {term::ROOK_MOBILITY, ROOK_MOBILITY_COUNT, 3},
                    {term::QUEEN_MOBILITY, QUEEN_MOBILITY_COUNT, 1}};
    for (const auto &m : mobility) {
        for (int i = 0; i < m.size; i++)
            w.mg[m.first + i] = w.eg[m.first + i] = (i - m.size / 3) * m.step;
    }
    for (int u = 0; u < KING_DANGER_COUNT; u++) {
        w.mg[term::KING_DANGER + u] = -u * u / 2.0;
        w.eg[term::KING_DANGER + u] = -2.0 * u;
    }
    return w;
}

static double scale_of(double k) { return k * std::log(10.0) / 400.0; }

// White's score of position i with weights w, not rounded.
static inline double score_of(const tuning_set &set, size_t i, const double *mg, const double *eg)
{
    double m = 0, e = 0;
    for (uint32_t j = set.first[i]; j < set.first[i + 1]; j++) {
        const trace_entry &t = set.entries[j];
        m += t.coefficient * mg[t.index];
        e += t.coefficient * eg[t.index];
    }
    const double phase = set.phase[i];
    return (m * phase + e * (PHASE_FULL - phase)) / PHASE_FULL;
}

static inline double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

double loss_of_weights(const tuning_set &set, const real_weights &w, double k, int threads)
{
    if (set.size() == 0)
        return 0;
    std::vector<double> sums(threads, 0.0);
    const double c = scale_of(k);
    in_threads(set.size(), threads, [&](size_t begin, size_t end, int t) {
        double s = 0;
        for (size_t i = begin; i < end; i++) {
            const double d = set.label[i] - sigmoid(c * score_of(set, i, w.mg.data(), w.eg.data()));
            s += d * d;
        }
        sums[t] = s;
    });
    double total = 0;
    for (double s : sums)
        total += s;
    return total / static_cast<double>(set.size());
}

double loss_of_hand_set(const tuning_set &set, double k)
{
    const double c = scale_of(k);
    double total = 0;
    for (size_t i = 0; i < set.size(); i++) {
        const double d = set.label[i] - sigmoid(c * set.hand_set[i]);
        total += d * d;
    }
    return set.size() == 0 ? 0 : total / static_cast<double>(set.size());
}

double best_k_of_hand_set(const tuning_set &set)
{
    // The loss is smooth and has one minimum over a wide bracket: golden section.
    double a = 0.05, b = 5.0;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = loss_of_hand_set(set, x1), f2 = loss_of_hand_set(set, x2);
    for (int i = 0; i < 60; i++) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = loss_of_hand_set(set, x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = loss_of_hand_set(set, x2);
        }
    }
    return (a + b) / 2;
}

static std::vector<bool> free_mask(const std::vector<std::string> &groups)
{
    std::vector<bool> mask(term::COUNT, groups.empty());
    for (const std::string &name : groups) {
        bool known = false;
        for (const term_group &g : term_groups) {
            if (name != g.name)
                continue;
            known = true;
            for (int i = g.first; i < g.first + g.size; i++)
                mask[i] = true;
        }
        if (!known) {
            std::fprintf(stderr, "no term group named %s\n", name.c_str());
            std::exit(2);
        }
    }
    return mask;
}

void fit(const tuning_set &set, real_weights &w, double k, const fit_options &options, const tuning_set *held_out)
{
    const std::vector<bool> mask = free_mask(options.free_groups);
    const int n = term::COUNT;
    const int threads = options.threads;
    const double c = scale_of(k);
    std::vector<double> m1(2 * n, 0.0), m2(2 * n, 0.0);
    std::vector<std::vector<double>> partial(threads, std::vector<double>(2 * n));
    const double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    for (int epoch = 1; epoch <= options.epochs; epoch++) {
        in_threads(set.size(), threads, [&](size_t begin, size_t end, int t) {
            std::vector<double> &grad = partial[t];
            std::fill(grad.begin(), grad.end(), 0.0);
            for (size_t i = begin; i < end; i++) {
                const double s = sigmoid(c * score_of(set, i, w.mg.data(), w.eg.data()));
                const double g = (s - set.label[i]) * s * (1 - s) * c;
                const double phase = set.phase[i];
                const double gm = g * phase / PHASE_FULL, ge = g * (PHASE_FULL - phase) / PHASE_FULL;
                for (uint32_t j = set.first[i]; j < set.first[i + 1]; j++) {
                    const trace_entry &e = set.entries[j];
                    grad[e.index] += gm * e.coefficient;
                    grad[n + e.index] += ge * e.coefficient;
                }
            }
        });
        // The step shrinks linearly to a tenth over the run.
        const double rate = options.rate * (1.0 - 0.9 * (epoch - 1) / std::max(1, options.epochs - 1));
        const double correction1 = 1 - std::pow(beta1, epoch), correction2 = 1 - std::pow(beta2, epoch);
        for (int j = 0; j < 2 * n; j++) {
            if (!mask[j % n])
                continue;
            double grad = 0;
            for (int t = 0; t < threads; t++)
                grad += partial[t][j];
            grad *= 2.0 / static_cast<double>(set.size());
            m1[j] = beta1 * m1[j] + (1 - beta1) * grad;
            m2[j] = beta2 * m2[j] + (1 - beta2) * grad * grad;
            const double step = rate * (m1[j] / correction1) / (std::sqrt(m2[j] / correction2) + epsilon);
            (j < n ? w.mg[j] : w.eg[j - n]) -= step;
        }
        if (options.report_every > 0 && (epoch % options.report_every == 0 || epoch == options.epochs)) {
            std::fprintf(stderr, "epoch %d: train loss %.7f", epoch, loss_of_weights(set, w, k, threads));
            if (held_out != nullptr)
                std::fprintf(stderr, ", held-out loss %.7f", loss_of_weights(*held_out, w, k, threads));
            std::fprintf(stderr, "\n");
        }
    }
}

static const char *const kind_names[PIECE_KINDS] = {"king", "queen", "bishop", "knight", "rook", "pawn"};

std::string weights_header(const real_weights &w, const std::string &comment)
{
    std::ostringstream out;
    out << "// The tuned evaluation's weights, (middlegame, endgame) pairs in the order\n"
           "// of tuned_terms.h. Written by quelmar_tune; do not edit by hand.\n";
    std::istringstream lines(comment);
    for (std::string line; std::getline(lines, line);)
        out << "// " << line << "\n";
    // Sized by the layout, so that a table written for another layout
    // still compiles and can be fitted again; the count written says
    // which layout it was (a unit test compares).
    out << "#pragma once\n\n#include \"eval/tuned_terms.h\"\n\n"
           "inline constexpr int tuned_weights_written_for = "
        << term::COUNT << ";\n"
           "inline constexpr score_pair tuned_weights[term::COUNT] = {\n";
    const auto pair = [&](int i) {
        return "S(" + std::to_string(std::lround(w.mg[i])) + ", " + std::to_string(std::lround(w.eg[i])) + ")";
    };
    for (const term_group &g : term_groups) {
        if (g.first == term::PIECE_SQUARE) {
            for (int k = 0; k < PIECE_KINDS; k++) {
                out << "    // piece_square: " << kind_names[k] << " (a8 .. h1 from White's side)\n";
                for (int row = 0; row < 8; row++) {
                    out << "   ";
                    for (int f = 0; f < 8; f++)
                        out << " " << pair(g.first + k * 64 + row * 8 + f) << ",";
                    out << "\n";
                }
            }
            continue;
        }
        out << "    // " << g.name << "\n   ";
        for (int i = g.first; i < g.first + g.size; i++) {
            out << " " << pair(i) << ",";
            if ((i - g.first) % 8 == 7 && i + 1 < g.first + g.size)
                out << "\n   ";
        }
        out << "\n";
    }
    out << "};\n";
    return out.str();
}
