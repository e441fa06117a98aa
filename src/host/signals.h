#pragma once

namespace velotrak::signals {

// Signal handling for the whole program. The handlers only set flags (the
// requests of base/requests.h and the two below) and write one byte to a
// wake-up pipe, so that a wait on the keyboard or a device returns.
//   SIGINT           the break request (the host's Ctrl+Break)
//   SIGTERM, SIGHUP  a request to end the program through the end sequence
//   SIGWINCH         the terminal was resized: repaint
//   SIGTSTP          a request to stop: the terminal is given back first
// SIGPIPE and SIGXFSZ are ignored: a closed pipe and a file size limit show
// up as errors of write().
void install();

// What the subcommands take of it: SIGINT, SIGTERM and SIGHUP set the
// requests, so that every subcommand ends in good order at its next step
// (the lock released, temporary files removed, no half line written);
// SIGTSTP keeps its default, so that Ctrl+Z stops the subcommand with a
// program it runs (the editor of edit) and fg continues both; SIGPIPE and
// SIGXFSZ are ignored (ignore_write_signals).
void install_for_subcommands();

// The last of SIGINT, SIGTERM and SIGHUP that arrived, or 0.
int end_signal();

// SIGPIPE and SIGXFSZ ignored, so that a closed pipe and a file size limit
// are failures of write() (a limit is "Disk full", the file cut back to
// where the record began) instead of killing the program in the middle of
// a ride.
void ignore_write_signals();

// The read end of the wake-up pipe, to be polled beside what a wait waits
// for, or -1 before install(). drain_wake() empties it.
int wake_fd();
void drain_wake();

// Waits at most timeout_ms milliseconds for a signal to arrive; true when one
// did. The flags then tell which.
bool wait_for_signal(int timeout_ms);

bool take_resize();

// SIGTSTP (kill -TSTP; Ctrl+Z itself is a key in raw mode): the display gives
// the terminal back, stops the process, and takes the terminal again when
// it continues.
bool take_stop_request();

}  // namespace velotrak::signals
