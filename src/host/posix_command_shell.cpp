/*
 * Runs a program on the terminal and reports only whether it could be started: no start error
 * gives a default ShellRun, and running out of memory is told apart from the other errors.
 */
#include "host/posix_command_shell.h"

#include <cerrno>
#include <cstring>

#include "host/child_process.h"

namespace velotrak {

ShellRun PosixCommandShell::run(const std::string& program,
                                const std::vector<std::string>& arguments) {
  std::vector<std::string> argv;
  argv.reserve(arguments.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Its exit status is not examined.
  const int error = run_on_terminal(argv).start_error;
  if (error == 0) return {};
  return {error == ENOMEM ? ShellRun::Outcome::out_of_memory : ShellRun::Outcome::not_started,
          std::strerror(error)};
}

}  // namespace velotrak
