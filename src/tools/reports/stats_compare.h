#pragma once

#include <optional>
#include <string>

#include "tools/command_host.h"
#include "tools/reports/ride_set.h"
#include "tools/reports/stats_command.h"
#include "tools/rider_settings.h"

namespace velotrak {

// `stats --compare`: the same days of each year of the log side by side
// (by_month false), or each month of a year beside the one of the year
// before (by_month: --year).
struct CompareOptions {
  RideSelection selection;  // its range: the window (or the year) asked for
  RiderSettings settings;
  bool by_month = false;
  StatsFormat format = StatsFormat::text;
};

// Why the dates asked for cannot be compared: a window of --from and --to
// must lie within one year ("velotrak: --compare: ..."); nothing when they
// can.
std::optional<std::string> compare_range_error(const DateRange& range);

// Reads every year of the selected rides and writes the comparison on
// standard output in the form asked for: as text the head, then the window
// in words and its years, or the months; as CSV or JSON the same figures
// (append_window_csv and the like). Returns 0, or 1 after a failure.
int run_compare(const CompareOptions& options, CommandHost& host);

}  // namespace velotrak
