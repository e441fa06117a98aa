#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/calendar.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The garage: a plain text file, a line per thing that happened to a bike,
// written by hand or by `velotrak parts add`:
//
//   # the road bike
//   2026-03-01  BIKE.91  chain      KMC X11  every 3000 km
//   2026-03-01  BIKE.91  service    every 6 months
//   2026-05-10  gravel   tyre-rear  "Schwalbe G-One 40"  every 4000 km
//
// Words are separated by blanks (spaces or tabs; any number, so columns
// may be lined up). A line holds the date (YYYY-MM-DD, or a ride's date as
// the date-order setting reads it), the bike (a data file's name or a
// `bike:` tag's value, matched without regard to case), the part (a word:
// a letter, then letters, digits, '-' and '_'; matched without regard to
// case), then optionally what it is (the rest of the line, in double quotes
// when it holds what would read as an interval) and optionally the service
// interval as its last three words: `every N UNIT`, N a number and UNIT one
// of km, mi, h (riding time), days, weeks, months, years. A line whose
// first word starts with '#' is a comment; blank lines are passed over. A
// CR before the line end is taken away, so a file saved with CR LF reads
// the same.

enum class IntervalUnit { km, mi, hours, days, weeks, months, years };

struct ServiceInterval {
  double amount = 0;  // > 0; a whole number for days, weeks, months, years
  IntervalUnit unit = IntervalUnit::km;
  friend bool operator==(const ServiceInterval&, const ServiceInterval&) = default;
};

// The unit as the garage writes it: "km", "mi", "h", "days", ...
std::string_view interval_unit_text(IntervalUnit unit);
// "every 3000 km", "every 6 months", "every 1 month".
std::string interval_text(const ServiceInterval& interval);
// Reads `every`'s number and unit ("3000", "km"); why not when it cannot.
std::variant<ServiceInterval, std::string> read_interval(std::string_view amount,
                                                         std::string_view unit);

// One line of the garage: on `date`, `part` of `bike` was put on (or, for
// the part "service", the whole bike was serviced).
struct GarageEntry {
  std::uint64_t line = 0;  // counted from 1
  CalendarDate date;
  std::string bike;  // as written
  std::string part;  // in lower case
  std::string what;  // empty when the line does not say
  std::optional<ServiceInterval> every;
  friend bool operator==(const GarageEntry&, const GarageEntry&) = default;
};

// The part that stands for a service of the whole bike.
inline constexpr std::string_view kServicePart = "service";

// A line of the garage that cannot be read, and why ("the part 'x y' ...").
struct GarageError {
  std::uint64_t line = 0;
  std::string message;
};

// What one line reads as: nothing (blank or a comment), an entry (its
// `line` left 0), or why it cannot be read.
using GarageLine = std::variant<std::monostate, GarageEntry, std::string>;
GarageLine read_garage_line(std::string_view text, DateOrder order);

// The garage's lines read: the entries in file order and the lines that
// could not be read.
struct GarageReading {
  std::vector<GarageEntry> entries;
  std::vector<GarageError> errors;
};
GarageReading read_garage(std::string_view text, DateOrder order);

// Whether `part` can be a part's name.
bool is_part_name(std::string_view part);

// The line that `velotrak parts add` appends for `entry`, with its line
// end: "2027-01-04 BIKE.91 chain KMC X11 every 3000 km\n". The date is
// written YYYY-MM-DD; `what` goes in double quotes when it would not read
// back as itself. Nothing when the entry cannot be written as a line that
// reads back the same (a bike with a blank, a `what` with a double quote
// or a line end).
std::optional<std::string> garage_line_text(const GarageEntry& entry);

// Where the garage is: the `garage` setting when it is set, else
// Garage.txt in the folder of `first_file` (the first data file).
std::string garage_path(const RiderSettings& settings, std::string_view first_file);

// The folder part of a path with its last '/' ("../bikes/" of
// "../bikes/Garage.txt"); empty for a bare name.
std::string_view folder_of(std::string_view path);

}  // namespace velotrak
