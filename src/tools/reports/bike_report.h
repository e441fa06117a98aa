#pragma once

#include <string>
#include <string_view>

#include "tools/reports/bike_totals.h"
#include "tools/reports/stats_report.h"

namespace velotrak {

// The statistics per bike (stats --by bike), in the three forms of
// stats_report.h.

// The text: `head`, a table of a row per bike (rides, distance, time,
// speeds, climbing and the odometer of its last ride) and the total, then a
// bar chart of the distance per bike.
void append_bike_text(std::string& out, const BikeTotals& totals, std::string_view head,
                      const TextForm& form);

// The header bike,rides,distance,time,average_speed,max_speed,climb,
// odometer, a line per bike, then the line "total" (no odometer). Bike
// names in UTF-8, quoted where CSV needs it. Lines end in CR LF.
void append_bike_csv(std::string& out, const BikeTotals& totals, Units units);

// One JSON object: the head, the totals' figures and bikes (objects with
// bike, the figures and odometer).
void append_bike_json(std::string& out, const BikeTotals& totals, const RideSelection& selection,
                      Units units);

}  // namespace velotrak
