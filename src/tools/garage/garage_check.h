#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar.h"
#include "tools/command_host.h"
#include "tools/garage/garage_file.h"
#include "tools/rider_settings.h"

namespace velotrak {

// What `velotrak check` and `velotrak edit --garage` find in the garage:
// lines in the form editors jump to, "Garage.txt:7: error: the bike
// 'tandem' names no data file and no bike: tag" and, for a part that is
// due or over, "Garage.txt:4: warning: BIKE.91 chain: 3,120 km since
// 2026-03-01, due at 3,000 km".
struct GarageFindings {
  std::string garage;  // its path
  std::string text;    // the lines, each with its line end, by line
  std::size_t entries = 0;
  std::size_t errors = 0;
  std::size_t warnings = 0;
  // The lines, then "Garage.txt: 6 entries, 1 error, 1 warning" and a line end.
  std::string report() const;
};

// Checks the garage's `text` (at `garage`, for the lines' names) against
// what is known: a line that cannot be read, a date after today, a bike
// that names no data file and no tag are errors. `wear` adds the warnings
// for the parts due or over (it reads the rides of `files`); without it
// only the lines are checked.
GarageFindings check_garage_text(std::string_view text, std::string_view garage,
                                 const RiderSettings& settings, CommandHost& host,
                                 const std::vector<std::string>& files, bool wear);

// check's part: the garage beside `data_file` (or the `garage` setting's)
// checked with the rides of `data_file` and of the data files it names.
// Nothing when there is no garage. A garage that cannot be read is named
// on standard error and counts as an error.
std::optional<GarageFindings> check_garage(CommandHost& host, const std::string& data_file,
                                           const RiderSettings& settings);

// edit --garage's check of the edited garage: its errors (the lines that
// cannot be read, dates after today, bikes that name no data file and no
// tag; the warnings are for `check`) on standard error, named by `garage`
// and the line, then their count; returns the number of errors.
std::uint64_t check_edited_garage(std::string_view garage, std::string_view text,
                                  CommandHost& host);

// The error of a garage line whose bike is none of `files` and none of
// their rides' bike: tags, in check's words ("the bike 'tandem' names no
// data file and no bike: tag"); nothing when the bike is known.
std::optional<std::string> unknown_bike_error(FileHost& files,
                                              const std::vector<std::string>& data_files,
                                              std::string_view bike, DateOrder order);

// What is wrong with a line that another program appended to the garage
// while it was edited; empty when it is a line of the garage.
std::string garage_line_damage(std::string_view line);

}  // namespace velotrak
