#pragma once

#include <optional>
#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak report [--year YYYY] [--output FILE] [--tag NAME]... [--no-tag NAME]... [FILE]...
extern const CommandEntry kReportCommand;

struct ReportOptions {
  std::optional<int> year;  // nothing: the current year
  std::string output;       // empty: standard output
  // The files and tags; no files: those of `velotrak parts` (RideInfo.dat
  // and the garage's bikes that name a data file beside it).
  RideSelection selection;
  RiderSettings settings;
};

// The options of a command line parsed against kReportCommand, with the
// rider's settings.
std::variant<ReportOptions, UsageError> report_options(const CommandLine& line,
                                                       const RiderSettings& settings);

// Writes the year report of the selected rides as one HTML page, to the
// output file or standard output; a failure on standard error. Returns the
// exit status: 0, or 1 after a failure (no page is written when no file
// can be read).
int run_report(const ReportOptions& options, CommandHost& host);

}  // namespace velotrak
