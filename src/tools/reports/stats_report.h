#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/reports/ride_set.h"
#include "tools/reports/ride_totals.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The three forms of the ride statistics, appended to `out`.
//
// Text is for a terminal or a pager: every figure with its unit (distance
// "6636.24 km", speed "25.3 km/h" or "mph", time as hours and minutes
// "287:21", climbing "650 m" or "2133 ft"). CSV and JSON keep plain
// numbers in the log's units: sums (distance, time in decimal hours) and
// average speeds with two decimals, the highest maximum speed, a stored
// Single and no sum, as the shortest text that reads back as it, climbing
// in whole metres (feet when the log is kept in miles). JSON names the
// units once, in "units".
//
// Every date is written as YYYY-MM-DD; the date of the longest ride, when
// it cannot be read, as stored.

// How the text report is written: lines that fit in `width` columns where
// they can (a bar of the chart has room for 10 columns however narrow);
// with `utf8` the text is UTF-8 and the bars are drawn with the eighth
// blocks U+2588 to U+258F, without it the text is ASCII and the bars are
// made of '#'. Control characters in a file name or a ride's text never
// pass through. Lines end in LF.
struct TextForm {
  int width = 80;
  bool utf8 = true;
  Units units = Units::km;
};

// The text: `head` (what was counted: selection_head), the totals, an
// aligned table of every period, then a bar chart of the distance per
// period.
void append_stats_text(std::string& out, const RideTotals& totals, std::string_view head,
                       const TextForm& form);

// The chart alone: one line per row, its key, its distance and its bar.
// The greatest distance fills the room left; every positive distance shows
// at least the smallest mark, a distance of 0 or less none.
void append_distance_chart(std::string& out, const std::vector<PeriodFigures>& rows,
                           const TextForm& form);

// The header period,rides,distance,time,average_speed,max_speed,climb, a
// line per period, then the line "total". A missing figure (the average
// speed for a time of 0, the maximum speed of no ride, the climbing of
// rides that tell none) is an empty field. Lines end in CR LF.
void append_stats_csv(std::string& out, const RideTotals& totals, Units units);

// One JSON object: the head (append_json_head), rides, distance, time,
// average_speed, max_speed, climb, undated (without a range) and periods
// (objects with period and the figures). A missing figure is null.
void append_stats_json(std::string& out, const RideTotals& totals, const RideSelection& selection,
                       Units units);

// ---- pieces that the reports of stats share

// The members that open a report's JSON object: files (the names in UTF-8
// as append_name_utf8 gives them), with_tags and without_tags (the filters
// as given), from and to (of a range, those given) and units
// {"distance", "speed", "time", "climb"}, a member a line, the last
// without a comma after it (the figures that follow begin with one).
void append_json_head(std::string& out, const RideSelection& selection, Units units);
// Its first three members, files, with_tags and without_tags, for a report
// whose other members are its own (parts).
void append_json_selection(std::string& out, const RideSelection& selection);

// The figures as JSON members (rides, distance, time, average_speed,
// max_speed, climb), each after a comma and `separator`.
void append_json_figures(std::string& out, const RideFigures& figures, Units units,
                         std::string_view separator);

// The figures as CSV fields after the first: ",rides,distance,...,climb".
void append_csv_figures(std::string& out, const RideFigures& figures, Units units);

// The cells of a table row after its first: rides, distance, time, average
// speed, max speed, climb, with units; "-" for what is missing.
std::vector<std::string> figure_cells(const RideFigures& figures, Units units);
// Their titles: "Rides", "Distance", "Time", "Avg speed", "Max speed", "Climb".
std::vector<std::string> figure_titles();

// A name or text from outside (a file name, the head line) fit for the
// terminal: valid UTF-8 as it is, other bytes as code page 437, no control.
std::string printable_name(std::string_view name, bool utf8);

}  // namespace velotrak
