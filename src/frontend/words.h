// The words of command lines: numbers, and words found by name.
//
// Numbers read from command lines. They are read as the scan patterns of
// the commands ("sd %d") read them, blanks, a sign and decimal digits up to
// the first other character, but never wrap: a number beyond the range of
// long long reads as that range's bound, which is outside the range of
// every command, so each command answers it as out of range.
#pragma once

// Reads the integer at text. Returns false, *value untouched, when no digit
// follows; *end, when given, gets the first character behind the number.
bool read_integer(const char *text, long long *value, const char **end = nullptr);

// The text behind the command word at the start of line; nullptr when the
// line does not begin with the word.
const char *after_word(const char *line, const char *word);

// The integer behind the command word at the start of line ("<word> %d").
// *typed_len, when given, gets the length of the number as typed, blanks
// in front left out; the text starts at *typed.
bool number_after_word(const char *line, const char *word, long long *value,
                       const char **typed = nullptr, int *typed_len = nullptr);

// Bounds what a clock or level command can put into the time settings, so
// that the budget arithmetic never overflows; ordinary values pass unchanged.
int clamp_clock_value(long long v);

// Index of text in line, or 0 when absent: a name counts only behind the
// command word, so index 0 never names a match.
int find_at(const char *line, const char *text);
// Copies the word that starts `offset` characters behind the start of
// `anchor` in line (at most size - 1 characters, up to a blank or the end).
void word_behind(const char *line, const char *anchor, int offset, char *out, int size);
