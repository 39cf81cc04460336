// The session settings that commands change, as start-up leaves them:
// shared by the unit tests and the command fuzzer so that each starts
// from the same state the program starts in.
#pragma once

// Records the settings as they are now; called once, right after init_engine.
void keep_session_defaults();
// Brings back the recorded settings in the given protocol mode, drops any
// line kept during a search and sets up the start position.
void reset_session(int mode);
