// Reads the command lines from standard input, the descriptor itself.
#include "frontend/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

static bool end_of_input = false;

bool input_closed() { return end_of_input; }

static int pending_bytes()
{
    int n = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &n) != 0)
        return 0;
    return n;
}

// Characters standard input can deliver without waiting; 0 when at most 1.
static int pending_input()
{
    int n = pending_bytes();
    return n > 1 ? n : 0;
}

// Reads one line straight from the descriptor, a byte at a time, so that
// nothing sits in a buffer that the pending count cannot see. Returns the
// number of characters stored (line feed included), 0 at the end of input.
static int read_line()
{
    int len = 0;
    while (len < INPUT_LINE_SIZE - 1) {
        char c;
        ssize_t r = read(STDIN_FILENO, &c, 1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            end_of_input = true;
            break;
        }
        input_line[len++] = c;
        if (c == '\n')
            break;
    }
    if (len > 0)
        input_line[len] = '\0';
    return len;
}

// A poll finding nothing pending also notices a closed input: the
// descriptor reads as ready while no byte waits.
static bool closed_without_data()
{
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLIN | POLLHUP)) && pending_bytes() == 0;
}

static char *strip_line_feed()
{
    char *lf = std::strchr(input_line, '\n');
    if (lf != nullptr)
        *lf = '\0';
    return input_line;
}

char *read_input(int wait)
{
    if (end_of_input)
        return nullptr;
    int len;
    if (pending_chars > 0) {
        len = read_line();
        pending_chars = pending_chars > len ? pending_chars - len : 0;
    } else {
        int n = pending_input();
        if (wait == 0 && n == 0) {
            if (closed_without_data())
                end_of_input = true;
            return nullptr;
        }
        len = read_line();
        pending_chars = n > len ? n - len : 0;
    }
    if (len == 0)
        return nullptr;
    return strip_line_feed();
}
