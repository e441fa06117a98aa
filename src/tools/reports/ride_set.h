#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar.h"
#include "data/ride_record.h"
#include "tools/command_host.h"
#include "tools/reports/date_range.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The rides a report counts: those of several data files (each file a
// bike, named by its file name), with every tag of `with_tags`, with none of
// `without_tags`, dated within `range` (when it is bounded; an undated ride
// is then left out).
//
// A tag filter is a name (`commute`, `#commute`: the tag with any value or
// as a flag) or `name:value` (that value, matched without regard to case).
struct RideSelection {
  std::vector<std::string> files;
  std::vector<std::string> with_tags;
  std::vector<std::string> without_tags;
  DateRange range;
};

// Whether `filter` can stand in --tag or --no-tag: `name`, `#name` or
// `name:value`.
bool is_tag_filter(std::string_view filter);

// One ride as a report sees it: the record, where it stands, its date read
// by the rider's date order, its bike (the value of its `bike:` tag, else
// its file's name) and its climbing (its `climb:` tag, in metres).
// The references are valid during the call that hands it on.
struct LoggedRide {
  const RideRecord& ride;
  std::string_view file;  // the data file as named
  std::size_t file_index = 0;
  std::uint64_t line = 0;  // counted from 1
  std::optional<CalendarDate> date;
  std::string_view bike;
  std::optional<double> climb_m;
};

// The name of the bike that a data file stands for: its name without the
// folders ("../bikes/BIKE.91" is BIKE.91).
std::string_view file_bike_name(std::string_view file);

// How reading the selected rides went.
struct SelectionReading {
  std::uint64_t rides = 0;       // the rides selected and handed on
  std::uint64_t damaged = 0;     // damaged lines, each named on standard error
  std::size_t failed_files = 0;  // files that failed (at open or later), named too
  std::size_t opened_files = 0;
  // Files with lines left unread after an end-of-data mark (named too).
  std::size_t end_marks = 0;
  // The first and last dates of the rides selected.
  std::optional<CalendarDate> first_date;
  std::optional<CalendarDate> last_date;
  bool ok() const { return damaged == 0 && failed_files == 0 && end_marks == 0; }
};

// Reads the files of `selection` one after the other and hands each ride
// that it selects to `each`, in file order and line order. Damaged lines
// and files that cannot be read are named on standard error as they are
// met; the reading goes on with the next line or file. Memory stays the
// same for files of any size.
SelectionReading read_selected_rides(CommandHost& host, const RideSelection& selection,
                                     const RiderSettings& settings,
                                     const std::function<void(const LoggedRide&)>& each);

// The first line of a report, what it counted: "141 rides of RideInfo.dat
// and BIKE.91, with #commute, without #indoor, 2025-01-03 to 2026-02-27".
// The dates are the range's (an open end from the rides), else those of
// the first and last ride; an end without a date is left out ("from
// 2030-01-01"); none when neither has one.
std::string selection_head(const RideSelection& selection, const SelectionReading& reading);

}  // namespace velotrak
