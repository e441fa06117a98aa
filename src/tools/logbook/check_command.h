#pragma once

#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"

namespace velotrak {

// velotrak check [FILE]
extern const CommandEntry kCheckCommand;

struct CheckOptions {
  std::string file;
};

// The options of a command line parsed against kCheckCommand.
std::variant<CheckOptions, UsageError> check_options(const CommandLine& line);

// Checks every line of the file (LogCheck): the findings on standard
// output, then "N rides, E errors, W warnings". Returns the exit status: 0
// without errors, 1 with errors or when the file cannot be read.
int run_check(const CheckOptions& options, CommandHost& host);

}  // namespace velotrak
