#include "console/command_interpreter.h"

#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"

namespace velotrak {

CommandInterpreter::CommandInterpreter(Display& display, CommandShell& shell, std::string program)
    : display_(display), shell_(shell), program_(std::move(program)) {}

void CommandInterpreter::run_shell(std::string_view command) {
  // No interpreter is started for a program that is to end.
  end_if_requested();
  if (command.size() > kMaxCommand) fatal_error(ErrorCode::IllegalFunctionCall);
  // "/C command" of the argument line is -c for a POSIX shell.
  std::vector<std::string> arguments;
  if (!command.empty()) arguments = {"-c", std::string(command)};

  display_.suspend();
  const ShellRun run = shell_.run(program_, arguments);
  display_.resume();
  if (run.outcome == ShellRun::Outcome::ended) {
    // As every wait, this one acts on a request that came while it went on
    // (an end request: meanwhile the break key belonged to the interpreter).
    end_if_requested();
    return;
  }
  // The host's words for a child that could not be started.
  fatal_error(run.outcome == ShellRun::Outcome::out_of_memory ? ErrorCode::OutOfMemory
                                                              : ErrorCode::IllegalFunctionCall,
              "command interpreter " + program_ + ": " + run.reason);
}

}  // namespace velotrak
