#pragma once

namespace velotrak {

// The program's entry: sets up the console and the signals, runs the main
// program, and ends through the one end sequence. Returns the exit status.
int start_up();

}  // namespace velotrak
