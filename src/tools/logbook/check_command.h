#pragma once

#include <array>
#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/logbook/log_check.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak check [--no-warn KIND,...] [FILE]
extern const CommandEntry kCheckCommand;

struct CheckOptions {
  std::string file;
  // The warning kinds that --no-warn leaves out (log_check.h's names).
  std::array<bool, kWarningKinds.size()> left_out{};
  RiderSettings settings{};
};

// The options of a command line parsed against kCheckCommand, with the
// rider's settings.
std::variant<CheckOptions, UsageError> check_options(const CommandLine& line,
                                                     const RiderSettings& settings);

// Checks every line of the file (LogCheck): the findings on standard
// output, then "N rides, E errors, W warnings". Speeds are judged in mph
// when the rider's units are miles, dates read in the rider's order. Returns the exit status: 0
// without errors, 1 with errors or when the file cannot be read.
int run_check(const CheckOptions& options, CommandHost& host);

}  // namespace velotrak
