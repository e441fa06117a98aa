#pragma once

#include <variant>

#include "tools/command_line.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The options by which the reports choose their rides, for their option
// tables, and the RideSelection they ask for.

inline constexpr OptionEntry kTagOption{
    "--tag", 0, "NAME", {}, "only the rides with tag NAME or NAME:VALUE (repeatable)"};
inline constexpr OptionEntry kNoTagOption{
    "--no-tag", 0, "NAME", {}, "leave out the rides with tag NAME (repeatable)"};
inline constexpr OptionEntry kYearOption{"--year", 0, "YYYY", {}, "only the rides of that year"};
inline constexpr OptionEntry kFromOption{
    "--from", 0, "DATE", {}, "only the rides on DATE or after (YYYY-MM-DD or 6-12-91)"};
inline constexpr OptionEntry kToOption{"--to", 0, "DATE", {}, "only the rides on DATE or before"};

// The files (the operands, each file once, else RideInfo.dat), every --tag and --no-tag and,
// when the command has them, the dates of --year, --from and --to (read in
// the rider's date order). A tag filter that cannot be one ("two words",
// "#bike:x") or a date that cannot be read is refused.
std::variant<RideSelection, UsageError> selection_options(const CommandLine& line,
                                                          const RiderSettings& settings);

}  // namespace velotrak
