#pragma once

#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak records [--year YYYY] [--format text|json] [--tag NAME]... [--no-tag NAME]... [FILE]...
extern const CommandEntry kRecordsCommand;

struct RecordsOptions {
  RideSelection selection;
  RiderSettings settings;
  bool json = false;
};

std::variant<RecordsOptions, UsageError> records_options(const CommandLine& line,
                                                         const RiderSettings& settings);

// The records of the selected rides on standard output; damaged lines and
// files that fail on standard error. Returns 0, or 1 after a failure.
int run_records(const RecordsOptions& options, CommandHost& host);

}  // namespace velotrak
