#pragma once

#include <string>
#include <vector>

namespace velotrak {

// Starts a program as a child that shares environment, terminal and current
// directory, and waits for it; meanwhile the break key belongs to the child.
// host/posix_command_shell.h has the real one; tests substitute their own.
class CommandShell {
 public:
  virtual ~CommandShell() = default;
  // Returns 0 once the child has ended (its exit status is not examined), or
  // the errno value that kept it from starting.
  virtual int run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};


}  // namespace velotrak
