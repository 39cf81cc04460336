// Shared set-up of the fuzz targets: engine start-up without banner, a
// silent standard input, output thrown away, and a clock that runs fast.
#pragma once

void fuzz_startup();

// Called at the start of every input: the clock runs at its first pace again.
void fuzz_next_input();
