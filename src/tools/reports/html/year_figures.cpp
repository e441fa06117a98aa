#include "tools/reports/html/year_figures.h"

#include <algorithm>

namespace velotrak {

namespace {

DateRange year_range(int year) { return {CalendarDate{year, 1, 1}, CalendarDate{year, 12, 31}}; }

std::vector<YearDays> empty_days(int year) {
  std::vector<YearDays> days;
  for (int y = year - kYearsBefore; y <= year; ++y) {
    const auto length = day_number({y + 1, 1, 1}) - day_number({y, 1, 1});
    days.push_back({y, std::vector<double>(static_cast<std::size_t>(length), 0.0)});
  }
  return days;
}

template <typename Each>
void each_month(const RideTotals& totals, Each each) {
  for (const PeriodFigures& period : totals.periods()) {
    // The keys of a year's months are "2026-01" to "2026-12".
    const int month = std::stoi(period.key.substr(5));
    if (month >= 1 && month <= 12) each(static_cast<std::size_t>(month - 1), period.figures);
  }
}

}  // namespace

YearFigures::YearFigures(int year, const RiderSettings& settings)
    : year_(year),
      settings_(settings),
      this_year_(PeriodKind::month, year_range(year)),
      year_before_(PeriodKind::month, year_range(year - 1)),
      days_(empty_days(year)),
      ridden_(days_.size(), false) {}

void YearFigures::add(const LoggedRide& ride) {
  this_year_.add(ride.ride);
  year_before_.add(ride.ride);
  if (!ride.date || ride.date->year > year_ || ride.date->year < year_ - kYearsBefore) return;
  const auto index = static_cast<std::size_t>(ride.date->year - (year_ - kYearsBefore));
  const auto day = day_number(*ride.date) - day_number({ride.date->year, 1, 1});
  days_[index].days[static_cast<std::size_t>(day)] += static_cast<double>(ride.ride.trip_distance);
  ridden_[index] = true;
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
  if (year_before_.totals().rides > 0) {
    report.previous_months.emplace();
    each_month(year_before_, [&](std::size_t m, const RideFigures& figures) {
      (*report.previous_months)[m] = figures.distance;
    });
  }
  for (std::size_t i = 0; i < days_.size(); ++i) {
    if (ridden_[i] || i + 1 == days_.size()) report.years.push_back(days_[i]);
  }
  const auto length = static_cast<int>(days_.back().days.size());
  if (today.year > year_) report.days_passed = length;
  if (today.year == year_) {
    report.days_passed = static_cast<int>(day_number(today) - day_number({year_, 1, 1})) + 1;
  }
  // The head tells the year's rides, whatever else was read.
  RideSelection counted = selection;
  counted.range = year_range(year_);
  SelectionReading year_reading = reading;
  year_reading.rides = report.totals.rides;
  report.head = selection_head(counted, year_reading);
  return report;
}

}  // namespace velotrak
