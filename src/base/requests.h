#pragma once

#include <atomic>

namespace velotrak {

// The requests that reach the program from outside while it works: the
// break request (the host's Ctrl+Break, SIGINT) and the request to end
// (SIGTERM, SIGHUP). Signal handlers set them; the program acts on them in
// end_if_requested, which runs before every step and wherever work may go
// on or wait for long (each block of a data file, each wait of the printer
// or of a lock), so that no work makes the program deaf to them. Both are
// lock-free atomics: a handler may set them at any moment.

void request_break();
// Takes (clears) a pending break request; true when there was one.
bool take_break_request();
bool break_requested();

void request_terminate();
bool terminate_requested();

namespace requests_detail {
extern std::atomic<bool> g_break;
extern std::atomic<bool> g_terminate;
// Ends the program on the pending request (the slow path of end_if_requested).
void end_on_request();
}  // namespace requests_detail

// True when a break or an end request is pending. Two plain loads and no
// call: it runs before every step (twice per line when counting rides). The
// handlers run on this same thread, so a relaxed load sees their stores.
inline bool break_or_terminate_requested() {
  return requests_detail::g_break.load(std::memory_order_relaxed) ||
         requests_detail::g_terminate.load(std::memory_order_relaxed);
}

// Whether work that a signal interrupted goes on (a write loop asks this
// after each interrupted or short write). Output that must still get out
// after a break, such as the screen and the report, stops only for an end
// request; work that either request ends, such as a printout, stops for
// both.
inline bool no_terminate_request() { return !terminate_requested(); }
inline bool no_break_or_terminate_request() { return !break_or_terminate_requested(); }

// Ends the program on a pending request: "*Break*" for a break request (it
// is taken), the normal end for an end request. Does nothing otherwise.
inline void end_if_requested() {
  if (break_or_terminate_requested()) [[unlikely]]
    requests_detail::end_on_request();
}

}  // namespace velotrak
