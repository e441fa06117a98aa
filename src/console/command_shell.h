#pragma once

#include <string>
#include <vector>

namespace velotrak {

// How a run of a program went: it ran and ended, or it could not be
// started, for want of memory or for another reason given in the host's
// words ("No such file or directory").
struct ShellRun {
  enum class Outcome { ended, out_of_memory, not_started };
  Outcome outcome = Outcome::ended;
  std::string reason;
};

// Starts a program as a child that shares environment, terminal and current
// directory, and waits for it; meanwhile the break key belongs to the child.
// host/posix_command_shell.h has the real one; tests substitute their own.
class CommandShell {
 public:
  virtual ~CommandShell() = default;
  // Returns once the child has ended (its exit status is not examined), or
  // at once when it could not be started.
  virtual ShellRun run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

}  // namespace velotrak
