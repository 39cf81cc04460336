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
