#pragma once

#include <atomic>

namespace velotrak {

// The requests that reach the program from outside while it works: the
// break request (the host's Ctrl+Break, SIGINT) and the request to end
// (SIGTERM, SIGHUP). Signal handlers set them; the program acts on them in
// check_end_requests, which runs before every step and wherever work may
// go on or wait for long (each block of a data file, each wait of the
// printer or of a lock), so that no work makes the program deaf to them.
// Both are lock-free atomics: a handler may set them at any moment.

void request_break();
// Takes (clears) a pending break request; true when there was one.
bool take_break_request();
bool break_requested();

void request_terminate();
bool terminate_requested();

namespace requests_detail {
extern std::atomic<bool> g_break;
extern std::atomic<bool> g_terminate;
}  // namespace requests_detail

// True when a break or end request is pending. Two plain loads and no call:
// it runs before every step (twice per line when counting rides). The
// handlers run on this same thread, so a relaxed load sees their stores.
inline bool end_request_pending() {
  return requests_detail::g_break.load(std::memory_order_relaxed) ||
         requests_detail::g_terminate.load(std::memory_order_relaxed);
}

// Ends the program on a pending request: "*Break*" for a break request (it
// is taken), the normal end for an end request. Does nothing otherwise.
void act_on_requests();
inline void check_end_requests() {
  if (end_request_pending()) [[unlikely]] act_on_requests();
}

}  // namespace velotrak
