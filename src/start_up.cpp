#include "start_up.h"

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "app/screens.h"
#include "app/session.h"
#include "base/fatal_error.h"
#include "console/command_interpreter.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/renderer.h"
#include "console/text_screen.h"
#include "console/wait_sign.h"
#include "data/file_names.h"
#include "data/ride_file.h"
#include "devices/printer.h"
#include "devices/run_time_error.h"
#include "host/fd_input_source.h"
#include "host/file_lock.h"
#include "host/posix_command_shell.h"
#include "host/posix_directory_host.h"
#include "host/posix_file_host.h"
#include "host/printer_devices.h"
#include "host/signals.h"
#include "host/standard_streams.h"
#include "host/system_clock.h"
#include "host/terminal_display.h"
#include "host/terminal_mode.h"
#include "velotrak_version.h"

namespace velotrak {

namespace {

// Option E's interpreter: COMSPEC when set, else SHELL when set and not
// empty, else /bin/sh.
std::string command_interpreter_program() {
  if (const char* comspec = std::getenv("COMSPEC")) return comspec;
  if (const char* shell = std::getenv("SHELL"); shell != nullptr && *shell != '\0') return shell;
  return "/bin/sh";
}

// The program wired together: the host side, then the program's
// components on top of it. Members are built in this order and taken down
// in the reverse one.
struct Program {
  Program(TerminalOutput output, bool stdin_is_terminal)
      : terminal_mode(stdin_is_terminal ? kStandardInput : -1),
        display(screen, std::move(output), &terminal_mode,
                RendererOptions::from_settings(std::getenv("NO_COLOR"), std::getenv("COLORTERM"))),
        input(kStandardInput),
        keyboard(input, clock, display),
        line_input(screen, keyboard),
        interpreter(display, shell, command_interpreter_program()),
        ride_file(files),
        printer(printer_device_from_environment()),
        session{screen,           keyboard,
                line_input,       clock,
                interpreter,      ride_file,
                printer,          directories,
                VELOTRAK_VERSION, std::string(kDefaultFileName)} {}

  TerminalMode terminal_mode;
  TextScreen screen;
  TerminalDisplay display;
  FdInputSource input;
  SystemClock clock;
  PosixCommandShell shell;
  PosixFileHost files;
  PosixDirectoryHost directories;

  Keyboard keyboard;
  LineInput line_input;
  CommandInterpreter interpreter;
  RideFile ride_file;
  Printer printer;
  Session session;
};

// How a run ended: what to write after the screen, and whether the
// closing prompt follows.
struct Outcome {
  explicit Outcome(std::string_view end_of_line) : line_end(end_of_line) {}

  // A fatal error's report, and the host's words for it on standard error.
  void report(const FatalError& error) {
    messages += line_end;
    messages += fatal_report_text(error);
    messages += line_end;
    if (!error.host_reason().empty()) reasons += "velotrak: " + error.host_reason() + '\n';
    closing_prompt = true;
    exit_status = 1;
  }

  std::string_view line_end;
  std::string messages;
  std::string reasons;  // the host's words for reported failures, on standard error
  bool closing_prompt = false;
  int exit_status = 0;
};

// Runs the main program to its end, whichever of the three it is.
void run(Program& program, Outcome& outcome, bool stdin_is_terminal) {
  try {
    main_program(program.session);  // returns after Q
  } catch (const FatalError& error) {
    outcome.report(error);
  } catch (const ProgramEnd& end) {
    if (end.kind() == ProgramEnd::Kind::Break) {
      program.keyboard.discard_typeahead();
      if (stdin_is_terminal) discard_terminal_input();
      outcome.messages += "*Break*";
      outcome.closing_prompt = true;
    }
  } catch (const std::bad_alloc&) {
    outcome.report(
        FatalError(ErrorCode::OutOfMemory, ErrorLocation::from(SourceLocation::current())));
  }
}

// The closing prompt: a short pause, then keys typed meanwhile are
// dropped, so that a key held down at the failure does not answer it.
void closing_prompt(std::string_view line_end) {
  write_standard_output(line_end);
  write_standard_output("Hit any key to return to system");
  pause_for(100);
  discard_terminal_input();
  wait_for_any_key();
  write_standard_output(line_end);
}

// The one end sequence: the data file (closing it writes out what is
// pending, and a failure there gets its own report), the printer, the
// screen given back with the messages after it, the closing prompt, the
// terminal's own mode; then the host's reasons.
void end_sequence(Program& program, Outcome& outcome, bool interactive) {
  try {
    program.ride_file.close_file();
  } catch (const FatalError& error) {
    outcome.report(error);
  }
  try {
    program.printer.close();
  } catch (const FatalError& error) {
    outcome.report(error);
  } catch (const ProgramEnd&) {
    // An end request or a break while the printer was still taking the
    // rest of a line: the run is ending anyway.
  }
  program.display.finish(/*keep_screen_text=*/!outcome.messages.empty());
  write_standard_output(outcome.messages);
  if (outcome.closing_prompt && interactive) closing_prompt(outcome.line_end);
  program.terminal_mode.restore();
  write_standard_error(outcome.reasons);
}

}  // namespace

int start_up() {
  // The screen goes to the controlling terminal. One that cannot address the
  // cursor cannot show it: the run ends before the terminal or any file is
  // touched. (Without a terminal the program runs headless and TERM does
  // not matter.)
  TerminalOutput output = TerminalOutput::choose();
  if (const char* term = std::getenv("TERM");
      output.fd >= 0 && term != nullptr && std::string_view(term) == "dumb") {
    output.close();
    write_standard_error("velotrak: this terminal (TERM=dumb) cannot show the 80x25 screen\n");
    return 1;
  }

  signals::install();

  const bool stdin_is_terminal = standard_input_is_terminal();
  const bool stdout_is_terminal = standard_output_is_terminal();
  // Standard output is a terminal: line ends there need CR LF (raw mode
  // sends bytes as they are); a file gets the host's LF.
  Outcome outcome(stdout_is_terminal ? "\r\n" : "\n");

  Program program(std::move(output), stdin_is_terminal);
  program.terminal_mode.enter_raw();
  program.display.start();
  // Ctrl+C typed while a ride waits for another program's lock acts then.
  set_lock_wait_hook([&program] { program.keyboard.take_in_during_wait(); });
  // A wait of more than a second is shown on the bottom row while it lasts.
  WaitSign wait_sign(program.screen, program.display);
  set_lock_wait_sign([&wait_sign](std::string_view text) {
    if (text.empty()) {
      wait_sign.remove();
    } else {
      wait_sign.show(text);
    }
  });
  run(program, outcome, stdin_is_terminal);
  set_lock_wait_sign({});
  set_lock_wait_hook({});
  end_sequence(program, outcome, stdin_is_terminal && stdout_is_terminal);
  return outcome.exit_status;
}

}  // namespace velotrak
