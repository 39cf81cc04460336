// The program put together: the protocol rooms in the session's places.
#pragma once

// Installs the console's, WinBoard's and UCI's rooms. Runs before
// init_engine, in the program and in every test driver.
void install_protocol_rooms();
