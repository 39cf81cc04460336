// The engine's options: each one row of a table (its UCI and xboard
// names, its kind, default, range or values, and what it sets), and from
// the table the protocols' option lines, their readers, the console's list
// of names and the reset to the defaults.
#pragma once

// The kinds of UCI and xboard. Under UCI a file or a path is a string.
enum option_kind { OPTION_CHECK, OPTION_SPIN, OPTION_COMBO, OPTION_BUTTON, OPTION_STRING, OPTION_FILE, OPTION_PATH };

// One option. The builders below make a row of each kind; the modifiers
// (then, needs, unit, kept_at_reset) add to it.
struct option_row {
    const char *uci_name = nullptr;     // nullptr: not offered under UCI
    const char *xboard_name = nullptr;  // nullptr: not offered under xboard nor at the console
    option_kind kind = OPTION_BUTTON;
    long long default_number = 0;       // check: 0 or 1; spin: the number; combo: the index of the value
    long long min = 0;                  // spin: its range
    long long max = 0;
    const char *const *choices = nullptr;  // combo: its values, ended by nullptr
    const char *default_text = "";         // string, file, path
    // What it sets, the one field its kind fills (or none: only the effect).
    bool *flag = nullptr;               // check
    int *number = nullptr;              // spin; combo: the index of the value
    char *text = nullptr;               // string, file, path: at most text_size - 1 characters, ended
    int text_size = 0;
    // Runs after the field is set, with the number set (a check's 0 or 1, a
    // combo's index, 0 for a text); a button's press.
    void (*effect)(long long number) = nullptr;
    // UCI's reply to a spin without a number: "<name> needs <count_words> <min> to <max>".
    const char *count_words = "a number from";
    // Behind the number set in UCI's reply to one out of range (" MB").
    const char *unit_text = "";
    // reset_options leaves it as it is.
    bool keeps_at_reset = false;

    constexpr option_row then(void (*f)(long long number)) const
    {
        option_row row = *this;
        row.effect = f;
        return row;
    }
    constexpr option_row needs(const char *words) const
    {
        option_row row = *this;
        row.count_words = words;
        return row;
    }
    constexpr option_row unit(const char *words) const
    {
        option_row row = *this;
        row.unit_text = words;
        return row;
    }
    constexpr option_row kept_at_reset() const
    {
        option_row row = *this;
        row.keeps_at_reset = true;
        return row;
    }
};

constexpr option_row check_option(const char *uci_name, const char *xboard_name, bool *flag, bool on)
{
    option_row row;
    row.uci_name = uci_name;
    row.xboard_name = xboard_name;
    row.kind = OPTION_CHECK;
    row.default_number = on ? 1 : 0;
    row.flag = flag;
    return row;
}

constexpr option_row spin_option(const char *uci_name, const char *xboard_name, int *number, long long default_number,
                                 long long min, long long max)
{
    option_row row;
    row.uci_name = uci_name;
    row.xboard_name = xboard_name;
    row.kind = OPTION_SPIN;
    row.default_number = default_number;
    row.min = min;
    row.max = max;
    row.number = number;
    return row;
}

// choices ends with nullptr; *index gets the index of the value set.
constexpr option_row combo_option(const char *uci_name, const char *xboard_name, int *index,
                                  const char *const *choices, int default_index)
{
    option_row row;
    row.uci_name = uci_name;
    row.xboard_name = xboard_name;
    row.kind = OPTION_COMBO;
    row.default_number = default_index;
    row.choices = choices;
    row.number = index;
    return row;
}

constexpr option_row button_option(const char *uci_name, const char *xboard_name, void (*press)(long long))
{
    option_row row;
    row.uci_name = uci_name;
    row.xboard_name = xboard_name;
    row.kind = OPTION_BUTTON;
    row.effect = press;
    return row;
}

// kind: OPTION_STRING, OPTION_FILE or OPTION_PATH. A value that does not
// fit in size - 1 characters is refused.
constexpr option_row text_option(option_kind kind, const char *uci_name, const char *xboard_name, char *text, int size,
                                 const char *default_text)
{
    option_row row;
    row.uci_name = uci_name;
    row.xboard_name = xboard_name;
    row.kind = kind;
    row.default_text = default_text;
    row.text = text;
    row.text_size = size;
    return row;
}

struct option_table {
    const option_row *rows;
    int count;
    const option_row *begin() const { return rows; }
    const option_row *end() const { return rows + count; }
};

// The reply to "uci": an "option name ..." line for each UCI option, in
// the order of the table.
void print_uci_options(const option_table &table);
// The reply to "protover": a "feature option=..." line for each xboard option.
void print_xboard_options(const option_table &table);
// The xboard names after lead, separated by commas and broken before 80
// columns, the lines after the first indented by indent blanks.
void print_xboard_option_names(const option_table &table, const char *lead, int indent);

// UCI's "setoption name <name> [value <value>]": the name is the words up
// to "value" (or the end), matched whole, in any case, runs of blanks as
// one. A check is on for the value "true" only; a spin takes the number
// (the nearest one in range, said in an info line); a combo one of its
// values, in any case; a text the rest of the line after "value". Every
// fault is answered with an info line; the row set, or nullptr.
const option_row *set_option_from_uci(const option_table &table, const char *line);
// xboard's "option <name>=<value>" (a button: "option <name>"), by the
// xboard names: a check or a spin takes an integer (a check is on for any
// but 0), a spin out of range the nearest value (said in the console's
// words when says_clamps); a combo one of its values; a text the rest of
// the line. The row set, or nullptr after an error line.
const option_row *set_option_from_xboard(const option_table &table, const char *line, bool says_clamps);

// Sets every option to its default, but those kept at reset and buttons.
void reset_options(const option_table &table);
