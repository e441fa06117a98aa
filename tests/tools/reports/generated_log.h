#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "tools/memory_command_host.h"
#include "tools/reports/daily_log.h"
#include "tools/reports/ride_set.h"

namespace velotrak {

// A ride as the tests generate it: figures in tenths, so that the text in
// the file and the Single read back from it are the same number.
struct MadeRide {
  CalendarDate date;
  int distance_tenths = 0;
  int time_hundredths = 0;
  int average_tenths = 0;
  int max_tenths = 0;
  int climb_m = -1;  // no climb: tag left out
  std::string comment;

  float distance() const { return static_cast<float>(distance_tenths / 10.0); }
  float time() const { return static_cast<float>(time_hundredths / 100.0); }
  float average() const { return static_cast<float>(average_tenths / 10.0); }
  float max_speed() const { return static_cast<float>(max_tenths / 10.0); }
};

inline std::string tenths_text(int value, int scale) {
  std::string text = std::to_string(value / scale);
  const int rest = value % scale;
  if (rest == 0) return text;
  std::string fraction = std::to_string(rest);
  if (scale == 100 && rest < 10) fraction = "0" + fraction;
  return text + "." + fraction;
}

// The data file of `rides`, in the order given, each line a ride with its
// date as MM-DD-YYYY.
inline std::string log_text(const std::vector<MadeRide>& rides) {
  std::string text;
  int odometer = 0;
  for (const MadeRide& ride : rides) {
    odometer += ride.distance_tenths;
    text += "\"" + date_text(ride.date) + "\"," + tenths_text(ride.max_tenths, 10) + "," +
            tenths_text(odometer, 10) + "," + tenths_text(ride.distance_tenths, 10) + "," +
            tenths_text(ride.average_tenths, 10) + "," + tenths_text(ride.time_hundredths, 100) +
            ",\"" + ride.comment;
    if (ride.climb_m >= 0) {
      text += (ride.comment.empty() ? "" : " ") + std::string("climb:") +
              std::to_string(ride.climb_m) + "m";
    }
    text += "\"\r\n";
  }
  return text;
}

// Rides on random days of `first_year` to `last_year`, with some days of
// two or three rides, the years in `empty` without any, and the last days
// of each December and first days of January ridden so that weeks run
// across the year's end. Not in date order: a third of them are shuffled.
inline std::vector<MadeRide> generated_rides(int first_year, int last_year,
                                             const std::vector<int>& empty, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<MadeRide> rides;
  auto make = [&](std::int64_t day) {
    MadeRide ride;
    ride.date = date_of_day_number(day);
    ride.distance_tenths = static_cast<int>(random() % 1500) + 1;
    ride.time_hundredths = static_cast<int>(random() % 600) + 10;
    ride.average_tenths = static_cast<int>(random() % 350) + 50;
    ride.max_tenths = ride.average_tenths + static_cast<int>(random() % 300);
    if (random() % 3 == 0) ride.climb_m = static_cast<int>(random() % 2500);
    rides.push_back(ride);
  };
  for (int year = first_year; year <= last_year; ++year) {
    if (std::find(empty.begin(), empty.end(), year) != empty.end()) continue;
    const std::int64_t first = day_number(CalendarDate{year, 1, 1});
    const std::int64_t last = day_number(CalendarDate{year, 12, 31});
    for (std::int64_t day = first; day <= last; ++day) {
      const bool year_end = day - first < 4 || last - day < 4;
      const unsigned roll = static_cast<unsigned>(random() % 10);
      if (!year_end && roll < 5) continue;
      make(day);
      if (roll == 9) make(day);
      if (roll == 9 && random() % 2 == 0) make(day);
    }
  }
  for (std::size_t i = 0; i + 2 < rides.size(); i += 3) {
    std::swap(rides[i], rides[i + static_cast<std::size_t>(random() % 3)]);
  }
  return rides;
}

// Reads `rides` as the data file "RideInfo.dat" and hands each to `each`.
template <typename Each>
SelectionReading read_made_rides(const std::vector<MadeRide>& rides, Each each,
                                 RiderSettings settings = {}) {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] = log_text(rides);
  RideSelection selection;
  selection.files = {"RideInfo.dat"};
  return read_selected_rides(host, selection, settings, each);
}

// The days of `rides`, summed as the reports sum them.
inline std::vector<RideDay> days_of(const std::vector<MadeRide>& rides) {
  DailyLog log;
  read_made_rides(rides, [&](const LoggedRide& ride) { log.add(ride); });
  return log.days();
}

}  // namespace velotrak
