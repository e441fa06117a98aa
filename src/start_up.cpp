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
#include "data/ride_file.h"
#include "devices/printer.h"
#include "devices/run_time_error.h"
#include "host/fd_input_source.h"
#include "host/posix_command_shell.h"
#include "host/posix_directory_host.h"
#include "host/posix_file_host.h"
#include "host/printer_devices.h"
#include "host/signals.h"
#include "host/standard_streams.h"
#include "host/system_clock.h"
#include "host/terminal_display.h"
#include "host/terminal_mode.h"

namespace velotrak {

namespace {

// "velotrak: <what>: <why>" and a line end.
std::string reason_line(std::string_view reason) {
  std::string line = "velotrak: ";
  line += reason;
  line += '\n';
  return line;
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
  const std::string_view line_end = stdout_is_terminal ? "\r\n" : "\n";

  // The host side, then the program's components on top of it.
  TerminalMode terminal_mode(stdin_is_terminal ? kStandardInput : -1);
  TextScreen screen;
  TerminalDisplay display(
      screen, std::move(output), &terminal_mode,
      RendererOptions::from_settings(std::getenv("NO_COLOR"), std::getenv("COLORTERM")));
  FdInputSource input(kStandardInput);
  SystemClock clock;
  PosixCommandShell shell;
  PosixFileHost files;
  PosixDirectoryHost directories;

  Keyboard keyboard(input, clock, display);
  LineInput line_input(screen, keyboard);
  CommandInterpreter interpreter(display, shell);
  RideFile ride_file(files);
  Printer printer(printer_device_from_environment());
  Session session{screen,   keyboard, line_input,  clock,         interpreter,
                  ride_file, printer, directories, "RideInfo.dat"};

  terminal_mode.enter_raw();
  display.start();

  // The outcome of the run: what to write after the screen, and whether the
  // closing prompt follows.
  std::string messages;
  std::string reasons;  // the host's words for reported failures, on standard error
  bool closing_prompt = false;
  int exit_status = 0;
  auto report = [&](const FatalError& error) {
    messages += line_end;
    messages += fatal_report_text(error);
    messages += line_end;
    if (!error.host_reason().empty()) reasons += reason_line(error.host_reason());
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
  write_standard_output(messages);

  if (closing_prompt && stdin_is_terminal && stdout_is_terminal) {
    write_standard_output(line_end);
    write_standard_output("Hit any key to return to system");
    // A short pause, then keys typed meanwhile are dropped, so that a key
    // held down at the failure does not answer the prompt.
    pause_for(100);
    discard_terminal_input();
    wait_for_any_key();
    write_standard_output(line_end);
  }

  terminal_mode.restore();
  // Once the terminal is given back: the host's words for what failed.
  write_standard_error(reasons);
  return exit_status;
}

}  // namespace velotrak
