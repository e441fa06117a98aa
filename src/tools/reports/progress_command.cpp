/*
 * Checks the arguments of the progress command and draws the distance of one or more years as a
 * chart. progress_options fills the options step by step and returns the first failure as a
 * UsageError. run_progress then reads the selected rides into a DailyLog, limits the years to
 * those since the log's first date, works out the pace of the last year and hands the finished
 * text to the host in one write.
 */
#include "tools/reports/progress_command.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "tools/reports/chart_terminal.h"
#include "tools/reports/daily_log.h"
#include "tools/reports/progress_chart.h"
#include "tools/reports/selection_options.h"
#include "tools/reports/stats_report.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {
    {"--years", 0, "N", {}, "N years, counting this one (1 to 6, default 6)"},
    {"--goal", 0, "DISTANCE", {}, "the year's goal, as 8000 or 5000mi (default: the setting)"},
    kTagOption,
    kNoTagOption,
    kHelpOption,
};

// Leaves `years` at the caller's default when the option is absent. On an error `years` may
// already hold the rejected number, so the caller must drop its options, as progress_options does.
std::optional<UsageError> take_years(const CommandLine& line, int& years) {
  if (!line.has("--years")) return std::nullopt;
  const std::string text = line.value("--years", "");
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, years);
  // from_chars stops at the first character that is no digit, so the test for the end rejects
  // "3x"; an empty text or a number too big for an int sets `error`.
  if (error == std::errc() && stop == end && years >= 1 && years <= kMostProgressYears) {
    return std::nullopt;
  }
  return UsageError{"velotrak: invalid value '" + text + "' for '--years' (1 to 6)"};
}

}  // namespace

const CommandEntry kProgressCommand{
    "progress",
    "[FILE]...",
    0,
    kAnyNumber,
    kOptions,
    "the distance of this year and the years before, added up day by day, as a chart with the "
    "goal and the pace"};

std::variant<ProgressOptions, UsageError> progress_options(const CommandLine& line,
                                                           const RiderSettings& settings) {
  ProgressOptions options;
  options.settings = settings;
  if (auto error = take_years(line, options.years)) return *error;
  if (line.has("--goal")) {
    // The same values as the goal setting.
    const std::string goal = line.value("--goal", "");
    // A result that tests true means failure. The goal goes into the options' own copy of the
    // settings, so the caller's settings stay as they are.
    if (apply_setting(options.settings, "goal", goal)) {
      return UsageError{"velotrak: invalid value '" + goal +
                        "' for '--goal' (a distance per year, as 8000 or 5000 mi)"};
    }
  }
  auto selection = selection_options(line, settings);
  if (auto* error = std::get_if<UsageError>(&selection)) return std::move(*error);
  options.selection = std::move(std::get<RideSelection>(selection));
  return options;
}

int run_progress(const ProgressOptions& options, CommandHost& host) {
  DailyLog log;
  const SelectionReading reading = read_selected_rides(
      host, options.selection, options.settings, [&](const LoggedRide& ride) { log.add(ride); });
  // Without one opened file there is nothing to draw. If some opened and others failed, the chart
  // is still drawn and only the exit status tells.
  if (reading.opened_files == 0) return 1;
  const CalendarDate today = host.today();
  // No lines for the years before the log begins.
  int years = options.years;
  if (reading.first_date && reading.first_date->year <= today.year) {
    // With a first date in 2025, today in 2027 and the default of 6, this gives min(6, 3) = 3
    // years.
    years = std::min(years, today.year - reading.first_date->year + 1);
  } else {
    // No dated ride, or a first date after this year: the current year alone is drawn. Both
    // branches leave at least one year, which years.back() below relies on.
    years = 1;
  }
  const ChartTerminal terminal = chart_terminal(host);
  ProgressChart chart;
  // The head keeps to ASCII whenever the chart itself is drawn with ASCII glyphs.
  chart.head = printable_name(selection_head(options.selection, reading),
                              terminal.glyphs != ChartGlyphs::ascii);
  chart.years = year_progress(log.days(), today.year, years, today);
  chart.pace = year_pace(chart.years.back(), today, options.settings.goal_distance());
  chart.units = options.settings.units;
  std::string out;
  append_progress_chart(out, chart, terminal);
  host.write_output(out);
  return reading.ok() ? 0 : 1;
}

}  // namespace velotrak
