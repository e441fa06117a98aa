#include "tools/reports/ride_totals.h"

namespace velotrak {

namespace {

void append_padded(std::string& out, int value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// Day numbers of Mondays are 3 more than a multiple of 7 (1970-01-01 was a
// Thursday), so the weeks counted from the Monday before it are
// (day + 3) / 7, rounded down; those from the Sunday before, (day + 4) / 7.
std::int64_t week_offset(WeekStart start) { return start == WeekStart::monday ? 3 : 4; }

// C++ division rounds toward zero, which would merge the weeks on both sides of number 0. Sunday
// 1969-12-28 is day -4, so its week is -1 / 7: the quotient 0 is lowered to -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The place of the period that `date` falls in, in the row of all periods
// of its kind.
std::int64_t period_number(PeriodKind kind, WeekStart start, CalendarDate date) {
  switch (kind) {
    case PeriodKind::week:
      return floor_div(day_number(date) + week_offset(start), 7);
    case PeriodKind::month:
      return std::int64_t{date.year} * 12 + (date.month - 1);
    case PeriodKind::year:
      break;
  }
  return date.year;
}

// A day of the period at place `number` (its first).
CalendarDate period_start(PeriodKind kind, WeekStart start, std::int64_t number) {
  switch (kind) {
    case PeriodKind::week:
      return date_of_day_number(number * 7 - week_offset(start));
    case PeriodKind::month:
      return CalendarDate{static_cast<int>(number / 12), static_cast<int>(number % 12) + 1, 1};
    case PeriodKind::year:
      break;
  }
  return CalendarDate{static_cast<int>(number), 1, 1};
}

}  // namespace

void RideFigures::add(const RideRecord& ride, std::optional<double> climb) {
  if (rides == 0 || ride.max_speed > max_speed) max_speed = ride.max_speed;
  ++rides;
  if (climb) {
    climb_m += *climb;
    ++climbed;
  }
  distance += static_cast<double>(ride.trip_distance);
  time += static_cast<double>(ride.total_time);
}

std::optional<double> RideFigures::average_speed() const {
  if (time == 0.0) return std::nullopt;
  return distance / time;
}

std::string period_key(PeriodKind kind, CalendarDate date, WeekStart start) {
  std::string key;
  switch (kind) {
    case PeriodKind::week: {
      // Weeks from Sunday have no ISO number: the key is their first day.
      if (start == WeekStart::sunday) return iso_date_text(date);
      const IsoWeek week = iso_week(date);
      append_padded(key, week.year, 4);
      key += "-W";
      append_padded(key, week.week, 2);
      break;
    }
    case PeriodKind::month:
      append_padded(key, date.year, 4);
      key += '-';
      append_padded(key, date.month, 2);
      break;
    case PeriodKind::year:
      append_padded(key, date.year, 4);
      break;
  }
  return key;
}

RideTotals::RideTotals(PeriodKind by, DateRange range, WeekStart week_start)
    : by_(by), range_(range), week_start_(week_start) {}

void RideTotals::add(const RideRecord& ride) { add(ride, read_ride_date(ride.date), std::nullopt); }

void RideTotals::add(const RideRecord& ride, std::optional<CalendarDate> date,
                     std::optional<double> climb_m) {
  if (range_.bounded() && (!date || !range_.contains(*date))) return;

  totals_.add(ride, climb_m);
  if (!longest_ || ride.trip_distance > longest_->distance) {
    longest_ = LongestRide{ride.trip_distance, ride.date, date};
  }
  if (!date) {
    ++undated_;
    return;
  }
  if (!first_date_ || *date < *first_date_) first_date_ = date;
  if (!last_date_ || *date > *last_date_) last_date_ = date;

  const std::int64_t number = period_number(by_, week_start_, *date);
  if (last_period_ == nullptr || number != last_number_) {
    // std::map never moves its entries, so the pointer stays valid.
    last_period_ = &periods_[number];
    last_number_ = number;
  }
  last_period_->add(ride, climb_m);
}

std::vector<PeriodFigures> RideTotals::periods() const {
  std::vector<PeriodFigures> list;
  const std::optional<CalendarDate> start = range_.from ? range_.from : first_date_;
  const std::optional<CalendarDate> end = range_.to ? range_.to : last_date_;
  if (!start || !end || *end < *start) return list;
  const std::int64_t first = period_number(by_, week_start_, *start);
  const std::int64_t last = period_number(by_, week_start_, *end);
  list.reserve(static_cast<std::size_t>(last - first + 1));
  auto entry = periods_.lower_bound(first);
  for (std::int64_t number = first; number <= last; ++number) {
    PeriodFigures& period = list.emplace_back();
    const CalendarDate first_day = period_start(by_, week_start_, number);
    period.key = period_key(by_, first_day, week_start_);
    if (entry != periods_.end() && entry->first == number) {
      period.figures = entry->second;
      ++entry;
    }
  }
  return list;
}

}  // namespace velotrak
