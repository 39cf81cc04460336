// The search's look at standard input and the clock.
#pragma once

constexpr long long POLL_MASK = 1023;  // polls come every 1024 nodes, on counts whose low ten bits are 0

// The node count of the next poll: the next multiple of 1024, or a node
// limit that comes before it. A new search sets it to 0.
extern long long next_poll;

// Runs a waiting command line through the dispatcher and stops the search
// when input has ended; true when the search must stop: a stop, the
// deadline or the node limit.
bool poll_input_and_clock();
