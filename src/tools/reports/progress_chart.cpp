#include "tools/reports/progress_chart.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "tools/reports/dot_canvas.h"
#include "tools/reports/figure_text.h"

namespace velotrak {

namespace {

// The looks of the years, the current one first, then the years before it,
// and of the goal and the pace: each line its own colour, of those that
// read on a dark and on a light background alike. The pace is the
// terminal's own foreground (bold), which reads on any; the goal mid grey;
// yellow, the faintest on a light background, goes to the oldest year.
constexpr std::string_view kYearColours[] = {"1;31", "1;34", "32", "35", "36", "33"};
constexpr char kYearMarkers[] = {'*', 'o', '+', 'x', '%', '='};
constexpr SeriesLook kGoalLook{"90", '.'};
constexpr SeriesLook kPaceLook{"1;39", ':'};

std::string whole(double value) { return std::to_string(std::llround(value)); }

// Where the chart's pieces go.
struct Layout {
  int label_width = 0;  // the distance labels left of the axis
  int plot_columns = 0;
  int plot_rows = 0;
  double top = 0.0;  // the distance at the top row
  double step = 0.0;
};

// The looks by series: the years (earliest first), then the goal and the
// pace.
std::vector<SeriesLook> series_looks(std::size_t years) {
  std::vector<SeriesLook> looks;
  for (std::size_t i = 0; i < years; ++i) {
    const std::size_t age = std::min<std::size_t>(years - 1 - i, 5);
    looks.push_back({kYearColours[age], kYearMarkers[age]});
  }
  looks.push_back(kGoalLook);
  looks.push_back(kPaceLook);
  return looks;
}

std::string legend_glyph(const SeriesLook& look, const ChartTerminal& terminal) {
  std::string glyph;
  if (terminal.glyphs == ChartGlyphs::ascii || !terminal.colour) {
    glyph = std::string(1, look.marker);
  } else {
    append_utf8(glyph, terminal.glyphs == ChartGlyphs::braille ? U'\u28FF' : U'\u2588');
  }
  std::string out;
  append_coloured(out, glyph, look.colour, terminal.colour);
  return out;
}

// The legend's entries packed into lines of the terminal's width.
std::vector<std::string> legend_lines(const ProgressChart& chart, const ChartTerminal& terminal) {
  const std::vector<SeriesLook> looks = series_looks(chart.years.size());
  std::vector<std::pair<std::string, int>> entries;  // text, its columns
  for (std::size_t i = chart.years.size(); i-- > 0;) {
    const std::string text = std::to_string(chart.years[i].year) + " " +
                             whole_distance_text(chart.years[i].total(), chart.units);
    entries.emplace_back(legend_glyph(looks[i], terminal) + " " + text,
                         static_cast<int>(text.size()) + 2);
  }
  if (chart.pace.goal) {
    const std::string text = "goal " + whole_distance_text(*chart.pace.goal, chart.units);
    entries.emplace_back(legend_glyph(kGoalLook, terminal) + " " + text,
                         static_cast<int>(text.size()) + 2);
  }
  if (chart.pace.days_left > 0) {
    const std::string text = "pace " + whole_distance_text(chart.pace.at_year_end, chart.units);
    entries.emplace_back(legend_glyph(kPaceLook, terminal) + " " + text,
                         static_cast<int>(text.size()) + 2);
  }
  std::vector<std::string> lines(1);
  int used = 0;
  for (const auto& [text, columns] : entries) {
    if (used > 0 && used + 2 + columns > terminal.columns) {
      lines.emplace_back();
      used = 0;
    }
    if (used > 0) lines.back() += "  ", used += 2;
    lines.back() += text;
    used += columns;
  }
  return lines;
}

Layout layout_of(const ProgressChart& chart, const ChartTerminal& terminal, int legend_rows) {
  Layout layout;
  const int lines = std::max(terminal.rows - 1, 10);
  layout.plot_rows = std::max(lines - 4 - legend_rows, 3);
  double top = 0.0;
  for (const YearProgress& year : chart.years) top = std::max(top, year.total());
  if (chart.pace.goal) top = std::max(top, *chart.pace.goal);
  // Early in the year one long ride makes a pace of many times a year's
  // distance: the axis goes half as high again as the years and the goal at
  // most, and the pace runs along the top (the legend has its figure).
  if (chart.pace.days_left > 0) {
    top = top > 0.0 ? std::max(top, std::min(chart.pace.at_year_end, 1.5 * top))
                    : chart.pace.at_year_end;
  }
  if (!(top > 0.0)) top = 100.0;
  layout.step = axis_step(top, std::max(layout.plot_rows / 3, 1));
  layout.top = std::ceil(top / layout.step - 1e-9) * layout.step;
  layout.label_width = static_cast<int>(whole_distance_text(layout.top, chart.units).size()) + 1;
  layout.plot_columns = std::max(std::max(terminal.columns, 40) - layout.label_width - 1, 12);
  return layout;
}

}  // namespace

double axis_step(double top, int ticks) {
  const double raw = top / std::max(ticks, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  return 10.0 * power;
}

std::string cut_to_columns(std::string_view text, int columns) {
  std::size_t end = 0;
  for (int seen = 0; end < text.size() && seen < columns; ++seen) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(text.substr(0, end));
}

std::string pace_text(const YearPace& pace, int year, Units units) {
  const std::string done = whole_distance_text(pace.done, units) + " done";
  if (!pace.goal) {
    return std::to_string(year) + ": " + done + ", " +
           whole_distance_text(pace.at_year_end, units) + " on 31 Dec at this pace";
  }
  std::string text = whole_distance_text(*pace.goal, units) + ": " + done + ", ";
  if (pace.done >= *pace.goal) return text + "the goal is reached";
  if (!pace.per_week) return text + whole_distance_text(*pace.goal - pace.done, units) + " short";
  return text + whole_distance_text(std::ceil(*pace.per_week - 1e-9), units) +
         " a week from now on";
}

}  // namespace velotrak

namespace velotrak {

namespace {

// The dot positions of a chart: the day of the year across (the last day
// at the right edge in a year of any length), the distance up.
struct Scale {
  int dot_columns;
  int dot_rows;
  double top;
  int x(int day_index, int year_days) const {
    return static_cast<int>(
        std::lround(static_cast<double>(day_index) * (dot_columns - 1) / (year_days - 1)));
  }
  int y(double distance) const {
    const double share = std::clamp(distance / top, 0.0, 1.0);
    return dot_rows - 1 - static_cast<int>(std::lround(share * (dot_rows - 1)));
  }
};

void draw_year(DotCanvas& canvas, const Scale& scale, const YearProgress& year, int series) {
  const int year_days = days_in_year(year.year);
  int last_x = 0, last_y = scale.y(0.0);
  for (std::size_t i = 0; i < year.through_day.size(); ++i) {
    const int x = scale.x(static_cast<int>(i), year_days);
    const int y = scale.y(year.through_day[i]);
    canvas.line(last_x, last_y, x, y, series);
    last_x = x;
    last_y = y;
  }
}

// The pace from today to 31 December, every other dot.
void draw_pace(DotCanvas& canvas, const Scale& scale, const YearPace& pace, int series) {
  if (pace.days_left <= 0 || pace.days_gone <= 0) return;
  const int year_days = pace.days_gone + pace.days_left;
  const int x0 = scale.x(pace.days_gone - 1, year_days);
  const int x1 = scale.dot_columns - 1;
  for (int x = x0 + 2; x <= x1; x += 2) {
    const double share = static_cast<double>(x - x0) / std::max(x1 - x0, 1);
    canvas.set(x, scale.y(pace.done + (pace.at_year_end - pace.done) * share), series);
  }
}

// The axis below the lines, a tick where each month begins, and the
// months' names under it (their first letters where the names do not fit).
void append_month_axis(std::string& out, const Layout& layout, int year, bool utf8) {
  std::vector<int> starts;
  for (int month = 1; month <= 12; ++month) {
    const int day = day_of_year(CalendarDate{year, month, 1}) - 1;
    starts.push_back(static_cast<int>(std::lround(
        static_cast<double>(day) * (layout.plot_columns - 1) / (days_in_year(year) - 1))));
  }
  std::string axis(static_cast<std::size_t>(layout.plot_columns), '-');
  std::string names(static_cast<std::size_t>(layout.plot_columns), ' ');
  const bool room = layout.plot_columns >= 12 * 4;
  for (std::size_t m = 0; m < starts.size(); ++m) {
    axis[static_cast<std::size_t>(starts[m])] = '+';
    names.replace(static_cast<std::size_t>(starts[m]), room ? 3 : 1,
                  month_abbreviation(static_cast<int>(m) + 1).substr(0, room ? 3 : 1));
  }
  names.resize(static_cast<std::size_t>(layout.plot_columns));
  out.append(static_cast<std::size_t>(layout.label_width), ' ');
  if (!utf8) {
    out += "+" + axis;
  } else {
    out += "\u2514";
    for (const char c : axis) out += c == '+' ? "\u252C" : "\u2500";
  }
  out += "\n";
  out.append(static_cast<std::size_t>(layout.label_width + 1), ' ');
  out += names + "\n";
}

// The label of each row: the distance of a step where the step falls in
// the row (the top one with its unit).
std::vector<std::string> row_labels(const Layout& layout, const Scale& scale, int dots_down,
                                    Units units) {
  std::vector<std::string> labels(static_cast<std::size_t>(layout.plot_rows));
  const int steps = static_cast<int>(std::lround(layout.top / layout.step));
  for (int k = 0; k <= steps; ++k) {
    const double value = k * layout.step;
    const int row = scale.y(value) / dots_down;
    labels[static_cast<std::size_t>(row)] =
        k == steps ? whole_distance_text(value, units) : whole(value);
  }
  return labels;
}

}  // namespace

void append_progress_chart(std::string& out, const ProgressChart& chart,
                           const ChartTerminal& terminal) {
  const bool utf8 = terminal.glyphs != ChartGlyphs::ascii;
  const std::vector<std::string> legend = legend_lines(chart, terminal);
  const Layout layout = layout_of(chart, terminal, static_cast<int>(legend.size()));
  DotCanvas canvas(layout.plot_columns, layout.plot_rows, terminal.glyphs, terminal.colour);
  const Scale scale{canvas.dot_columns(), canvas.dot_rows(), layout.top};
  // The goal lowest, then the years before, the pace and the current year
  // on top.
  const int goal_series = static_cast<int>(chart.years.size());
  if (chart.pace.goal) {
    canvas.line(0, scale.y(0.0), scale.dot_columns - 1, scale.y(*chart.pace.goal), goal_series);
  }
  for (std::size_t i = 0; i + 1 < chart.years.size(); ++i) {
    draw_year(canvas, scale, chart.years[i], static_cast<int>(i));
  }
  draw_pace(canvas, scale, chart.pace, goal_series + 1);
  draw_year(canvas, scale, chart.years.back(), goal_series - 1);
  out += cut_to_columns(chart.head, terminal.columns) + "\n";
  for (const std::string& line : legend) out += line + "\n";
  const std::vector<SeriesLook> looks = series_looks(chart.years.size());
  const std::vector<std::string> labels =
      row_labels(layout, scale, canvas.dot_rows() / layout.plot_rows, chart.units);
  for (int row = 0; row < layout.plot_rows; ++row) {
    const std::string& label = labels[static_cast<std::size_t>(row)];
    out.append(static_cast<std::size_t>(layout.label_width - 1) - label.size(), ' ');
    out += label + " ";
    if (utf8) {
      out += label.empty() ? "\u2502" : "\u2524";
    } else {
      out += label.empty() ? "|" : "+";
    }
    canvas.append_row(out, row, looks);
    out += "\n";
  }
  append_month_axis(out, layout, chart.years.back().year, utf8);
  out +=
      cut_to_columns(pace_text(chart.pace, chart.years.back().year, chart.units), terminal.columns);
  out += "\n";
}

}  // namespace velotrak
