#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/garage/garage_wear.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The texts of `velotrak parts` and of check's warnings, from the wear that
// garage_wear computes.

// A whole number with its thousands grouped: "3,120", "-120".
std::string grouped_whole(double value);
// A part's measure in its interval's kind: "3,120 km", "104:05", "45 days".
std::string wear_measure_text(double value, IntervalUnit unit, Units units);

// Where a part stands, for a part that is due or over: "3,120 km since
// 2026-03-01, due at 3,000 km"; "since 2026-02-01, due on 2026-08-01".
std::string part_due_text(const PartWear& wear, Units units);

// What the text and JSON say besides the bikes.
struct PartsHead {
  std::string selection;  // selection_head's line
  std::string garage;     // the garage's path
  CalendarDate today;
  Units units = Units::km;
};

// Per bike a table of its parts (since, distance, time, interval, what is
// left or how far over, what it is), then the parts replaced before.
void append_parts_text(std::string& out, const PartsHead& head, const std::vector<BikeWear>& bikes,
                       bool utf8);

// The same as one JSON document; the numbers as computed, rounded to two
// decimals.
void append_parts_json(std::string& out, const PartsHead& head, const RideSelection& selection,
                       const std::vector<BikeWear>& bikes);

}  // namespace velotrak
