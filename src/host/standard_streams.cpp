#include "host/standard_streams.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "base/requests.h"
#include "host/write_fully.h"

namespace velotrak {

namespace {

bool not_ending() { return !terminate_requested(); }

}  // namespace

bool standard_input_is_terminal() { return ::isatty(STDIN_FILENO) != 0; }

bool standard_output_is_terminal() { return ::isatty(STDOUT_FILENO) != 0; }

void write_standard_output(std::string_view text) {
  // An end request while a stalled terminal blocks the write: give up.
  write_fully(STDOUT_FILENO, text, std::nullopt, not_ending);
}

void discard_terminal_input() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

void wait_for_any_key() {
  pollfd fds{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&fds, 1, -1);
    if (ready < 0 && errno == EINTR) {
      if (terminate_requested()) return;
      continue;
    }
    break;
  }
  char buffer[64];
  if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
  pause_for(30);
  discard_terminal_input();
}

void pause_for(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace velotrak
