#pragma once

#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/ride_set.h"
#include "tools/reports/ride_totals.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak stats [--by PERIOD|bike | --compare] [--format FORMAT]
//                [--year YYYY | --from DATE --to DATE] [--tag NAME]... [--no-tag NAME]... [FILE]...
extern const CommandEntry kStatsCommand;

enum class StatsFormat { text, csv, json };

// Which report stats writes: the totals per period, or per bike, or the
// comparison of years (--compare).
enum class StatsReport { periods, bikes, compare };

struct StatsOptions {
  StatsReport report = StatsReport::periods;
  PeriodKind by = PeriodKind::month;  // the periods of StatsReport::periods
  StatsFormat format = StatsFormat::text;
  // The files (RideInfo.dat when none is named), the tags asked for and the
  // dates.
  RideSelection selection;
  RiderSettings settings;
  bool by_month = false;  // --compare --year: months beside the year before's
};

// The options of a command line parsed against kStatsCommand, with the
// rider's settings (the dates of --from and --to are read in their order).
std::variant<StatsOptions, UsageError> stats_options(const CommandLine& line,
                                                     const RiderSettings& settings);

// The report of the selected rides on standard output; a failure on
// standard error. Returns the exit status: 0, or 1 after a failure (when no
// file can be read, nothing is written on standard output).
int run_stats(const StatsOptions& options, CommandHost& host);

}  // namespace velotrak
