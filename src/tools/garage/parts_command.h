#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/garage/garage_file.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak parts [--format FORMAT] [--bike NAME] [--tag NAME]... [--no-tag NAME]...
//                [--garage FILE] [FILE]...
// velotrak parts add BIKE PART [WHAT] [--every N UNIT] [--date DATE] [--garage FILE]
extern const CommandEntry kPartsCommand;

enum class PartsFormat { text, json };

// A line for `parts add` to append.
struct PartsAddition {
  std::string bike;
  std::string part;
  std::string what;
  std::optional<ServiceInterval> every;
  std::optional<CalendarDate> date;  // --date; else today
};

struct PartsOptions {
  RiderSettings settings;
  PartsFormat format = PartsFormat::text;
  std::optional<std::string> bike;
  std::optional<std::string> garage;  // --garage
  // The rides; without files named, those that garage_files gives.
  RideSelection selection;
  bool files_named = false;
  std::optional<PartsAddition> add;
};

// The options of a command line parsed against kPartsCommand, dates read
// in the rider's date order.
std::variant<PartsOptions, UsageError> parts_options(const CommandLine& line,
                                                     const RiderSettings& settings);

// The parts of the garage's bikes and their wear on standard output, or
// (with `add`) a line appended to the garage. Returns the exit status: 0; 1
// after a failure (a damaged line of a data file or of the garage, a file
// that cannot be read or written); 2 for a date or text that `add` cannot
// take.
int run_parts(const PartsOptions& options, CommandHost& host);

// The data files that `parts` and `check` read when none are named:
// RideInfo.dat, and each bike of the garage that names a data file beside
// the garage (RideInfo.dat is left out when it is missing and another is
// there).
std::vector<std::string> garage_files(FileHost& files, const std::string& garage,
                                      const std::vector<GarageEntry>& entries);

}  // namespace velotrak
