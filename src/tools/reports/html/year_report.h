#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/garage/garage_wear.h"
#include "tools/reports/bike_totals.h"
#include "tools/reports/ride_records.h"
#include "tools/reports/ride_totals.h"
#include "tools/reports/year_progress.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The figures of the year report, computed from the log by the same
// functions as stats, records and parts, and handed to the page as they
// are: the page only writes them.

// A part of a bike that is due or over its interval.
struct DuePart {
  std::string bike;
  PartWear wear;
};

struct YearReport {
  int year = 0;
  Units units = Units::km;
  WeekStart week_start = WeekStart::monday;
  std::string head;                 // what was counted, in one line
  RideFigures totals;               // the year's rides
  std::array<double, 12> months{};  // the distance of each month
  std::array<std::uint64_t, 12> month_rides{};
  std::optional<std::array<double, 12>> previous_months;  // the year before's, when it has rides
  // The distance added up day by day: the report's year (through today
  // when it is the current one) and the years before it that have rides,
  // earliest first; the last is the report's year.
  std::vector<YearProgress> years;
  std::vector<double> days;  // the distance of each day of the year, 1 January first
  // The days of the year through today (all of them for a past year, none
  // for a year to come): the days and months after them are still to come.
  int days_passed = 0;
  // Where the current year's pace leads; nothing for another year.
  std::optional<YearPace> pace;
  std::optional<double> goal;  // the distance to ride in the year, in `units`
  RideRecords year_records;
  RideRecords all_records;
  std::vector<BikeFigures> bikes;  // the year's rides of each bike, as stats --by bike
  // The parts due or over today; nothing when there is no garage.
  std::optional<std::vector<DuePart>> parts;
};

}  // namespace velotrak
