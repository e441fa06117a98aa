#pragma once

#include <string>
#include <vector>

#include "tools/reports/chart_terminal.h"
#include "tools/reports/year_progress.h"
#include "tools/rider_settings.h"

namespace velotrak {

// What `velotrak progress` draws: the distance of each year added up day
// by day, the last year the current one, with its pace and goal.
struct ProgressChart {
  std::string head;                 // what was counted (printable, UTF-8)
  std::vector<YearProgress> years;  // earliest first; at least one
  YearPace pace;                    // of the last year
  Units units = Units::km;
};

// The chart filling the terminal: `terminal.rows - 1` lines (the prompt
// keeps its row) of `terminal.columns` columns: the head, the legend, the
// lines over the days of the year with the distance axis (its unit at the
// top) and the months below, then what the goal takes or where the pace
// ends. The distance axis reaches the biggest year, the goal and the pace,
// but at most half as high again as the years and the goal. Lines end in
// LF.
void append_progress_chart(std::string& out, const ProgressChart& chart,
                           const ChartTerminal& terminal);

// The goal's line of text: "8000 km: 412 km done, 148 km a week from now
// on"; without a goal, where the pace ends: "2027: 412 km done, 37595 km on
// 31 Dec at this pace".
std::string pace_text(const YearPace& pace, int year, Units units);

// A step of an axis for values up to `top` in at most `ticks` steps: 1, 2,
// 2.5 or 5 times a power of ten.
double axis_step(double top, int ticks);

// Text cut to `columns` characters of UTF-8.
std::string cut_to_columns(std::string_view text, int columns);

}  // namespace velotrak
