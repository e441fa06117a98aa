/*
 * Turns the typed values of --year, --from and --to into a range of days, or into the message of
 * the first problem met. A year becomes its first and last day; otherwise each end is read by
 * itself and the two are compared last.
 */
#include "tools/reports/date_range.h"

#include <algorithm>

namespace velotrak {

namespace {

std::string invalid_value(std::string_view value, std::string_view option) {
  return "velotrak: invalid value '" + std::string(value) + "' for '" + std::string(option) + "'";
}

std::optional<int> read_year(std::string_view text) {
  // Exactly four digits, so "91" and "+199" are both turned down; the check also keeps the
  // indexing below within the text.
  if (text.size() != 4 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int year =
      (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
  if (year == 0) return std::nullopt;
  return year;
}

}  // namespace

std::variant<DateRange, std::string> date_range_of(std::optional<std::string_view> year,
                                                   std::optional<std::string_view> from,
                                                   std::optional<std::string_view> to,
                                                   DateOrder order) {
  DateRange range;
  if (year) {
    if (from || to) {
      return std::string("velotrak: '--year' cannot be combined with '--from' or '--to'");
    }
    const std::optional<int> number = read_year(*year);
    if (!number) return invalid_value(*year, "--year");
    range.from = CalendarDate{*number, 1, 1};
    range.to = CalendarDate{*number, 12, 31};
    return range;
  }
  if (from) {
    range.from = read_ride_date(*from, order);
    // An empty end means an open one, so a date that cannot be read has to return here or it would
    // widen the range.
    if (!range.from) return invalid_value(*from, "--from");
  }
  if (to) {
    range.to = read_ride_date(*to, order);
    if (!range.to) return invalid_value(*to, "--to");
  }
  // Equal ends pass and give a range of one day.
  if (range.from && range.to && *range.to < *range.from) {
    return "velotrak: '--from' " + iso_date_text(*range.from) + " is after '--to' " +
           iso_date_text(*range.to);
  }
  return range;
}

}  // namespace velotrak
