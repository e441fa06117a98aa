/*
 * Compares a window of dates, or the months of a year, with the same days of earlier years.
 * run_compare sums the rides of every year into days, closes the asked range into a window and
 * passes both on to be compared and written. The text is built whole in one string and written
 * once at the end, so a run that opens no file leaves standard output empty. Both ends of the
 * window must lie in one year, the condition compare_range_error tests.
 */
#include "tools/reports/stats_compare.h"

#include "tools/reports/daily_log.h"
#include "tools/reports/stats_report.h"
#include "tools/reports/year_compare.h"

namespace velotrak {

namespace {

// The window of a range: its dates, an open start 1 January of the end's
// year, an open end today in the current year, else 31 December.
DateRange window_of(const DateRange& range, CalendarDate today) {
  DateRange window = range;
  // The start is settled first because an open end takes its year from it. An end of 2023-05-10
  // alone opens the window on 2023-01-01.
  if (!window.from) window.from = CalendarDate{window.to ? window.to->year : today.year, 1, 1};
  if (!window.to) {
    // With today 2024-06-15, a start in 2024 ends today and a start in 2022 ends on 2022-12-31.
    window.to = window.from->year == today.year ? today : CalendarDate{window.from->year, 12, 31};
  }
  return window;
}

void write_months(std::string& out, const std::vector<MonthComparison>& months, int year,
                  const CompareOptions& options, Units units) {
  switch (options.format) {
    case StatsFormat::csv:
      return append_month_csv(out, months, year);
    case StatsFormat::json:
      return append_month_json(out, months, year, options.selection, units);
    case StatsFormat::text:
      break;
  }
  append_month_comparison(out, months, year, units);
}

void write_windows(std::string& out, const std::vector<WindowYear>& years,
                   const CompareOptions& options, Units units) {
  switch (options.format) {
    case StatsFormat::csv:
      return append_window_csv(out, years);
    case StatsFormat::json:
      return append_window_json(out, years, options.selection, units);
    case StatsFormat::text:
      break;
  }
  append_window_comparison(out, years, units);
}

}  // namespace

std::optional<std::string> compare_range_error(const DateRange& range) {
  if (range.from && range.to && range.from->year != range.to->year) {
    return "velotrak: --compare: --from and --to must lie within one year";
  }
  return std::nullopt;
}

int run_compare(const CompareOptions& options, CommandHost& host) {
  // Every year is read: the window's dates pick the days of each.
  RideSelection every_year = options.selection;
  // Only the copy loses its range; options.selection keeps it for the window and the JSON head.
  every_year.range = {};
  DailyLog log;
  const SelectionReading reading = read_selected_rides(
      host, every_year, options.settings, [&](const LoggedRide& ride) { log.add(ride); });
  if (reading.opened_files == 0) return 1;
  const CalendarDate today = host.today();
  const DateRange window = window_of(options.selection.range, today);
  const std::vector<RideDay> days = log.days();
  std::string out;
  if (options.format == StatsFormat::text) {
    out = printable_name(selection_head(every_year, reading), host.locale_is_utf8());
    out += "\n\n";
  }
  const Units units = options.settings.units;
  if (options.by_month) {
    const int year = window.from->year;
    write_months(out, month_comparison(days, year, today), year, options, units);
  } else {
    // The window's own year gets a row even when the log starts later or has no first date.
    const int first_year = reading.first_date
                               ? std::min(reading.first_date->year, window.from->year)
                               : window.from->year;
    write_windows(out, window_years(days, *window.from, *window.to, first_year), options, units);
  }
  host.write_output(out);
  return reading.ok() ? 0 : 1;
}

}  // namespace velotrak
