#include "host/standard_streams.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/requests.h"
#include "host/write_fully.h"

namespace velotrak {

namespace {

bool g_output_was_closed = false;

}  // namespace

void reserve_standard_streams() {
  // Goes upward from 0, so the lower numbers are normally taken by the time a closed one is found:
  // with 0 open and 1 closed, open() returns 1.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() takes the lowest free number: this one.
    const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null >= 0 && null != fd) ::close(null);  // not the lowest: leave it
    if (fd == STDOUT_FILENO) g_output_was_closed = true;
  }
}

bool standard_output_was_closed() { return g_output_was_closed; }

bool standard_input_is_terminal() { return ::isatty(STDIN_FILENO) != 0; }

bool standard_output_is_terminal() { return ::isatty(STDOUT_FILENO) != 0; }

void write_standard_output(std::string_view text) {
  // An end request while a stalled terminal blocks the write: give up.
  write_fully(STDOUT_FILENO, text, std::nullopt, no_terminate_request);
}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) != 0; }

void write_standard_error(std::string_view text) {
  write_fully(STDERR_FILENO, text, std::nullopt, no_terminate_request);
}

void discard_terminal_input() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

void wait_for_any_key() {
  pollfd fds{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&fds, 1, -1);
    // A signal such as a resize also interrupts poll(); only an end request gives up the wait.
    if (ready < 0 && errno == EINTR) {
      if (terminate_requested()) return;
      continue;
    }
    break;
  }
  // An arrow key may send ESC [ A: the read takes what has arrived, and the flush after 30 ms
  // drops a late remainder.
  char buffer[64];
  if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
  pause_for(30);
  discard_terminal_input();
}

namespace {

// The size of the terminal on standard output; all 0 when it is none.
winsize standard_output_size() {
  winsize size{};
  if (::isatty(STDOUT_FILENO) == 0 || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return size;
}

}  // namespace

int standard_output_columns() { return standard_output_size().ws_col; }

int standard_output_rows() { return standard_output_size().ws_row; }

bool locale_is_utf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    // A locale that is named but not installed: go by its name.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == '\0') continue;
      return std::strstr(value, "UTF-8") != nullptr || std::strstr(value, "utf8") != nullptr;
    }
    return false;
  }
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  // setlocale() acts on the whole process, so the character type goes back to "C" once the codeset
  // is known.
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

void pause_for(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace velotrak
