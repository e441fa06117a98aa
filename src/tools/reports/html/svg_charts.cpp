/*
 * Draws the report's three charts as inline SVG: bars per month, distance added up through the
 * year, and a calendar of shaded days. Each public function first finds one scale for the whole
 * chart, then draws with it, then adds a table for screen readers that the page's style sheet
 * hides from sight. SVG's y grows downwards, so a height is subtracted from the plot's bottom.
 * Vectors of days start at 0 for 1 January while day_of_year starts at 1, which is why a 1 is
 * taken off between them. Colours come from the class names, which have to match that style sheet.
 */
#include "tools/reports/html/svg_charts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "tools/reports/calendar_chart.h"
#include "tools/reports/daily_log.h"
#include "tools/reports/figure_text.h"
#include "tools/reports/html/html_text.h"
#include "tools/reports/progress_chart.h"

namespace velotrak {

namespace {

// Indexed from 0, so code that counts months from 1 subtracts 1. The charts cut their labels from
// the first three letters.
constexpr std::string_view kMonthNames[12] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};

// The drawing area of the month and progress charts, in the SVG's units.
struct Plot {
  // The plot ends at x 372 of the chart's 380 and at y 198 of its 222. The 40 on the left hold the
  // axis labels, the 22 above hold the unit, and the 24 below hold the month names, whose baseline
  // is 16 under the plot. Changing one of these means checking the chart's size below as well.
  double left = 40, top = 22, width = 332, height = 176;
  double bottom() const { return top + height; }
};
constexpr double kChartWidth = 380;
constexpr double kChartHeight = 222;

// A coordinate or a value in the SVG: at most one decimal, no ".0".
std::string num(double value) {
  // to_chars ignores the locale, so the decimal sign is a point, as SVG requires. 12.04 becomes
  // "12" and 12.06 becomes "12.1". A value too long for the buffer gives "0".
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, std::round(value * 10) / 10,
                                          std::chars_format::fixed, 1);
  std::string out = error == std::errc() ? std::string(text, end) : "0";
  if (out.ends_with(".0")) out.resize(out.size() - 2);
  // A small negative such as -0.04 rounds to a negative zero, which prints as "-0.0" and has just
  // lost its ".0".
  if (out == "-0") out = "0";
  return out;
}

// A distance of the axis or the legend: as few decimals as it needs.
std::string axis_number(double value) {
  // Tries 0, 1 and then 2 decimals and takes the first that shows the value exactly. 12.5 fails
  // with none and passes with one. The tolerance forgives the error of a multiplied step, so 3
  // times 0.1 still prints as "0.3". A value that needs more, such as 0.125, falls through to num
  // and is rounded to one decimal.
  for (int decimals = 0; decimals < 3; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(std::round(value * scale) - value * scale) < 1e-6) {
      char text[64];
      const auto [end, error] =
          std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
      if (error == std::errc()) return std::string(text, end);
    }
  }
  return num(value);
}

// Leaves the svg element open for the caller to close. The id links the drawing to its title for
// screen readers, so it has to be unique in the whole page. There is a viewBox but no width or
// height, which lets the style sheet scale the drawing to its column.
void append_open_svg(std::string& out, std::string_view id, double width, double height,
                     const std::string& title) {
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(width) + " " +
         num(height) + "\" role=\"img\" aria-labelledby=\"" + std::string(id) + "\"><title id=\"" +
         std::string(id) + "\">";
  append_html_text(out, title);
  out += "</title>";
}

// `y` is the baseline of the text, not its middle, so callers add a few units to centre a label on
// a line. The anchor and the class are joined as they are, and only the text is escaped.
void append_text(std::string& out, double x, double y, std::string_view anchor,
                 std::string_view css_class, std::string_view text) {
  out += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + std::string(anchor) +
         "\" class=\"" + std::string(css_class) + "\">";
  append_html_text(out, text);
  out += "</text>";
}

// `y` is the upper edge, so a bar standing on the axis passes the plot's bottom minus its height.
void append_rect(std::string& out, double x, double y, double width, double height,
                 std::string_view css_class) {
  out += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\" class=\"" + std::string(css_class) + "\"/>";
}

// The class of a month's name under a chart: on a narrow screen, where
// the names are drawn larger, only January, March, May... keep theirs.
std::string_view month_name_class(std::size_t month) {
  // `month` counts from 0, so the even ones are January, March and so on. The style sheet hides
  // the class "between" on narrow screens.
  return month % 2 == 0 ? "axis month-name" : "axis month-name between";
}

// The vertical axis up to `top_value`: a grid line and a label per step,
// the unit above.
void append_axis(std::string& out, const Plot& plot, double top_value, double step, Units units) {
  // Each value is multiplied out rather than added up, so errors don't build up, and the small
  // margin keeps the top line if i * step lands just above `top_value`. With a top of 100 and a
  // step of 25 there are five lines, at y 198, 154, 110, 66 and 22. `top_value` has to be above 0,
  // which axis_scale sees to by returning at least one step.
  for (int i = 0; i * step <= top_value * (1 + 1e-9); ++i) {
    const double y = plot.bottom() - i * step / top_value * plot.height;
    out += "<line x1=\"" + num(plot.left) + "\" x2=\"" + num(plot.left + plot.width) + "\" y1=\"" +
           num(y) + "\" y2=\"" + num(y) + "\" class=\"rule\"/>";
    append_text(out, plot.left - 6, y + 4, "end", "axis", axis_number(i * step));
  }
  append_text(out, plot.left - 6, plot.top - 10, "end", "axis unit", distance_unit(units));
}

// The top of the axis and its step for values up to `most`, the steps as
// progress's chart takes them (an empty chart has an axis up to 1).
std::pair<double, double> axis_scale(double most) {
  // The top is `most` rounded up to a whole number of steps. With a step of 50, a most of 130
  // gives 150. The small subtraction keeps 150 at 150 when the division lands a hair above 3,
  // which would otherwise add an empty step. A most of 0 gives a step and a top of 1, so dividing
  // by the top still works.
  const double step = most > 0 && std::isfinite(most) ? axis_step(most, 4) : 1.0;
  return {std::max(step, std::ceil(most / step - 1e-9) * step), step};
}

std::string distance_or_dash(std::optional<double> value, Units units) {
  return value ? distance_text(*value, units) : "-";
}

// The tag name is joined without escaping and is meant for fixed names such as "th" and "td".
void append_cell(std::string& out, std::string_view tag, std::string_view text) {
  out += "<" + std::string(tag) + ">";
  append_html_text(out, text);
  out += "</" + std::string(tag) + ">";
}

// Whether a month of the report's year is still to come (it has no figure
// yet, not a figure of 0).
bool month_to_come(const YearReport& report, std::size_t month) {
  // `month` counts from 0. A month has begun once days_passed reaches the number of its first day.
  // In a common year 1 March is day 60, so March is still to come at 59 days passed and has begun
  // at 60.
  return day_of_year({report.year, static_cast<int>(month) + 1, 1}) > report.days_passed;
}

// Holds the figures of the bars as text, with the same month_to_come test, so a month ahead reads
// as a dash and not as 0. The year before has no months ahead, and its column is filled
// throughout.
void append_month_table(std::string& out, const YearReport& report) {
  out += "<table class=\"sr\"><caption>Distance per month</caption><tr>";
  append_cell(out, "th", "Month");
  append_cell(out, "th", "Rides " + std::to_string(report.year));
  append_cell(out, "th", std::to_string(report.year));
  if (report.previous_months) append_cell(out, "th", std::to_string(report.year - 1));
  out += "</tr>";
  for (std::size_t m = 0; m < 12; ++m) {
    out += "<tr>";
    append_cell(out, "th", kMonthNames[m]);
    const bool to_come = month_to_come(report, m);
    append_cell(out, "td", to_come ? "-" : std::to_string(report.month_rides[m]));
    append_cell(out, "td", to_come ? "-" : distance_text(report.months[m], report.units));
    if (report.previous_months) {
      append_cell(out, "td", distance_text((*report.previous_months)[m], report.units));
    }
    out += "</tr>";
  }
  out += "</table>";
}

// A month's bars, the year before's behind, with their figures as the
// title that a pointer shows.
void append_month_bars(std::string& out, const YearReport& report, std::size_t m, const Plot& plot,
                       double top_value) {
  // Each month gets a twelfth of the width, about 27.7 units, with its bars centred on the middle.
  // The offsets 0.4 and 0.24 are half of the bar widths 0.8 and 0.48.
  const double slot = plot.width / 12;
  const double middle = plot.left + slot * (static_cast<double>(m) + 0.5);
  const bool to_come = month_to_come(report, m);
  std::string label = std::string(kMonthNames[m]) + " " + std::to_string(report.year) + ": " +
                      (to_come ? "to come" : distance_text(report.months[m], report.units));
  out += "<g>";
  // SVG paints later shapes over earlier ones, so the wide bar of the year before has to come
  // first, or it would cover the narrow one.
  if (report.previous_months) {
    const double previous = (*report.previous_months)[m];
    label += ", " + std::to_string(report.year - 1) + ": " + distance_text(previous, report.units);
    const double height = previous / top_value * plot.height;
    append_rect(out, middle - slot * 0.4, plot.bottom() - height, slot * 0.8, height, "prev");
  }
  // A month to come gets no bar at all. With a top of 150, a month of 75 fills half of the 176
  // units: a height of 88, starting at y 110.
  if (!to_come) {
    const double height = report.months[m] / top_value * plot.height;
    append_rect(out, middle - slot * 0.24, plot.bottom() - height, slot * 0.48, height, "bar");
  }
  // The title belongs to the group, so pointing at either bar shows the figures of both years.
  out += "<title>";
  append_html_text(out, label);
  out += "</title></g>";
  append_text(out, middle, plot.bottom() + 16, "middle", month_name_class(m),
              kMonthNames[m].substr(0, 3));
}

}  // namespace

// The largest month of both years sets the scale, so that the bars can be compared and neither
// year's rise above the plot.
void append_month_svg(std::string& out, const YearReport& report) {
  double most = *std::max_element(report.months.begin(), report.months.end());
  if (report.previous_months) {
    most = std::max(
        most, *std::max_element(report.previous_months->begin(), report.previous_months->end()));
  }
  const auto [top_value, step] = axis_scale(most);
  std::string title = "Distance per month of " + std::to_string(report.year);
  if (report.previous_months) title += ", " + std::to_string(report.year - 1) + " behind";
  out += "<figure>";
  append_open_svg(out, "months-title", kChartWidth, kChartHeight, title);
  const Plot plot;
  append_axis(out, plot, top_value, step, report.units);
  for (std::size_t m = 0; m < 12; ++m) append_month_bars(out, report, m, plot, top_value);
  out += "</svg>";
  append_month_table(out, report);
  out += "</figure>";
}

namespace {

// The day of the year (from 0) on which a month ends.
int month_end_day(int year, int month) {
  // `month` counts from 1. January gives 30, and February gives 58 in a common year and 59 in a
  // leap year, so the result can index a vector of days directly.
  return day_of_year({year, month, days_in_month(year, month)}) - 1;
}

// Starts at the plot's bottom left corner and puts each day's sum at the end of that day, hence i
// + 1. The width is split into 366 days for every year, so the same day count lies at the same x
// on all lines, and a common year stops one day short of the right edge. With no sums the path is
// a lone move and draws nothing.
void append_line(std::string& out, const std::vector<double>& sums, const Plot& plot,
                 double top_value, std::string_view css_class) {
  out += "<path class=\"" + std::string(css_class) + "\" d=\"M" + num(plot.left) + " " +
         num(plot.bottom());
  const double per_day = plot.width / 366;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    out += " L" + num(plot.left + per_day * static_cast<double>(i + 1)) + " " +
           num(plot.bottom() - sums[i] / top_value * plot.height);
  }
  out += "\"/>";
}

// A tick stands where the month's first day begins, which is the day after the previous month's
// end. For March in a common year that is 58 + 1 = 59, at x 93.5. The name sits half an average
// month further right.
void append_month_ticks(std::string& out, const Plot& plot, int year) {
  for (int m = 1; m <= 12; ++m) {
    const int start = m == 1 ? 0 : month_end_day(year, m - 1) + 1;
    const double x = plot.left + plot.width / 366 * start;
    out += "<line x1=\"" + num(x) + "\" x2=\"" + num(x) + "\" y1=\"" + num(plot.bottom()) +
           "\" y2=\"" + num(plot.bottom() + 4) + "\" class=\"tick\"/>";
    append_text(out, x + plot.width / 24, plot.bottom() + 16, "middle",
                month_name_class(static_cast<std::size_t>(m - 1)), kMonthNames[m - 1].substr(0, 3));
  }
}

// The line's class: the report's year stands out, the years before have a
// colour each, the most recent first.
std::string line_class(const YearReport& report, std::size_t index) {
  // Needs the years ordered from oldest to newest, with the report's year last. Of three years,
  // index 2 becomes "year", index 1 "past past1" and index 0 "past past2". The style sheet has
  // colours for past1 to past5.
  const std::size_t back = report.years.size() - 1 - index;
  return back == 0 ? "year" : "past past" + std::to_string(back);
}

// Walks the years backwards so that the report's year comes first. The test lowers `i` before the
// body runs, which lets an unsigned index stop correctly after 0, and also copes with an empty
// list.
void append_progress_legend(std::string& out, const YearReport& report) {
  out += "<ul class=\"legend\">";
  for (std::size_t i = report.years.size(); i-- > 0;) {
    out += "<li><span class=\"key " + line_class(report, i) + "\"></span>";
    append_html_text(out, std::to_string(report.years[i].year) + ": " +
                              distance_text(report.years[i].total(), report.units));
    out += "</li>";
  }
  if (report.goal) {
    out += "<li><span class=\"key goal\"></span>";
    append_html_text(out, "goal: " + distance_text(*report.goal, report.units));
    out += "</li>";
  }
  // The same test as for the line in append_progress_svg, so the key and the line appear together.
  // The sentence below needs only a pace, and is still written when no days are left.
  if (report.pace && report.pace->days_left > 0) {
    out += "<li><span class=\"key pace\"></span>at this pace</li>";
  }
  out += "</ul>";
  if (report.pace) {
    // As progress says it: with a goal, what it takes; else where the pace ends.
    out += "<p class=\"note\">";
    append_html_text(out, pace_text(*report.pace, report.year, report.units));
    out += "</p>";
  }
}

// One row for each month's end, with the years in the legend's order, newest first, and the goal
// last.
void append_progress_table(std::string& out, const YearReport& report) {
  out += "<table class=\"sr\"><caption>Distance added up by the end of each month</caption><tr>";
  append_cell(out, "th", "By the end of");
  for (std::size_t i = report.years.size(); i-- > 0;) {
    append_cell(out, "th", std::to_string(report.years[i].year));
  }
  if (report.goal) append_cell(out, "th", "Goal");
  out += "</tr>";
  for (int m = 1; m <= 12; ++m) {
    out += "<tr>";
    append_cell(out, "th", kMonthNames[m - 1]);
    for (std::size_t i = report.years.size(); i-- > 0;) {
      const std::vector<double>& sums = report.years[i].through_day;
      // The month's end is taken from each column's own year, since a leap year moves every end
      // after January by one day. An end beyond the sums gives a dash, which also keeps the index
      // within the vector.
      const auto end = static_cast<std::size_t>(month_end_day(report.years[i].year, m));
      // The current year's months to come have no figure yet.
      append_cell(
          out, "td",
          distance_or_dash(end < sums.size() ? std::optional<double>(sums[end]) : std::nullopt,
                           report.units));
    }
    if (report.goal) {
      // The goal grows evenly by the day, like its straight line in the chart. At the end of June
      // in a common year the share is 181 / 365, so a goal of 3650 stands at 1810.
      const double share = (month_end_day(report.year, m) + 1.0) / days_in_year(report.year);
      append_cell(out, "td", distance_text(*report.goal * share, report.units));
    }
    out += "</tr>";
  }
  out += "</table>";
}

}  // namespace

void append_progress_svg(std::string& out, const YearReport& report) {
  // The goal and the distance at the end of the pace count towards the scale along with the years'
  // totals. Without them, those two lines could run out of the top of the plot.
  double most = report.goal.value_or(0);
  for (const YearProgress& year : report.years) most = std::max(most, year.total());
  if (report.pace) most = std::max(most, report.pace->at_year_end);
  const auto [top_value, step] = axis_scale(most);
  std::string title = "Distance added up through " + std::to_string(report.year);
  if (report.years.size() > 1) title += " against the years before";
  if (report.goal) title += ", with the goal of " + distance_text(*report.goal, report.units);
  out += "<figure>";
  append_open_svg(out, "progress-title", kChartWidth, kChartHeight, title);
  const Plot plot;
  append_axis(out, plot, top_value, step, report.units);
  append_month_ticks(out, plot, report.year);
  if (report.goal) {
    // The line ends at the year's own last day, so in a common year it stops at x 371.1 and not at
    // the plot's edge at 372. It starts in the lower left corner, as the years' lines do.
    const double x = plot.left + plot.width / 366 * days_in_year(report.year);
    out += "<line x1=\"" + num(plot.left) + "\" y1=\"" + num(plot.bottom()) + "\" x2=\"" + num(x) +
           "\" y2=\"" + num(plot.bottom() - *report.goal / top_value * plot.height) +
           "\" class=\"goal\"/>";
  }
  if (report.pace && report.pace->days_left > 0) {
    // Where the same distance a day as so far ends on 31 December.
    const double per_day = plot.width / 366;
    // Runs from the distance done so far to the one expected at the year's end. days_gone is used
    // without adding 1, because append_line also places the sum after n days at n day widths.
    out += "<line x1=\"" + num(plot.left + per_day * report.pace->days_gone) + "\" y1=\"" +
           num(plot.bottom() - report.pace->done / top_value * plot.height) + "\" x2=\"" +
           num(plot.left + per_day * days_in_year(report.year)) + "\" y2=\"" +
           num(plot.bottom() - report.pace->at_year_end / top_value * plot.height) +
           "\" class=\"pace\"/>";
  }
  // Drawn from the oldest to the newest, so that the report's year lies on top where lines cross.
  // The goal and pace lines were added before and lie beneath them all.
  for (std::size_t i = 0; i < report.years.size(); ++i) {
    append_line(out, report.years[i].through_day, plot, top_value, line_class(report, i));
  }
  out += "</svg>";
  append_progress_legend(out, report);
  append_progress_table(out, report);
  out += "</figure>";
}

namespace {

// The side of a day's square with its gap, in SVG units. A month is 7 of them wide and 7 high: one
// row for the weekday letters and up to six for weeks, which 31 days need when they start in the
// last column.
constexpr double kCell = 12;
// The shades of a ridden day, as the calendar's: 1 to 4.
constexpr int kShades = 4;

void append_month_calendar(std::string& out, const YearReport& report, int month,
                           double step_size) {
  // Both ends are included and count from 0 within the year, so March of a common year runs from
  // 59 to 89. All twelve months are drawn, including those to come, so report.days has to hold an
  // entry for every day of the year.
  const int first = day_of_year({report.year, month, 1}) - 1;
  const int last = month_end_day(report.year, month);
  double distance = 0;
  int ridden = 0;
  for (int d = first; d <= last; ++d) {
    distance += report.days[static_cast<std::size_t>(d)];
    if (report.days[static_cast<std::size_t>(d)] > 0) ++ridden;
  }
  const std::string name(kMonthNames[month - 1]);
  out += "<div class=\"month\"><h3>" + name + "</h3>";
  append_open_svg(out, "cal-" + std::to_string(month), 7 * kCell, 7 * kCell,
                  name + " " + std::to_string(report.year) + ": " + std::to_string(ridden) +
                      (ridden == 1 ? " day" : " days") + " with a ride, " +
                      distance_text(distance, report.units));
  // The letters follow the same week start that weekday_index gets below, or the squares would
  // stand under the wrong letters.
  const std::string_view letters = report.week_start == WeekStart::monday ? "MTWTFSS" : "SMTWTFS";
  for (std::size_t i = 0; i < 7; ++i) {
    append_text(out, (static_cast<double>(i) + 0.5) * kCell, 8, "middle", "day-name",
                letters.substr(i, 1));
  }
  // Row 0 belongs to the letters.
  int row = 1;
  for (int d = first; d <= last; ++d) {
    const std::int64_t number = day_number({report.year, 1, 1}) + d;
    const CalendarDate date = date_of_day_number(number);
    const int column = weekday_index(number, report.week_start);
    // A new row begins with each first day of a week, except on the month's own first day, which
    // is already in row 1. Without that exception, a month starting in column 0 would leave the
    // row under the letters empty.
    if (d > first && column == 0) ++row;
    const double value = report.days[static_cast<std::size_t>(d)];
    // A day still to come is an outline, not a day without a ride.
    const std::string shade =
        d < report.days_passed ? "s" + std::to_string(day_shade(value, step_size)) : "later";
    // The half unit of offset and the side of 11 leave a gap of 1 between squares: column 2
    // reaches from 24.5 to 35.5, and column 3 starts at 36.5.
    out += "<rect x=\"" + num(column * kCell + 0.5) + "\" y=\"" + num(row * kCell + 0.5) +
           "\" width=\"" + num(kCell - 1) + "\" height=\"" + num(kCell - 1) + "\" class=\"" +
           shade + "\"><title>";
    append_html_text(
        out, iso_date_text(date) + (value > 0 ? ": " + distance_text(value, report.units) : ""));
    out += "</title></rect>";
  }
  out += "</svg>";
  // For a month to come the no-break space keeps the paragraph one line high, so the months in a
  // row of the grid stay the same height.
  out += "<p class=\"month-total\">";
  // A month to come has no total yet.
  append_html_text(out,
                   first < report.days_passed ? distance_text(distance, report.units) : "\u00A0");
  out += "</p></div>";
}

// "no ride, under 25 km, 25-50, 50-75, 75 km and more", as the calendar's.
void append_calendar_legend(std::string& out, double step_size, Units units) {
  const std::string unit(distance_unit(units));
  out += "<ul class=\"legend\"><li><span class=\"key s0\"></span>no ride</li>";
  // The keys use the classes s1 to s4, like the squares, and the last one is open at the top.
  // Numbers get just the decimals they need: a step of 12.5 gives "under 12.5", then 12.5 to 25,
  // 25 to 37.5, and 37.5 "and more".
  for (int shade = 1; shade <= kShades; ++shade) {
    out += "<li><span class=\"key s" + std::to_string(shade) + "\"></span>";
    const std::string lower = axis_number((shade - 1) * step_size);
    const std::string upper = axis_number(shade * step_size);
    append_html_text(out, shade == 1         ? "under " + upper + " " + unit
                          : shade == kShades ? lower + " " + unit + " and more"
                                             : lower + "\u2013" + upper);
    out += "</li>";
  }
  out += "</ul>";
}

// Lists the ridden days alone, to spare a listener a row for each rest day. A year without rides
// leaves just the heading row.
void append_day_table(std::string& out, const YearReport& report) {
  out += "<table class=\"sr\"><caption>The days with a ride</caption><tr>";
  append_cell(out, "th", "Day");
  append_cell(out, "th", "Distance");
  out += "</tr>";
  const std::int64_t start = day_number({report.year, 1, 1});
  for (std::size_t d = 0; d < report.days.size(); ++d) {
    if (!(report.days[d] > 0)) continue;
    out += "<tr>";
    append_cell(out, "td", iso_date_text(date_of_day_number(start + static_cast<std::int64_t>(d))));
    append_cell(out, "td", distance_text(report.days[d], report.units));
    out += "</tr>";
  }
  out += "</table>";
}

}  // namespace

// Gathers the ridden days that have passed and takes one shade step from them for the whole year,
// so that a shade means the same distance in each month. The squares and the legend must get this
// same step, or the key would no longer explain the colours.
void append_calendar_svg(std::string& out, const YearReport& report) {
  std::vector<double> ridden;
  for (int d = 0; d < report.days_passed; ++d) {
    if (report.days[static_cast<std::size_t>(d)] > 0)
      ridden.push_back(report.days[static_cast<std::size_t>(d)]);
  }
  const double step_size = shade_step(std::move(ridden));
  out += "<figure><div class=\"months\">";
  for (int month = 1; month <= 12; ++month) append_month_calendar(out, report, month, step_size);
  out += "</div>";
  append_calendar_legend(out, step_size, report.units);
  append_day_table(out, report);
  out += "</figure>";
}

}  // namespace velotrak
