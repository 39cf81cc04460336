// The search's look at the clock, and through the front end's hook at
// standard input.
#pragma once

constexpr long long POLL_MASK = 1023;  // polls come every 1024 nodes, on counts whose low ten bits are 0

// Set by the front end at start-up: runs a waiting command line, which may
// stop the search (stop_now), and stops it when nobody is left to.
// nullptr: the search reads no input.
extern void (*on_poll)();

// Asks on_poll, then the clock and the node limit; true when the search
// must stop: a stop, the deadline or the node limit.
bool poll_input_and_clock();
