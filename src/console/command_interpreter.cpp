#include "console/command_interpreter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"

namespace velotrak {

CommandInterpreter::CommandInterpreter(Display& display, CommandShell& shell)
    : display_(display), shell_(shell) {}

void CommandInterpreter::run_shell(std::string_view command) {
  // No interpreter is started for a program that is to end.
  check_events();
  if (command.size() > kMaxCommand) fatal_error(ErrorCode::IllegalFunctionCall);
  std::string program = "/bin/sh";
  if (const char* comspec = std::getenv("COMSPEC")) {
    program = comspec;
  } else if (const char* shell = std::getenv("SHELL"); shell != nullptr && *shell != '\0') {
    program = shell;
  }
  // "/C command" of the argument line is -c for a POSIX shell.
  std::vector<std::string> arguments;
  if (!command.empty()) arguments = {"-c", std::string(command)};

  display_.suspend();
  const int error = shell_.run(program, arguments);
  display_.resume();
  if (error == 0) {
    // The wait for the interpreter acts on an end request that came meanwhile
    // (the break key belonged to the interpreter).
    check_events();
    return;
  }
  // The host's words for a child that could not be started.
  std::string reason = "command interpreter " + program + ": " + std::strerror(error);
  fatal_error(error == ENOMEM ? ErrorCode::OutOfMemory : ErrorCode::IllegalFunctionCall,
              std::move(reason));
}

}  // namespace velotrak
