// The search's look at standard input and the clock.
#pragma once

constexpr int POLL_MASK = 1023;  // poll when the low ten bits of nodes are 0

// Runs a waiting command line through the dispatcher and stops the search
// when input has ended; true when the search must stop.
bool poll_input_and_clock();
