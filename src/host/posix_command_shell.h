#pragma once

#include "console/command_shell.h"

namespace velotrak {

// The command interpreter as a child on the terminal (host/child_process.h):
// started from an argv, never from a shell string built from input; SIGINT
// is ignored while it runs, and an end request ends it with the program.
class PosixCommandShell : public CommandShell {
 public:
  ShellRun run(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace velotrak
