#pragma once

#include "console/command_shell.h"

namespace velotrak {

// fork/exec through posix_spawn; no shell string is ever built from input.
// SIGINT is ignored while the child runs.
class PosixCommandShell : public CommandShell {
 public:
  int run(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace velotrak
