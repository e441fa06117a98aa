/*
 * Draws one year of rides as a grid of shaded days with a column per week, and the streaks, legend
 * and month totals around it. The days are first turned into a Grid, which fixes the first column,
 * the step between shades and the shade of each day; the rows, the legend and the totals are then
 * all written from that one Grid. Shades are numbers from 0 to 4, with -1 for a blank, and become
 * glyphs and colours only when a line is written.
 */
#include "tools/reports/calendar_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "tools/reports/dot_canvas.h"
#include "tools/reports/figure_text.h"
#include "tools/reports/progress_chart.h"

namespace velotrak {

namespace {

constexpr std::string_view kMondayFirst[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::string_view kSundayFirst[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// The shade from day_shade indexes this table and the two below, so each needs five entries, from
// no ride to the longest days.
constexpr std::string_view kShadesUtf8[] = {"\u00B7", "\u2591", "\u2592", "\u2593", "\u2588"};
constexpr std::string_view kShadesAscii[] = {".", "-", "+", "*", "#"};
constexpr std::string_view kShadeColours[] = {"90", "38;5;22", "38;5;28", "38;5;34", "38;5;46"};
constexpr int kLabelWidth = 4;  // "Mon "

// The grid: the first day of its first column and the shade of each day.
struct Grid {
  std::int64_t first_day = 0;  // the first day of the week of 1 January
  int weeks = 0;
  std::vector<int> shades;  // by day from first_day, -1 outside the year or to come
  std::array<double, 12> month_totals{};
  double step = 1.0;
};

Grid grid_of(const CalendarChart& chart) {
  Grid grid;
  const std::int64_t jan1 = day_number(CalendarDate{chart.year, 1, 1});
  const std::int64_t dec31 = day_number(CalendarDate{chart.year, 12, 31});
  grid.first_day = week_first_day(jan1, chart.week_start);
  // Counts from the week of 1 January to the week of 31 December, both included. In 2024 with
  // Monday weeks these begin on 1 January and 30 December, 364 days apart, which gives 364 / 7 + 1
  // = 53 columns.
  grid.weeks = static_cast<int>((week_first_day(dec31, chart.week_start) - grid.first_day) / 7 + 1);
  std::vector<double> distance(static_cast<std::size_t>(grid.weeks * 7), 0.0);
  std::vector<bool> ridden(distance.size(), false);
  std::vector<double> ride_days;
  for (const RideDay& day : chart.days) {
    if (day.day < jan1 || day.day > dec31) continue;
    // The index runs down the weekdays and then on to the next week, so week w and weekday d meet
    // at w * 7 + d, as append_calendar reads it.
    const auto index = static_cast<std::size_t>(day.day - grid.first_day);
    distance[index] += day.distance;
    // Kept apart from the distance, since a ride of no distance also makes its day a ride day.
    ridden[index] = true;
    grid.month_totals[static_cast<std::size_t>(date_of_day_number(day.day).month - 1)] +=
        day.distance;
    ride_days.push_back(day.distance);
  }
  grid.step = shade_step(std::move(ride_days));
  const std::int64_t today = day_number(chart.today);
  for (std::size_t i = 0; i < distance.size(); ++i) {
    const std::int64_t day = grid.first_day + static_cast<std::int64_t>(i);
    // The days to come are blank unless a ride is logged on them.
    const bool shown = day >= jan1 && day <= dec31 && (day <= today || ridden[i]);
    grid.shades.push_back(shown ? day_shade(distance[i], grid.step) : -1);
  }
  return grid;
}

// Appends the glyph of a shade; `open` is the colour the line has at this
// point, so that a run of one shade takes one colour sequence.
void append_shade(std::string& out, int shade, const ChartTerminal& terminal,
                  std::string_view& open) {
  const std::string_view colour =
      terminal.colour && shade >= 0 ? kShadeColours[static_cast<std::size_t>(shade)] : "";
  // A sequence is written only where the colour changes. Blanks have no colour, so they end a run
  // before the space is added.
  if (colour != open) {
    if (!open.empty()) out += "\x1b[0m";
    if (!colour.empty()) out += "\x1b[" + std::string(colour) + "m";
    open = colour;
  }
  if (shade < 0) {
    out += ' ';
    return;
  }
  const bool utf8 = terminal.glyphs != ChartGlyphs::ascii;
  out += utf8 ? kShadesUtf8[static_cast<std::size_t>(shade)]
              : kShadesAscii[static_cast<std::size_t>(shade)];
}

void close_colour(std::string& out, std::string_view& open) {
  if (!open.empty()) out += "\x1b[0m";
  open = {};
}

// The months' names above the column of the week of their first day.
std::string month_row(const CalendarChart& chart, const Grid& grid) {
  std::string row(static_cast<std::size_t>(kLabelWidth + grid.weeks + 3), ' ');
  for (int month = 1; month <= 12; ++month) {
    const std::int64_t first = day_number(CalendarDate{chart.year, month, 1});
    // Months start at least 28 days apart, so their names begin at least four columns apart and
    // three letters never touch the next name. In 2024 with Monday weeks, 1 February is day 31 of
    // the grid, so it stands at 4 + 31 / 7 = column 8.
    const auto column = static_cast<std::size_t>(kLabelWidth + (first - grid.first_day) / 7);
    row.replace(column, 3, month_abbreviation(month));
  }
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The week streaks of the whole log beside the grid, a line a weekday row:
// the current one and the longest, each with its dates, so that neither
// reads as the year's own.
std::array<std::string, 7> streak_lines(const CalendarChart& chart) {
  std::array<std::string, 7> lines;
  const RideStreak& current = chart.current_week_streak;
  const RideStreak& longest = chart.longest_week_streak;
  const auto weeks = [](int n) { return std::to_string(n) + (n == 1 ? " week" : " weeks"); };
  lines[0] = "Week streaks";
  lines[1] = "now: " + (current.length > 0 ? weeks(current.length) : std::string("none"));
  if (current.length > 0) lines[2] = "since " + iso_date_text(current.first);
  if (longest.length > 0) {
    lines[4] = "longest: " + weeks(longest.length);
    lines[5] = "from " + iso_date_text(longest.first);
    lines[6] = "to " + iso_date_text(longest.last);
  }
  return lines;
}

}  // namespace

double shade_step(std::vector<double> ride_days) {
  if (ride_days.empty()) return 1.0;
  const std::size_t index = ride_days.size() / 10;
  // Puts at index the value a full sort from longest to shortest would have there, reordering the
  // function's own copy. With 100 ride days index is 10, so ten days rank ahead of it; with fewer
  // than ten it is 0, the longest day.
  std::nth_element(ride_days.begin(), ride_days.begin() + static_cast<std::ptrdiff_t>(index),
                   ride_days.end(), std::greater<>());
  const double high = ride_days[index];
  // Ride days without distance can make high 0; 3.0 then stands in, so axis_step is not asked to
  // divide up nothing.
  return axis_step(high > 0.0 ? high : 3.0, 3);
}

namespace {

std::string step_text(double value) {
  // Rounds to one decimal before choosing the form, so 25.0 gives "25" and 7.5 gives "7.5".
  const double rounded = std::round(value * 10.0) / 10.0;
  if (rounded == std::floor(rounded)) return std::to_string(std::llround(rounded));
  return std::to_string(std::llround(std::floor(rounded))) + "." +
         std::to_string(std::llround(rounded * 10.0) % 10);
}

// "· none  ░ under 25  ▒ 25-50  ▓ 50-75  █ 75 km and more"
void append_legend(std::string& out, const Grid& grid, Units units, const ChartTerminal& terminal) {
  const std::string unit(distance_unit(units));
  const std::string labels[] = {"none", "under " + step_text(grid.step) + " " + unit,
                                step_text(grid.step) + "-" + step_text(2 * grid.step),
                                step_text(2 * grid.step) + "-" + step_text(3 * grid.step),
                                step_text(3 * grid.step) + " " + unit + " and more"};
  out.append(kLabelWidth, ' ');
  for (int shade = 0; shade < 5; ++shade) {
    if (shade > 0) out += "  ";
    std::string_view open;
    append_shade(out, shade, terminal, open);
    // Closing after each glyph keeps the label in the terminal's own colour.
    close_colour(out, open);
    out += " " + labels[shade];
  }
  out += "\n";
}

// The months' totals, six to a line, in columns as wide as the widest.
void append_month_totals(std::string& out, const Grid& grid, Units units) {
  std::vector<std::string> entries;
  std::size_t widest = 0;
  for (std::size_t month = 0; month < 12; ++month) {
    entries.push_back(std::string(month_abbreviation(static_cast<int>(month) + 1)) + " " +
                      whole_distance_text(grid.month_totals[month], units));
    widest = std::max(widest, entries.back().size());
  }
  for (std::size_t half = 0; half < 2; ++half) {
    std::string line(kLabelWidth, ' ');
    for (std::size_t month = half * 6; month < half * 6 + 6; ++month) {
      line += entries[month];
      // Pads to the widest entry plus two blanks: with a widest of 9, an entry of 7 gets 4. The
      // last entry of a line gets none, so no blanks trail.
      if (month < half * 6 + 5) line.append(widest + 2 - entries[month].size(), ' ');
    }
    out += line + "\n";
  }
}

}  // namespace

int day_shade(double distance, double step) {
  // Written as a negation so that NaN lands here too. With a step of 25, a day of 24.9 gets 1,
  // exactly 25 gets 2 and exactly 75 gets 4.
  if (!(distance > 0.0)) return 0;
  if (distance < step) return 1;
  if (distance < 2 * step) return 2;
  if (distance < 3 * step) return 3;
  return 4;
}

void append_calendar(std::string& out, const CalendarChart& chart, const ChartTerminal& terminal) {
  const Grid grid = grid_of(chart);
  // Summed from the month totals, so the year's figure leaves out the days of other years just as
  // they do.
  double total = 0.0;
  for (const double month : grid.month_totals) total += month;
  out += cut_to_columns(chart.head, terminal.columns) + "\n";
  out += std::to_string(chart.year) + ": " + whole_distance_text(total, chart.units) + "\n";
  out += month_row(chart, grid) + "\n";
  const auto& weekdays = chart.week_start == WeekStart::monday ? kMondayFirst : kSundayFirst;
  const std::array<std::string, 7> beside = streak_lines(chart);
  for (int weekday = 0; weekday < 7; ++weekday) {
    // Three letters and a blank fill kLabelWidth, which month_row also counts on to place its
    // names.
    std::string line = std::string(weekdays[weekday]) + " ";
    std::string_view open;
    for (int week = 0; week < grid.weeks; ++week) {
      append_shade(line, grid.shades[static_cast<std::size_t>(week * 7 + weekday)], terminal, open);
    }
    close_colour(line, open);
    const std::string& side = beside[static_cast<std::size_t>(weekday)];
    // The label, the weeks and this padding come to 4 + 56 = 60 columns whether the year has 53 or
    // 54 weeks, so the streak lines align and have 20 of 80 columns left.
    if (!side.empty()) line += std::string(static_cast<std::size_t>(56 - grid.weeks), ' ') + side;
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  out += "\n";
  append_legend(out, grid, chart.units, terminal);
  out += "\n";
  append_month_totals(out, grid, chart.units);
}

}  // namespace velotrak
