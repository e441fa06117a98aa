#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "tools/reports/ride_totals.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The figures of the year report, computed from the log and handed to the
// page: plain data, so that the page writes and computes nothing of its own.

// The distance of each day of a year: days[0] is 1 January.
struct YearDays {
  int year = 0;
  std::vector<double> days;
};

// One record of the year beside the same record of all time: each value
// as shown with its unit, and its date (empty where there is none).
struct RecordRow {
  std::string name;
  std::string year_value;
  std::string year_date;
  std::string all_value;
  std::string all_date;
};

// One bike's rides of the year.
struct BikeRow {
  std::string name;  // a file name or a bike: tag's value
  RideFigures figures;
  std::optional<double> odometer;  // its last ride's
};

// A part that is due or over its interval, as the garage tells it.
struct PartRow {
  std::string bike;
  std::string part;
  std::string what;   // what it is, when the garage says
  std::string since;  // YYYY-MM-DD
  std::string used;   // "3120.00 km"
  std::string interval;
  bool over = false;  // past its interval (else within 10% of it)
};

struct YearReport {
  int year = 0;
  Units units = Units::km;
  WeekStart week_start = WeekStart::monday;
  std::string head;      // what was counted, in one line
  RideFigures totals;    // the year's rides
  std::array<double, 12> months{};           // the distance of each month
  std::array<std::uint64_t, 12> month_rides{};
  std::optional<std::array<double, 12>> previous_months;  // the year before's, when it has rides
  // The report's year and the years before it that have rides, earliest
  // first; the last is the report's year.
  std::vector<YearDays> years;
  // The days of the report's year that have passed (all of them for a past
  // year): the line of its distance ends there.
  int days_passed = 0;
  std::optional<double> goal;  // the distance to ride in the year, in `units`
  std::vector<RecordRow> records;
  std::vector<BikeRow> bikes;
  // The parts due or over today; nothing when there is no garage.
  std::optional<std::vector<PartRow>> parts;
};

}  // namespace velotrak
