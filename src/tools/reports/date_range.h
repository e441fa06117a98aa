#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tools/reports/ride_date.h"

namespace velotrak {

// The days a report covers, both ends included; an end that is not given
// is open. Without either end every ride counts, the undated ones too.
struct DateRange {
  std::optional<CalendarDate> from;
  std::optional<CalendarDate> to;

  bool bounded() const { return from.has_value() || to.has_value(); }
  bool contains(CalendarDate date) const {
    return (!from || *from <= date) && (!to || date <= *to);
  }
};

// The range that `stats --year YYYY`, `--from DATE` and `--to DATE` ask
// for, from the option values as typed (nothing for an option not given).
// A year is four digits; a date is YYYY-MM-DD or any form the rides' dates
// are read in (6-12-91, 6/12/1991), in the rider's date order. A value that is none of these, a
// year together with --from or --to, or a start after the end: the message of the usage error
// ("velotrak: invalid value '13-1-91' for '--from'").
std::variant<DateRange, std::string> date_range_of(std::optional<std::string_view> year,
                                                   std::optional<std::string_view> from,
                                                   std::optional<std::string_view> to,
                                                   DateOrder order = DateOrder::month_first);

}  // namespace velotrak
