#pragma once

#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/date_range.h"
#include "tools/reports/ride_totals.h"

namespace velotrak {

// velotrak stats [--by PERIOD] [--format FORMAT] [--year YYYY | --from DATE --to DATE] [FILE]
extern const CommandEntry kStatsCommand;

enum class StatsFormat { text, csv, json };

struct StatsOptions {
  PeriodKind by = PeriodKind::month;
  StatsFormat format = StatsFormat::text;
  std::string file;
  DateRange range;  // all rides when unbounded
};

// The options of a command line parsed against kStatsCommand.
std::variant<StatsOptions, UsageError> stats_options(const CommandLine& line);

// The totals of the file's rides on standard output; a failure on standard
// error. Returns the exit status: 0, or 1 after a failure.
int run_stats(const StatsOptions& options, CommandHost& host);

}  // namespace velotrak
