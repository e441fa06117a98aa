/*
 * Measures the parts of the garage's bikes against their service intervals. GarageRides takes its
 * bikes from the entries, then sums the rides given to add by bike and day; garage_wear is called
 * once the rides are in. It groups a bike's entries by part, cuts a part's history into spans that
 * end where the next entry begins, sums the days into those spans and rates the last one. Rides
 * stay in the log's units; a distance interval in the other unit is what gets converted.
 */
#include "tools/garage/garage_wear.h"

#include <algorithm>
#include <map>
#include <utility>

#include "data/file_names.h"

namespace velotrak {

namespace {

using DayList = std::vector<std::pair<std::int64_t, GarageRides::DaySum>>;

// A bike's days in order, for sums over spans of them.
DayList sorted_days(const GarageRides::Bike& bike) {
  // The map has no order, and add_rides finds its first day by binary search, so the days are
  // copied and sorted once per bike.
  DayList days(bike.days.begin(), bike.days.end());
  std::sort(days.begin(), days.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return days;
}

// The rides dated from `from` on, before `until` when there is one.
void add_rides(PartSpan& span, const DayList& days) {
  // The span is half open: with a chain put on 2026-03-01 and replaced on 2026-05-10, the rides of
  // 10 May count for the new chain. Two entries of one day give the earlier one an empty span.
  const std::int64_t from = day_number(span.since);
  auto it = std::lower_bound(days.begin(), days.end(), from,
                             [](const auto& day, std::int64_t value) { return day.first < value; });
  const std::optional<std::int64_t> until =
      span.until ? std::optional(day_number(*span.until)) : std::nullopt;
  for (; it != days.end() && (!until || it->first < *until); ++it) {
    span.rides += it->second.rides;
    span.distance += it->second.distance;
    span.hours += it->second.hours;
  }
}

// The interval's limit in its own measure, for a part put on at `since`.
double limit_of(const ServiceInterval& every, CalendarDate since, Units units) {
  // For calendar units the limit is a count of days that depends on the start: one month is 28
  // days from 2026-01-31 but 31 days from 2026-03-01.
  switch (every.unit) {
    case IntervalUnit::km:
      return units == Units::km ? every.amount : every.amount / kKilometresPerMile;
    case IntervalUnit::mi:
      return units == Units::mi ? every.amount : every.amount * kKilometresPerMile;
    case IntervalUnit::hours:
      return every.amount;
    default:
      return static_cast<double>(day_number(add_to_date(since, every)) - day_number(since));
  }
}

bool is_distance(IntervalUnit unit) { return unit == IntervalUnit::km || unit == IntervalUnit::mi; }

void rate(PartWear& wear, Units units) {
  const PartSpan& span = wear.current;
  // Without an interval the state stays no_interval, and used and limit stay 0.
  if (!span.every) return;
  wear.limit = limit_of(*span.every, span.since, units);
  if (is_distance(span.every->unit)) {
    wear.used = span.distance;
  } else if (span.every->unit == IntervalUnit::hours) {
    wear.used = span.hours;
  } else {
    wear.used = static_cast<double>(span.days);
    wear.due_date = add_to_date(span.since, *span.every);
  }
  // With a limit of 3000, 2699 is ok, 2700 is due, and exactly 3000 is still due; over begins past
  // the limit.
  if (wear.used > wear.limit) {
    wear.state = PartState::over;
  } else if (wear.used >= wear.limit * 0.9) {
    wear.state = PartState::due;
  } else {
    wear.state = PartState::ok;
  }
}

void average_earlier(PartWear& wear) {
  // Leaves the averages at 0 and keeps the division below from dividing by zero.
  if (wear.earlier.empty()) return;
  for (const PartSpan& span : wear.earlier) {
    wear.average_distance += span.distance;
    wear.average_hours += span.hours;
    wear.average_days += static_cast<double>(span.days);
  }
  const auto count = static_cast<double>(wear.earlier.size());
  wear.average_distance /= count;
  wear.average_hours /= count;
  wear.average_days /= count;
}

// A part's entries, in date order (those of one day in file order).
PartWear wear_of_part(std::vector<const GarageEntry*> entries, const DayList& days,
                      CalendarDate today, Units units) {
  // The garage may be written out of date order. A stable sort keeps entries of one day in file
  // order, so the later line is the replacement.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const GarageEntry* a, const GarageEntry* b) { return a->date < b->date; });
  PartWear wear;
  wear.part = entries.front()->part;
  std::optional<ServiceInterval> every;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GarageEntry& entry = *entries[i];
    // Carried from entry to entry: a chain noted with 3000 km and later replaced without an
    // interval is still rated against 3000 km.
    if (entry.every) every = entry.every;
    PartSpan span{entry.line, entry.what, entry.date, std::nullopt, every, 0, 0, 0, 0};
    if (i + 1 < entries.size()) span.until = entries[i + 1]->date;
    const CalendarDate end = span.until.value_or(today);
    // After the sort an end can lie before since just for the last span, when its date is after
    // today; it then counts 0 days.
    span.days = std::max<std::int64_t>(0, day_number(end) - day_number(span.since));
    add_rides(span, days);
    // The last entry alone has no until, so current is set once and earlier fills oldest first.
    if (span.until) {
      wear.earlier.push_back(std::move(span));
    } else {
      wear.current = std::move(span);
    }
  }
  rate(wear, units);
  average_earlier(wear);
  return wear;
}

// The garage's entries of one bike, by part; the service comes first.
struct PartOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    // When exactly one of the two is the service, that one goes first; two equal names compare as
    // not less, as the map requires.
    if ((a == kServicePart) != (b == kServicePart)) return a == kServicePart;
    return a < b;
  }
};

BikeWear bike_wear(const GarageRides::Bike& bike, const std::vector<GarageEntry>& entries,
                   CalendarDate today, Units units) {
  BikeWear wear;
  wear.bike = bike.name;
  wear.undated = bike.undated;
  const DayList days = sorted_days(bike);
  // The bike's totals take in its dated rides from before the first part was put on as well, so
  // they can exceed those of its parts.
  for (const auto& [day, sum] : days) {
    wear.rides += sum.rides;
    wear.distance += sum.distance;
  }
  std::map<std::string, std::vector<const GarageEntry*>, PartOrder> parts;
  for (const GarageEntry& entry : entries) {
    if (equal_ignoring_case(entry.bike, bike.name)) parts[entry.part].push_back(&entry);
  }
  for (const auto& [part, list] : parts)
    wear.parts.push_back(wear_of_part(list, days, today, units));
  return wear;
}

}  // namespace

GarageRides::GarageRides(const std::vector<GarageEntry>& entries) {
  for (const GarageEntry& entry : entries) {
    // find doubles as the check for duplicates, so the first spelling of a bike's name is the one
    // kept.
    if (find(entry.bike) == nullptr) bikes_.push_back(Bike{entry.bike, {}, 0});
  }
}

GarageRides::Bike* GarageRides::find(std::string_view bike) {
  // Consecutive rides are often of one bike, so the last match is tried with a plain comparison. A
  // name in other case falls through to the loop, which still finds it. An index stays valid while
  // bikes_ grows, where a pointer would not.
  if (last_ < bikes_.size() && bikes_[last_].name == bike) return &bikes_[last_];
  for (std::size_t i = 0; i < bikes_.size(); ++i) {
    if (equal_ignoring_case(bikes_[i].name, bike)) {
      last_ = i;
      return &bikes_[i];
    }
  }
  return nullptr;
}

void GarageRides::add(const LoggedRide& ride) {
  add(ride.bike, ride.date, static_cast<double>(ride.ride.trip_distance),
      static_cast<double>(ride.ride.total_time));
}

void GarageRides::add(std::string_view bike, std::optional<CalendarDate> date, double distance,
                      double hours) {
  Bike* found = find(bike);
  if (found == nullptr) return;
  // A ride without a date fits no span, so it is counted apart and its distance and hours are left
  // out.
  if (!date) {
    ++found->undated;
    return;
  }
  DaySum& sum = found->days[day_number(*date)];
  ++sum.rides;
  sum.distance += distance;
  sum.hours += hours;
}

std::string_view part_state_text(PartState state) {
  switch (state) {
    case PartState::ok:
      return "ok";
    case PartState::due:
      return "due";
    case PartState::over:
      return "over";
    case PartState::no_interval:
      break;
  }
  return "";
}

std::vector<BikeWear> garage_wear(const std::vector<GarageEntry>& entries, const GarageRides& rides,
                                  CalendarDate today, Units units) {
  std::vector<BikeWear> bikes;
  for (const GarageRides::Bike& bike : rides.bikes()) {
    bikes.push_back(bike_wear(bike, entries, today, units));
  }
  return bikes;
}

CalendarDate add_to_date(CalendarDate date, const ServiceInterval& interval) {
  const auto amount = static_cast<std::int64_t>(interval.amount);
  switch (interval.unit) {
    case IntervalUnit::days:
    case IntervalUnit::weeks: {
      const std::int64_t days = interval.unit == IntervalUnit::days ? amount : amount * 7;
      const std::int64_t result = day_number(date) + days;
      // Results past the last four-digit year stop at 9999-12-31; the day numbers are compared
      // before any conversion back to a date.
      return result > day_number(CalendarDate{9999, 12, 31}) ? CalendarDate{9999, 12, 31}
                                                             : date_of_day_number(result);
    }
    case IntervalUnit::months:
    case IntervalUnit::years: {
      const std::int64_t months = interval.unit == IntervalUnit::months ? amount : amount * 12;
      // Months counted from year 0 with January as 0: November 2026 plus 3 months is 24322 + 3 =
      // 24325, which divides into year 2027 and remainder 1, February.
      const std::int64_t index = std::int64_t{date.year} * 12 + (date.month - 1) + months;
      if (index / 12 > 9999) return CalendarDate{9999, 12, 31};
      const int year = static_cast<int>(index / 12);
      const int month = static_cast<int>(index % 12) + 1;
      // A day the target month lacks becomes its last day, so 2024-02-29 plus one year is
      // 2025-02-28.
      return CalendarDate{year, month, std::min(date.day, days_in_month(year, month))};
    }
    default:
      return date;
  }
}

}  // namespace velotrak
