#include "base/requests.h"

#include "base/fatal_error.h"

namespace velotrak {

namespace requests_detail {
std::atomic<bool> g_break{false};
std::atomic<bool> g_terminate{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
}  // namespace requests_detail

using requests_detail::g_break;
using requests_detail::g_terminate;

void request_break() { g_break.store(true); }

// A plain load first: the check runs before every step of the program, and
// the exchange, a locked instruction, is only needed once a request is there.
bool take_break_request() {
  return g_break.load(std::memory_order_relaxed) && g_break.exchange(false);
}

bool break_requested() { return g_break.load(); }

void request_terminate() { g_terminate.store(true); }

bool terminate_requested() { return g_terminate.load(); }

void requests_detail::end_on_request() {
  if (take_break_request()) end_after_break();
  if (terminate_requested()) end_program();
}

}  // namespace velotrak
