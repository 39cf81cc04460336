/*
 * Reads a command's number in two steps, a prefix match and then a decimal conversion, and writes
 * no output when either fails.
 */
#include "frontend/arguments.h"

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
    // A bare prefix match: "sd" also accepts "sdx", where number_after_word then fails at the x.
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
    // strtoll passed over these blanks unreported; skipping them here makes the length for "sd
    // 12" 2, not 4.
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    if (typed != nullptr)
        *typed = p;
    if (typed_len != nullptr)
        *typed_len = static_cast<int>(end - p);
    return true;
}
