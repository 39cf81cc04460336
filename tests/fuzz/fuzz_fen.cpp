// Arbitrary FEN text through setboard, then perft 1, the evaluation and
// the board diagram.
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "frontend/shared_commands.h"
#include "frontend/input.h"
#include "xboard/control.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Writable, because the handler takes a char pointer, and static to keep the buffer off the
    // stack.
    static char line[INPUT_LINE_SIZE];
    const size_t prefix = std::strlen("setboard ");
    std::memcpy(line, "setboard ", prefix);
    // Leaves room for the prefix and the closing zero; longer input is cut.
    size_t len = size < INPUT_LINE_SIZE - 1 - prefix ? size : INPUT_LINE_SIZE - 1 - prefix;
    std::memcpy(line + prefix, data, len);
    line[prefix + len] = '\0';
    // A refused FEN leaves the earlier position, and the calls below then run on that.
    xboard_setboard(line);
    perft_count(0, 0);
    evaluate();
    print_board(nullptr);
    return 0;
}
