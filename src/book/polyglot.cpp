#include "book/polyglot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "book/polyglot_random.h"

// Both set by the session's reset at start-up.
char book_file_path[BOOK_PATH_SIZE];
bool book_best_move;

namespace {
struct book_entry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};

std::vector<book_entry> entries;
bool chess960_book;
std::string refusal;
}  // namespace

constexpr int ENTRY_BYTES = 16;
// No position has more than 218 legal moves.
constexpr int LEGAL_MOVES_MAX = 256;

// The format's piece kinds: 2 * type + 1 for White, types pawn, knight,
// bishop, rook, queen, king; indexed by the board's piece codes.
static const int polyglot_type[7] = {-1, 5, 4, 2, 1, 3, 0};

static int polyglot_square(int sq) { return 8 * (7 - sq / 8) + sq % 8; }

// A pawn of the side to move stands beside the pawn that has just moved
// two squares: only then does the format count the en passant file.
static bool en_passant_counts()
{
    if (pos.ep_square < 0)
        return false;
    const int pawn_sq = pos.ep_square + (pos.side_to_move == WHITE ? 8 : -8);
    const int f = pawn_sq % 8;
    const int own_pawn = pos.side_to_move * PAWN;
    return (f > 0 && pos.board[pawn_sq - 1] == own_pawn) || (f < 7 && pos.board[pawn_sq + 1] == own_pawn);
}

uint64_t polyglot_key()
{
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++) {
        const int code = pos.board[sq];
        if (code == 0)
            continue;
        const int kind = 2 * polyglot_type[code > 0 ? code : -code] + (code > 0 ? 1 : 0);
        key ^= polyglot_random[64 * kind + polyglot_square(sq)];
    }
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
        if (pos.castling_rights & 1 << r)
            key ^= polyglot_random[POLYGLOT_CASTLING + r];
    }
    if (en_passant_counts())
        key ^= polyglot_random[POLYGLOT_EN_PASSANT + pos.ep_square % 8];
    if (pos.side_to_move == WHITE)
        key ^= polyglot_random[POLYGLOT_TURN];
    return key;
}

static uint64_t big_endian(const unsigned char *p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++)
        v = v << 8 | p[i];
    return v;
}

// Entries of key 0 carry a header of text (a convention of xboard's book
// editor) that lists the variants of the book; a book names "fischerandom"
// there when it holds Chess960 positions.
static bool header_names_chess960(const std::vector<unsigned char> &bytes)
{
    std::string text;
    for (size_t at = 0; at + ENTRY_BYTES <= bytes.size() && big_endian(&bytes[at], 8) == 0; at += ENTRY_BYTES)
        text.append(reinterpret_cast<const char *>(&bytes[at + 8]), 8);
    return text.compare(0, 4, "@PG@") == 0 && text.find("fischerandom") != std::string::npos;
}

static const char *refuse(const char *path, const char *why)
{
    refusal = std::string(path) + " " + why;
    return refusal.c_str();
}

const char *load_book_file(const char *path)
{
    entries.clear();
    chess960_book = false;
    if (path[0] == '\0')
        return nullptr;
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr)
        return refuse(path, (std::string("cannot be opened: ") + std::strerror(errno)).c_str());
    std::vector<unsigned char> bytes;
    unsigned char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return refuse(path, "cannot be read");
    if (bytes.empty() || bytes.size() % ENTRY_BYTES != 0)
        return refuse(path, "is not a Polyglot book: its size is not a positive multiple of 16 bytes");
    std::vector<book_entry> read;
    read.reserve(bytes.size() / ENTRY_BYTES);
    for (size_t at = 0; at < bytes.size(); at += ENTRY_BYTES) {
        const book_entry e = {big_endian(&bytes[at], 8), static_cast<uint16_t>(big_endian(&bytes[at + 8], 2)),
                              static_cast<uint16_t>(big_endian(&bytes[at + 10], 2))};
        if (!read.empty() && e.key < read.back().key)
            return refuse(path, "is not a Polyglot book: its entries are not sorted by key");
        read.push_back(e);
    }
    chess960_book = header_names_chess960(bytes);
    entries.swap(read);
    return nullptr;
}

bool book_file_loaded() { return !entries.empty(); }

bool book_file_is_chess960() { return chess960_book; }

// The right whose rook a castling king move goes to, by its colour and side.
static int castling_right_of(const move &m)
{
    const bool kingside = m.to % 8 > m.from % 8;
    return (pos.side_to_move == WHITE ? 0 : 2) + (kingside ? 0 : 1);
}

// m in the format's terms: to file and row, from file and row, promotion
// piece; castling as the king taking its own rook, whichever way the
// board writes it.
static uint16_t polyglot_move(const move &m)
{
    int to = m.to;
    const bool king = pos.board[m.from] == pos.side_to_move * KING;
    const bool onto_own_rook = pos.board[m.to] == pos.side_to_move * ROOK;
    if (king && !onto_own_rook && (m.to - m.from == 2 || m.from - m.to == 2))
        to = pos.castling_rook_square[castling_right_of(m)];
    static const int promotion_code[7] = {0, 0, 4, 2, 1, 3, 0};
    const int promoted = promotion_code[m.promote > 0 ? m.promote : -m.promote];
    return static_cast<uint16_t>(polyglot_square(to) | polyglot_square(m.from) << 6 | promoted << 12);
}

int book_file_moves(move moves[], int weights[])
{
    const uint64_t key = polyglot_key();
    auto at = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const book_entry &e, uint64_t k) { return e.key < k; });
    if (key == 0 || at == entries.end() || at->key != key)
        return 0;
    // The position's legal moves, at this ply's slice of move_stack.
    gen_all_moves();
    move legal[LEGAL_MOVES_MAX];
    int legal_count = 0;
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1] && legal_count < LEGAL_MOVES_MAX; i++) {
        const move m = pos.move_stack[i];
        if (!make_move(m))
            continue;
        unmake_move();
        legal[legal_count++] = m;
    }
    int count = 0;
    for (; at != entries.end() && at->key == key && count < BOOK_FILE_MOVES_MAX; ++at) {
        for (int i = 0; i < legal_count; i++) {
            if (polyglot_move(legal[i]) == at->move) {
                moves[count] = legal[i];
                weights[count] = at->weight;
                count++;
                break;
            }
        }
    }
    return count;
}

int pick_book_index(const int weights[], int count, bool best, uint64_t r)
{
    long long total = 0;
    int heaviest = -1;
    for (int i = 0; i < count; i++) {
        total += weights[i];
        if (weights[i] > 0 && (heaviest < 0 || weights[i] > weights[heaviest]))
            heaviest = i;
    }
    if (best || heaviest < 0)
        return heaviest;
    long long draw = static_cast<long long>(r % static_cast<uint64_t>(total));
    int i = 0;
    while (draw >= weights[i]) {
        draw -= weights[i];
        i++;
    }
    return i;
}

bool book_file_move(move *chosen)
{
    if (pos.chess960 && !chess960_book)
        return false;
    move moves[BOOK_FILE_MOVES_MAX];
    int weights[BOOK_FILE_MOVES_MAX];
    const int count = book_file_moves(moves, weights);
    // Seeded once per process: each run of the program draws its own games.
    static std::mt19937_64 random_source{std::random_device{}()};
    const int i = pick_book_index(weights, count, book_best_move, random_source());
    if (i < 0)
        return false;
    *chosen = moves[i];
    chosen->score = 0;
    return true;
}
