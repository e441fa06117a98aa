/*
 * Tallies the selected rides by month, by bike and as records while they arrive, then turns the
 * tallies into one YearReport. Rides go in one at a time through add, and report reads the tallies
 * without changing them. The all-time keeper also supplies the day-by-day distances, from which
 * both the progress lines and the distance of each day are taken.
 */
#include "tools/reports/html/year_figures.h"

#include <algorithm>

#include "tools/reports/daily_log.h"

namespace velotrak {

namespace {

DateRange year_range(int year) { return {CalendarDate{year, 1, 1}, CalendarDate{year, 12, 31}}; }

// Passes on the zero-based month and its figures. A month that has no period is never passed on,
// so callers start from zeroed arrays.
template <typename Each>
void each_month(const RideTotals& totals, Each each) {
  for (const PeriodFigures& period : totals.periods()) {
    // The keys of a year's months are "2026-01" to "2026-12".
    const int month = std::stoi(period.key.substr(5));
    // Keeps the index within the twelve entries: "2026-03" gives month 3 and index 2, while a
    // month of 0 would wrap round to a huge index.
    if (month >= 1 && month <= 12) each(static_cast<std::size_t>(month - 1), period.figures);
  }
}

// The distance of each day of `year`.
std::vector<double> day_distances(const std::vector<RideDay>& days, int year) {
  std::vector<double> distances(static_cast<std::size_t>(days_in_year(year)), 0.0);
  const std::int64_t first = day_number({year, 1, 1});
  for (const RideDay& day : days) {
    // Days of other years are dropped before they can become an index; 1 January lands at 0 and 1
    // February at 31.
    if (day.day >= first && day.day < first + static_cast<std::int64_t>(distances.size())) {
      distances[static_cast<std::size_t>(day.day - first)] = day.distance;
    }
  }
  return distances;
}

}  // namespace

YearFigures::YearFigures(int year, const RiderSettings& settings)
    : year_(year),
      settings_(settings),
      this_year_(PeriodKind::month, year_range(year)),
      year_before_(PeriodKind::month, year_range(year - 1)),
      all_time_(settings.units),
      year_records_(settings.units) {}

void YearFigures::add(const LoggedRide& ride) {
  this_year_.add(ride.ride, ride.date, ride.climb_m);
  year_before_.add(ride.ride, ride.date, ride.climb_m);
  all_time_.add(ride);
  // A ride without a date belongs to no year, so it gets no further than the tallies above.
  if (ride.date && ride.date->year == year_) {
    year_records_.add(ride);
    year_bikes_.add(ride);
  }
}

YearReport YearFigures::report(const RideSelection& selection, const SelectionReading& reading,
                               CalendarDate today) const {
  YearReport report;
  report.year = year_;
  report.units = settings_.units;
  report.week_start = settings_.week_start;
  report.goal = settings_.goal_distance();
  report.totals = this_year_.totals();
  each_month(this_year_, [&](std::size_t m, const RideFigures& figures) {
    report.months[m] = figures.distance;
    report.month_rides[m] = figures.rides;
  });
  // Without rides the optional stays empty, which keeps "no year before" apart from twelve months
  // of zero.
  if (year_before_.totals().rides > 0) {
    report.previous_months.emplace();
    each_month(year_before_, [&](std::size_t m, const RideFigures& figures) {
      (*report.previous_months)[m] = figures.distance;
    });
  }
  const std::vector<RideDay> days = all_time_.days().days();
  for (YearProgress& year : year_progress(days, year_, kYearsBefore + 1, today)) {
    // The report's own year stays even at zero distance, because the steps below read it through
    // back().
    if (year.year == year_ || year.total() > 0) report.years.push_back(std::move(year));
  }
  report.days = day_distances(days, year_);
  report.days_passed = static_cast<int>(report.years.back().through_day.size());
  if (today.year == year_) report.pace = year_pace(report.years.back(), today, report.goal);
  report.year_records = year_records_.records(today, settings_.week_start);
  report.all_records = all_time_.records(today, settings_.week_start);
  report.bikes = year_bikes_.bikes();
  // The head tells the year's rides, whatever else was read, and names the
  // files without their folders: a page that is shared tells nothing of
  // where its log is kept.
  RideSelection counted = selection;
  counted.range = year_range(year_);
  for (std::string& file : counted.files) file = std::string(file_bike_name(file));
  SelectionReading year_reading = reading;
  year_reading.rides = report.totals.rides;
  report.head = selection_head(counted, year_reading);
  return report;
}

}  // namespace velotrak
