#include "frontend/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend/words.h"

constexpr int OPTION_NAME_SIZE = 256;  // the reply to an unknown name shows this much of it
constexpr int HELP_COLUMNS = 80;

static bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

static const char *skip_blanks(const char *p)
{
    while (is_blank(*p))
        p++;
    return p;
}

// The end of the word at p.
static const char *word_end(const char *p)
{
    while (*p && !is_blank(*p))
        p++;
    return p;
}

// The end of the word of a value at p: a carriage return before the line
// feed stays in it, so that a value compared exactly sees it.
static const char *value_word_end(const char *p)
{
    while (*p && *p != ' ' && *p != '\t')
        p++;
    return p;
}

// Whether the word at p is exactly word.
static bool is_word(const char *p, const char *word)
{
    const size_t len = std::strlen(word);
    return std::strncmp(p, word, len) == 0 && (p[len] == '\0' || is_blank(p[len]));
}

// Whether the text from begin to end, its runs of blanks read as one blank,
// is name in any case.
static bool same_name(const char *begin, const char *end, const char *name)
{
    const char *p = begin;
    while (p < end && *name) {
        if (is_blank(*p)) {
            if (*name != ' ')
                return false;
            while (p < end && is_blank(*p))
                p++;
        } else {
            if (std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*name)))
                return false;
            p++;
        }
        name++;
    }
    return p == end && *name == '\0';
}

// The text from begin to end, runs of blanks as one, in out (cut to size).
static void copy_name(const char *begin, const char *end, char *out, int size)
{
    int n = 0;
    for (const char *p = begin; p < end && n < size - 1; p++) {
        if (is_blank(*p) && (n == 0 || out[n - 1] == ' '))
            continue;
        out[n++] = is_blank(*p) ? ' ' : *p;
    }
    out[n] = '\0';
}

static const char *trim_end(const char *begin, const char *end)
{
    while (end > begin && is_blank(end[-1]))
        end--;
    return end;
}

// The row whose name (its uci_name or its xboard_name) is the text from
// begin to end; nullptr when none.
static const option_row *find_row(const option_table &table, const char *const option_row::*name, const char *begin,
                                  const char *end)
{
    for (const option_row &row : table) {
        if (row.*name != nullptr && same_name(begin, end, row.*name))
            return &row;
    }
    return nullptr;
}

static bool is_text_kind(option_kind kind)
{
    return kind == OPTION_STRING || kind == OPTION_FILE || kind == OPTION_PATH;
}

// The index of the combo's value that the text from begin to end names, in
// any case; -1 for none.
static int choice_index(const option_row &row, const char *begin, const char *end)
{
    for (int i = 0; row.choices[i] != nullptr; i++) {
        if (same_name(begin, end, row.choices[i]))
            return i;
    }
    return -1;
}

// Sets the row's field to number (check, spin, combo) and runs its effect.
static void store_number(const option_row &row, long long number)
{
    if (row.flag != nullptr)
        *row.flag = number != 0;
    if (row.number != nullptr)
        *row.number = static_cast<int>(number);
    if (row.effect != nullptr)
        row.effect(number);
}

// Sets a text option to the text from begin to end; false, unchanged,
// when it does not fit.
static bool store_text(const option_row &row, const char *begin, const char *end)
{
    const long long len = end - begin;
    if (len >= row.text_size)
        return false;
    std::memcpy(row.text, begin, static_cast<size_t>(len));
    row.text[len] = '\0';
    if (row.effect != nullptr)
        row.effect(0);
    return true;
}

void print_uci_options(const option_table &table)
{
    for (const option_row &row : table) {
        if (row.uci_name == nullptr)
            continue;
        std::printf("option name %s type ", row.uci_name);
        switch (row.kind) {
        case OPTION_CHECK:
            std::printf("check default %s\n", row.default_number != 0 ? "true" : "false");
            break;
        case OPTION_SPIN:
            std::printf("spin default %lld min %lld max %lld\n", row.default_number, row.min, row.max);
            break;
        case OPTION_COMBO:
            std::printf("combo default %s", row.choices[row.default_number]);
            for (int i = 0; row.choices[i] != nullptr; i++)
                std::printf(" var %s", row.choices[i]);
            std::printf("\n");
            break;
        case OPTION_BUTTON:
            std::printf("button\n");
            break;
        case OPTION_STRING:
        case OPTION_FILE:
        case OPTION_PATH:
            // UCI's word for the empty text
            std::printf("string default %s\n", *row.default_text != '\0' ? row.default_text : "<empty>");
            break;
        }
    }
}

void print_xboard_options(const option_table &table)
{
    for (const option_row &row : table) {
        if (row.xboard_name == nullptr)
            continue;
        std::printf("feature option=\"%s ", row.xboard_name);
        switch (row.kind) {
        case OPTION_CHECK:
            std::printf("-check %d", row.default_number != 0 ? 1 : 0);
            break;
        case OPTION_SPIN:
            std::printf("-spin %lld %lld %lld", row.default_number, row.min, row.max);
            break;
        case OPTION_COMBO:
            // the default marked by a star
            std::printf("-combo");
            for (int i = 0; row.choices[i] != nullptr; i++)
                std::printf("%s %s%s", i > 0 ? " ///" : "", i == row.default_number ? "*" : "", row.choices[i]);
            break;
        case OPTION_BUTTON:
            std::printf("-button");
            break;
        case OPTION_STRING:
            std::printf("-string %s", row.default_text);
            break;
        case OPTION_FILE:
            std::printf("-file %s", row.default_text);
            break;
        case OPTION_PATH:
            std::printf("-path %s", row.default_text);
            break;
        }
        std::printf("\"\n");
    }
}

void print_xboard_option_names(const option_table &table, const char *lead, int indent)
{
    const option_row *last = nullptr;
    for (const option_row &row : table) {
        if (row.xboard_name != nullptr)
            last = &row;
    }
    std::printf("%s", lead);
    int column = static_cast<int>(std::strlen(lead));
    for (const option_row &row : table) {
        if (row.xboard_name == nullptr)
            continue;
        const int len = static_cast<int>(std::strlen(row.xboard_name)) + (&row == last ? 0 : 1);
        if (column + 1 + len > HELP_COLUMNS) {
            std::printf("\n%*s", indent, "");
            column = indent;
        } else {
            std::printf(" ");
            column++;
        }
        std::printf("%s%s", row.xboard_name, &row == last ? "" : ",");
        column += len;
    }
    std::printf("\n");
}

// Sets the row from UCI's value text (nullptr: the line has no value),
// each fault answered with an info line; false when nothing was set.
static bool set_uci_value(const option_row &row, const char *value)
{
    switch (row.kind) {
    case OPTION_CHECK:
        // only "true" is true: a missing value, "True", or "true" with a carriage return is false
        store_number(row, value != nullptr && value_word_end(value) - value == 4 && std::strncmp(value, "true", 4) == 0);
        return true;
    case OPTION_SPIN: {
        const char *end = value == nullptr ? nullptr : value_word_end(value);
        long long v;
        if (value == nullptr || end == value || !read_integer(value, &v)) {
            std::printf("info string %s needs %s %lld to %lld\n", row.uci_name, row.count_words, row.min, row.max);
            return false;
        }
        const long long kept = std::clamp(v, row.min, row.max);
        if (kept != v)
            std::printf("info string %s %.*s is out of range, set to %lld%s\n", row.uci_name,
                        static_cast<int>(end - value), value, kept, row.unit_text);
        store_number(row, kept);
        return true;
    }
    case OPTION_COMBO: {
        if (value == nullptr || *value == '\0') {
            std::printf("info string %s needs a value\n", row.uci_name);
            return false;
        }
        const int i = choice_index(row, value, trim_end(value, value + std::strlen(value)));
        if (i < 0) {
            std::printf("info string %s has no value %s\n", row.uci_name, value);
            return false;
        }
        store_number(row, i);
        return true;
    }
    case OPTION_BUTTON:
        store_number(row, 0);
        return true;
    case OPTION_STRING:
    case OPTION_FILE:
    case OPTION_PATH: {
        const char *text = value == nullptr || std::strcmp(value, "<empty>") == 0 ? "" : value;
        if (store_text(row, text, text + std::strlen(text)))
            return true;
        std::printf("info string %s takes at most %d characters\n", row.uci_name, row.text_size - 1);
        return false;
    }
    }
    return false;
}

const option_row *set_option_from_uci(const option_table &table, const char *line)
{
    const char *p = skip_blanks(word_end(skip_blanks(line)));
    if (is_word(p, "name"))
        p = skip_blanks(p + 4);
    const char *name = p;
    const char *value = nullptr;
    while (*p && value == nullptr) {
        if (is_word(p, "value")) {
            // behind the blanks after "value"; a text keeps the rest of the line whole
            value = p + 5;
            while (*value == ' ' || *value == '\t')
                value++;
        } else {
            p = skip_blanks(word_end(p));
        }
    }
    const char *name_end = trim_end(name, p);
    const option_row *row = find_row(table, &option_row::uci_name, name, name_end);
    if (row == nullptr && name_end == name) {
        std::printf("info string setoption needs the name of an option\n");
        return nullptr;
    }
    if (row == nullptr) {
        char typed[OPTION_NAME_SIZE];
        copy_name(name, name_end, typed, sizeof(typed));
        std::printf("info string No such option: %s\n", typed);
        return nullptr;
    }
    return set_uci_value(*row, value) ? row : nullptr;
}

// Sets the row from xboard's value text (nullptr: the line has no "=");
// false, nothing set, for a value the option does not take.
static bool set_xboard_value(const option_row &row, const char *value, bool says_clamps)
{
    if (value == nullptr && row.kind != OPTION_BUTTON)
        return false;
    long long v = 0;
    const char *end = value;
    switch (row.kind) {
    case OPTION_CHECK:
        if (!read_integer(value, &v))
            return false;
        store_number(row, v != 0);
        return true;
    case OPTION_SPIN: {
        if (!read_integer(value, &v, &end))
            return false;
        const long long kept = std::clamp(v, row.min, row.max);
        const char *typed = skip_blanks(value);
        if (kept != v && says_clamps)
            std::printf("%s %.*s is out of range, set to %lld%s\n", row.xboard_name, static_cast<int>(end - typed),
                        typed, kept, row.unit_text);
        store_number(row, kept);
        return true;
    }
    case OPTION_COMBO: {
        const int i = choice_index(row, value, trim_end(value, value + std::strlen(value)));
        if (i < 0)
            return false;
        store_number(row, i);
        return true;
    }
    case OPTION_BUTTON:
        store_number(row, 0);
        return true;
    case OPTION_STRING:
    case OPTION_FILE:
    case OPTION_PATH:
        return store_text(row, value, value + std::strlen(value));
    }
    return false;
}

const option_row *set_option_from_xboard(const option_table &table, const char *line, bool says_clamps)
{
    const char *name = skip_blanks(word_end(skip_blanks(line)));
    const char *eq = std::strchr(name, '=');
    const char *name_end = trim_end(name, eq != nullptr ? eq : name + std::strlen(name));
    const option_row *row = find_row(table, &option_row::xboard_name, name, name_end);
    if (row == nullptr) {
        std::printf("Error (unknown option): %s\n", line);
        return nullptr;
    }
    if (!set_xboard_value(*row, eq != nullptr ? eq + 1 : nullptr, says_clamps)) {
        std::printf("Error (bad option): %s\n", line);
        return nullptr;
    }
    return row;
}

void reset_options(const option_table &table)
{
    for (const option_row &row : table) {
        if (row.keeps_at_reset || row.kind == OPTION_BUTTON)
            continue;
        if (is_text_kind(row.kind))
            store_text(row, row.default_text, row.default_text + std::strlen(row.default_text));
        else
            store_number(row, row.default_number);
    }
}
