#pragma once

#include <string>

#include "tools/reports/html/year_report.h"

namespace velotrak {

// The charts of the year report as inline SVG, each inside a <figure> with
// a title for screen readers and, after it, the same figures as a table
// (hidden from the eye, reached by screen readers and text browsers).
// The colours are CSS classes that the page's style sheet gives for light
// and dark.

// The distance of each month as a bar, the year before's as a faint wider
// bar behind it.
void append_month_svg(std::string& out, const YearReport& report);

// The distance added up day by day, a line per year, with the goal's
// straight line when there is a goal.
void append_progress_svg(std::string& out, const YearReport& report);

// The year's days as twelve month calendars, each day shaded in five steps
// of its distance, with the legend of the steps.
void append_calendar_svg(std::string& out, const YearReport& report);

}  // namespace velotrak
