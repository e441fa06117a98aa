#include "host/posix_command_shell.h"

#include "host/child_process.h"

namespace velotrak {

int PosixCommandShell::run(const std::string& program,
                           const std::vector<std::string>& arguments) {
  std::vector<std::string> argv;
  argv.reserve(arguments.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Its exit status is not examined.
  return run_on_terminal(argv).start_error;
}

}  // namespace velotrak
