#pragma once

#include <string>
#include <string_view>

#include "console/command_shell.h"
#include "console/display.h"

namespace velotrak {

// Option E's command interpreter, given the terminal in its normal state
// while it runs.
class CommandInterpreter {
 public:
  // `program` is the interpreter to start, chosen by the caller (COMSPEC,
  // else SHELL, else /bin/sh).
  CommandInterpreter(Display& display, CommandShell& shell, std::string program);

  // Runs the interpreter with the argument line of `command` ("" for an
  // interactive one, else "-c command") and returns when it ends. A command
  // of more than 124 bytes is "Illegal function call"; an interpreter that
  // cannot be started "Out of memory" (no memory) or "Illegal function call".
  // A pending break or end request ends the program before the interpreter
  // starts and once it has ended.
  void run_shell(std::string_view command);

  // The longest command that fits the interpreter's argument line.
  static constexpr std::size_t kMaxCommand = 124;

 private:
  Display& display_;
  CommandShell& shell_;
  std::string program_;
};

}  // namespace velotrak
