/*
 * Picks numbers and words out of command lines in place; only word_behind copies text.
 * number_after_word chains after_word and read_integer, so a wrong word and a missing number both
 * give false. The pointers handed back lead into the caller's line and live no longer than it
 * does.
 */
#include "frontend/words.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

bool read_integer(const char *text, long long *value, const char **end)
{
    char *stop;
    const long long v = std::strtoll(text, &stop, 10);
    if (stop == text)
        return false;
    // strtoll saturates at the bounds on overflow (ERANGE): no wrap.
    *value = v;
    if (end != nullptr)
        *end = stop;
    return true;
}

const char *after_word(const char *line, const char *word)
{
    const size_t len = std::strlen(word);
    return std::strncmp(line, word, len) == 0 ? line + len : nullptr;
}

bool number_after_word(const char *line, const char *word, long long *value, const char **typed,
                       int *typed_len)
{
    const char *p = after_word(line, word);
    if (p == nullptr)
        return false;
    const char *end;
    if (!read_integer(p, value, &end))
        return false;
    // strtoll skipped these blanks itself, so p must skip them too: " -12" gives a typed length of
    // 3.
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    if (typed != nullptr)
        *typed = p;
    if (typed_len != nullptr)
        *typed_len = static_cast<int>(end - p);
    return true;
}

constexpr long long CLOCK_VALUE_BOUND = 100000000;  // over three years in seconds

int clamp_clock_value(long long v)
{
    if (v > CLOCK_VALUE_BOUND)
        return static_cast<int>(CLOCK_VALUE_BOUND);
    if (v < -CLOCK_VALUE_BOUND)
        return static_cast<int>(-CLOCK_VALUE_BOUND);
    return static_cast<int>(v);
}

int find_at(const char *line, const char *text)
{
    const char *p = std::strstr(line, text);
    return p == nullptr ? 0 : static_cast<int>(p - line);
}

void word_behind(const char *line, const char *anchor, int offset, char *out, int size)
{
    const int len = static_cast<int>(std::strlen(line));
    // An absent anchor counts as index 0. In "name Hash value 64", anchor "value" with offset 6
    // gives 10 + 6 = 16, the "6".
    int start = find_at(line, anchor) + offset;
    // An anchor that ends the line would put the start past the terminator; clamped, it yields an
    // empty word.
    if (start > len)
        start = len;
    int n = 0;
    for (const char *p = line + start; *p && *p != ' ' && n < size - 1; p++)
        out[n++] = *p;
    out[n] = '\0';
}
