#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/reports/ride_totals.h"

namespace velotrak {

// The three forms of the ride statistics, appended to `out`. Sums (distance,
// time) and average speeds are written with two decimals; in CSV and JSON
// the highest maximum speed, a stored Single and no sum, is written as the
// shortest text that reads back as it.

// Every date is written as YYYY-MM-DD; the date of the longest ride, when
// it cannot be read, as stored. With a range, its dates are named and the
// undated rides are not (none is in the range).

// For a terminal or a pager: the totals, an aligned table of every period,
// then a bar chart of the distance per period whose lines fit in `width`
// columns (however narrow, a bar has room for 10 columns). With `utf8` the
// text is UTF-8 and the bars are drawn with the eighth blocks U+2588 to
// U+258F; without it the text is ASCII and the bars are made of '#'.
// Control characters in the file name or a ride's date never pass through.
// Lines end in LF.
void append_stats_text(std::string& out, const RideTotals& totals, std::string_view file_name,
                       int width, bool utf8);

// The chart alone: one line per period, its key, its distance and its bar.
// The greatest distance fills the room left; every positive distance shows
// at least the smallest mark, a distance of 0 or less none.
void append_distance_chart(std::string& out, const std::vector<PeriodFigures>& periods,
                           int width, bool utf8);

// The header period,rides,distance,time,average_speed,max_speed, a line per
// period, then the line "total". A missing figure (the average speed for a
// time of 0, the maximum speed of no ride) is an empty field. Lines end in
// CR LF.
void append_stats_csv(std::string& out, const RideTotals& totals);

// One JSON object: file, from and to (of a range, those given), rides,
// distance, time, average_speed, max_speed, undated (without a range) and
// periods (objects with period, rides, distance, time,
// average_speed and max_speed). A missing figure is null. The file name
// is written in UTF-8 as append_name_utf8 gives it.
void append_stats_json(std::string& out, const RideTotals& totals, std::string_view file_name);

}  // namespace velotrak
