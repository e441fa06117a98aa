#pragma once

#include <atomic>

namespace velotrak::signals {

// Signal handling for the whole program. The handlers only set flags and
// write one byte to a wake-up pipe, so that a wait on the keyboard returns.
//   SIGINT           the break request (the host's Ctrl+Break)
//   SIGTERM, SIGHUP  a request to end the program through the end sequence
//   SIGWINCH         the terminal was resized: repaint
//   SIGTSTP          a request to stop: the terminal is given back first
void install();

// The read end of the wake-up pipe, to be polled beside the input, or -1
// before install(). drain_wake() empties it.
int wake_fd();
void drain_wake();

// The break request: set by SIGINT (or request_break), taken by check_events.
void request_break();
bool take_break_request();
bool break_requested();

bool terminate_requested();
void request_terminate();

// The flags themselves, for the inline check below; set only by the
// handlers and the request functions above.
extern std::atomic<bool> g_break;
extern std::atomic<bool> g_terminate;

// True when a break or terminate request is pending. Two plain loads and no
// call: it runs before every step of the program (twice per line when
// counting rides). The flags are set by handlers on this same thread, so a
// relaxed load sees them.
inline bool end_request_pending() {
  return g_break.load(std::memory_order_relaxed) ||
         g_terminate.load(std::memory_order_relaxed);
}

// Ends the program on a pending request: "*Break*" for a break request, the
// normal end for SIGTERM or SIGHUP. Called before every step and wherever
// work may go on or wait for long (each block of a data file, each wait of
// the printer or of a lock), so that no work makes the program deaf to them.
void act_on_requests();
inline void check_end_requests() {
  if (end_request_pending()) [[unlikely]] act_on_requests();
}

// Waits at most timeout_ms milliseconds for a signal to arrive; true when one
// did. The flags then tell which.
bool wait_for_signal(int timeout_ms);

bool take_resize();

// SIGTSTP (kill -TSTP; Ctrl+Z itself is a key in raw mode): the display gives
// the terminal back, stops the process, and takes the terminal again when
// it continues.
bool take_stop_request();

// While a child program (the command shell) runs, SIGINT is ignored.
void ignore_interrupts(bool ignore);

}  // namespace velotrak::signals
