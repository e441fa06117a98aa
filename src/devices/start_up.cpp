#include "devices/start_up.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "app/screens.h"
#include "app/session.h"
#include "console/clock.h"
#include "console/command_shell.h"
#include "console/fd_input_source.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/signals.h"
#include "console/terminal_display.h"
#include "console/terminal_mode.h"
#include "console/text_screen.h"
#include "data/ride_file.h"
#include "devices/printer.h"
#include "devices/run_time_error.h"

namespace velotrak {

namespace {

// Writes all of `text` to fd, looping on short writes; a terminal or file
// that fails is given up on silently, since the run is ending anyway.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      // An end request while a stalled terminal blocks the write: give up,
      // the run is ending anyway.
      if (errno == EINTR && !signals::terminate_requested()) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Drops every byte typed and not yet read from the terminal.
void discard_terminal_input() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

// Waits for one key on standard input (a terminal in raw mode) and consumes
// it whole: the rest of a multi-byte key sequence is dropped with it, so no
// stray bytes reach the shell after the exit.
void wait_for_any_key() {
  pollfd fds{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&fds, 1, -1);
    if (ready < 0 && errno == EINTR) {
      if (signals::terminate_requested()) return;
      continue;
    }
    break;
  }
  char buffer[64];
  if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  discard_terminal_input();
}

}  // namespace

int start_up() {
  signals::install();

  const bool stdin_is_terminal = ::isatty(STDIN_FILENO) != 0;
  const bool stdout_is_terminal = ::isatty(STDOUT_FILENO) != 0;
  // Standard output is a terminal: line ends there need CR LF (raw mode
  // sends bytes as they are); a file gets the host's LF.
  const std::string_view line_end = stdout_is_terminal ? "\r\n" : "\n";

  TerminalMode terminal_mode(stdin_is_terminal ? STDIN_FILENO : -1);
  TextScreen screen;
  TerminalDisplay display(screen, TerminalOutput::choose(), &terminal_mode);
  FdInputSource input(STDIN_FILENO);
  SystemClock clock;
  PosixCommandShell shell;
  Keyboard keyboard(input, clock, display, shell);
  LineInput line_input(screen, keyboard);
  RideFile ride_file;
  Printer printer;
  Session session{screen, keyboard, line_input, ride_file, printer, "RideInfo.dat"};

  terminal_mode.enter_raw();
  display.start();

  // The outcome of the run: what to write after the screen, and whether the
  // closing prompt follows.
  std::string messages;
  bool closing_prompt = false;
  int exit_status = 0;
  auto report = [&](const FatalError& error) {
    messages += line_end;
    messages += fatal_report_text(error);
    messages += line_end;
    closing_prompt = true;
    exit_status = 1;
  };

  try {
    main_program(session);
  } catch (const FatalError& error) {
    report(error);
  } catch (const ProgramEnd& end) {
    if (end.kind() == ProgramEnd::Kind::Break) {
      keyboard.discard_typeahead();
      if (stdin_is_terminal) discard_terminal_input();
      messages += "*Break*";
      closing_prompt = true;
    }
  } catch (const std::bad_alloc&) {
    report(FatalError(ErrorCode::OutOfMemory, ErrorLocation::from(SourceLocation::current())));
  }

  // The end sequence. First the data file: closing it writes out what is
  // pending, and a failure there gets its own report.
  try {
    ride_file.close_file();
  } catch (const FatalError& error) {
    report(error);
  }
  try {
    printer.close();
  } catch (const FatalError& error) {
    report(error);
  } catch (const ProgramEnd&) {
    // An end request or a break while the printer was still taking the
    // rest of a line: the run is ending anyway.
  }

  display.finish(/*keep_screen_text=*/!messages.empty());
  write_all(STDOUT_FILENO, messages);

  if (closing_prompt && stdin_is_terminal && stdout_is_terminal) {
    write_all(STDOUT_FILENO, line_end);
    write_all(STDOUT_FILENO, "Hit any key to return to system");
    // A short pause, then keys typed meanwhile are dropped, so that a key
    // held down at the failure does not answer the prompt.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    discard_terminal_input();
    wait_for_any_key();
    write_all(STDOUT_FILENO, line_end);
  }

  terminal_mode.restore();
  return exit_status;
}

}  // namespace velotrak
