#include "host/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "base/requests.h"

namespace velotrak::signals {

namespace {

std::atomic<bool> g_resize{false};
std::atomic<bool> g_stop{false};
std::atomic<int> g_end_signal{0};
// The wake-up pipe lives as long as the process and is never closed (so no
// UniqueFd owns it): a handler may write to it at any moment, also while
// static objects are being destroyed at the exit.
int g_wake_read = -1;
int g_wake_write = -1;

void wake() {
  if (g_wake_write >= 0) {
    const int saved = errno;
    const char byte = 0;
    // A full pipe already holds a wake-up; losing this byte is harmless.
    [[maybe_unused]] auto n = ::write(g_wake_write, &byte, 1);
    errno = saved;
  }
}

extern "C" void on_signal(int signal_number) {
  if (signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP) {
    g_end_signal.store(signal_number);
  }
  // clang-format off
  switch (signal_number) {
    case SIGINT: request_break(); break;
    case SIGTERM:
    case SIGHUP: request_terminate(); break;
    case SIGWINCH: g_resize.store(true); break;
    case SIGTSTP: g_stop.store(true); break;
    default: break;
  }
  // clang-format on
  wake();
}

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns with EINTR
  ::sigaction(signal_number, &action, nullptr);
}

void make_wake_pipe() {
  if (g_wake_read < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_wake_read = fds[0];
      g_wake_write = fds[1];
    }
  }
}

}  // namespace

void install() {
  make_wake_pipe();
  set_handler(SIGINT, on_signal);
  set_handler(SIGTERM, on_signal);
  set_handler(SIGHUP, on_signal);
  set_handler(SIGWINCH, on_signal);
  set_handler(SIGTSTP, on_signal);
  ignore_write_signals();
}

void install_for_subcommands() {
  make_wake_pipe();
  set_handler(SIGINT, on_signal);
  set_handler(SIGTERM, on_signal);
  set_handler(SIGHUP, on_signal);
  set_handler(SIGTSTP, SIG_DFL);
  ignore_write_signals();
}

int end_signal() { return g_end_signal.load(); }

void ignore_write_signals() {
  // A closed terminal or spooler pipe shows up as EPIPE from write().
  set_handler(SIGPIPE, SIG_IGN);
  // A file size limit shows up as EFBIG from write(), reported as a full
  // disk, instead of killing the program in the middle of a ride.
  set_handler(SIGXFSZ, SIG_IGN);
}

int wake_fd() { return g_wake_read; }

void drain_wake() {
  if (g_wake_read < 0) return;
  char buffer[64];
  while (::read(g_wake_read, buffer, sizeof buffer) > 0) {
  }
}

bool wait_for_signal(int timeout_ms) {
  if (g_wake_read < 0) {
    if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);
    return false;
  }
  pollfd wake{g_wake_read, POLLIN, 0};
  const int ready = ::poll(&wake, 1, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return false;
  drain_wake();
  return true;
}

bool take_resize() { return g_resize.exchange(false); }

bool take_stop_request() { return g_stop.load() && g_stop.exchange(false); }

}  // namespace velotrak::signals
