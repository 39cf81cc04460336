#include "frontend/cmdline.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "board/perft.h"
#include "frontend/session.h"
#include "frontend/words.h"
#include "frontend/shared_commands.h"
#include "frontend/startup.h"

constexpr int EXIT_USAGE = 2;
constexpr int PERFT_LINE_SIZE = 32;

static void print_usage(FILE *out)
{
    std::fprintf(out,
                 "Usage: quelmar [--help | --version | bench [modern] | perft <depth>]\n"
                 "\n"
                 "Quelmar is a chess engine. Without arguments it reads commands on\n"
                 "standard input: at a terminal it shows its prompt, where \"help\" lists\n"
                 "the commands; xboard and UCI interfaces start it so and send \"xboard\"\n"
                 "or \"uci\".\n"
                 "\n"
                 "  -h, --help     print this help and exit\n"
                 "  --version      print the version and exit\n"
                 "  bench          time the bench search, print its node count (the\n"
                 "                 engine's signature) and its speed, and exit; with\n"
                 "                 \"modern\", that of the modern search\n"
                 "  perft <depth>  count the move tree of the start position at each\n"
                 "                 depth from 1 to <depth> (at most %d), and exit\n",
                 max_perft_depth());
}

// What was wrong has been said on standard error; the usage follows it.
static int usage_error()
{
    std::fprintf(stderr, "\n");
    print_usage(stderr);
    return EXIT_USAGE;
}

// A one-shot command prints its own report and nothing else: no banner,
// and no configuration file, whose table size would change the bench's
// node count. Its input is emptied, so that the search's input poll finds
// no command to run, whatever waits on the terminal or pipe it was given
// (a program started with its input closed gets /dev/null as descriptor 0
// straight away).
static void start_one_shot()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int empty = open("/dev/null", O_RDONLY);
    if (empty > STDIN_FILENO) {
        dup2(empty, STDIN_FILENO);
        close(empty);
    }
    init_engine();
}

static bool is(const char *argument, const char *name) { return std::strcmp(argument, name) == 0; }

int run_arguments(int argc, char **argv)
{
    char *command = argv[1];
    const bool help = is(command, "--help") || is(command, "-h");
    const bool version = is(command, "--version");
    const bool bench = is(command, "bench");
    const bool perft = is(command, "perft");
    if (!help && !version && !bench && !perft) {
        std::fprintf(stderr, "quelmar: unknown argument: %s\n", command);
        return usage_error();
    }
    // perft's depth follows it, and bench may name the modern search
    const bool modern = bench && argc > 2 && is(argv[2], "modern");
    const int last = perft || modern ? 2 : 1;
    if (argc > last + 1) {
        std::fprintf(stderr, "quelmar: unexpected argument: %s\n", argv[last + 1]);
        return usage_error();
    }
    if (help) {
        print_usage(stdout);
        return 0;
    }
    if (version) {
        std::printf("Quelmar %s\n", version_text);
        return 0;
    }
    if (bench) {
        start_one_shot();
        play.modern_search = modern;
        xboard_bench(command);
        return 0;
    }
    long long depth = 0;
    const char *end = "";
    if (argc <= last || !read_integer(argv[last], &depth, &end) || *end != '\0' || depth < 1 ||
        depth > max_perft_depth()) {
        std::fprintf(stderr, "quelmar: perft needs a depth from 1 to %d\n", max_perft_depth());
        return usage_error();
    }
    start_one_shot();
    char line[PERFT_LINE_SIZE];
    std::snprintf(line, sizeof(line), "perft %lld", depth);
    xboard_perft(line);
    return 0;
}
