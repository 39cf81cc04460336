// Arbitrary command lines through the real dispatcher. The first byte picks
// the mode (console, WinBoard, UCI); the rest is split into lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/session.h"
#include "fuzz_support.h"

namespace {

// Lines the harness keeps away from the engine: ending the process, a
// table of up to a gigabyte per input, and perft counts that take minutes.
bool harness_skips(const char *line)
{
    char word[INPUT_WORD_SIZE];
    if (std::sscanf(line, "%4095s", word) != 1)
        return false;
    if (std::strcmp(word, "quit") == 0 || std::strcmp(word, "seth") == 0)
        return true;
    if (std::strstr(line, "Hash") != nullptr && std::strstr(line, "Clear Hash") == nullptr)
        return true;
    if (std::strcmp(word, "perft") == 0) {
        int depth = 0;
        std::sscanf(line, "perft %d", &depth);
        return depth > 3;
    }
    return false;
}

void run_line(const char *text, size_t len)
{
    if (len > INPUT_LINE_SIZE - 1)
        len = INPUT_LINE_SIZE - 1;
    std::memcpy(input_line, text, len);
    input_line[len] = '\0';
    if (harness_skips(input_line))
        return;
    dispatch_line(input_line);
    for (char *kept = next_deferred_line(); kept != nullptr; kept = next_deferred_line()) {
        if (!harness_skips(kept))
            dispatch_line(kept);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz_next_input();
    reset_session(data[0] % 3);
    const char *text = reinterpret_cast<const char *>(data + 1);
    size_t rest = size - 1, start = 0;
    for (size_t i = 0; i <= rest; i++) {
        if (i == rest || text[i] == '\n') {
            run_line(text + start, i - start);
            start = i + 1;
        }
    }
    return 0;
}
