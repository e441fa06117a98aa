/*
 * Runs the calendar command: turns the command line into options, reads the selected rides and
 * prints one year's chart. Rides of every year pass through one RecordKeeper, which supplies both
 * the days to draw and the week streaks, while a separate count of the year's rides goes into the
 * heading. The year is settled before reading starts, because that count depends on it.
 */
#include "tools/reports/calendar_command.h"

#include "tools/reports/calendar_chart.h"
#include "tools/reports/chart_terminal.h"
#include "tools/reports/ride_records.h"
#include "tools/reports/selection_options.h"
#include "tools/reports/stats_report.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {
    {"--year", 0, "YYYY", {}, "that year (the default: the current one)"},
    kTagOption,
    kNoTagOption,
    kHelpOption,
};

}  // namespace

const CommandEntry kCalendarCommand{
    "calendar",
    "[FILE]...",
    0,
    kAnyNumber,
    kOptions,
    "a year of the rides of the FILEs as a calendar of weeks, each day shaded by its distance, "
    "with the month totals and the current and longest week streaks of the whole log"};

std::variant<CalendarOptions, UsageError> calendar_options(const CommandLine& line,
                                                           const RiderSettings& settings) {
  CalendarOptions options;
  options.settings = settings;
  auto selection = selection_options(line, settings);
  if (auto* error = std::get_if<UsageError>(&selection)) return std::move(*error);
  options.selection = std::move(std::get<RideSelection>(selection));
  // --year names the year drawn; the rides of every year are read, since
  // the week streak may reach back across the year's start.
  if (options.selection.range.from) options.year = options.selection.range.from->year;
  options.selection.range = {};
  return options;
}

int run_calendar(const CalendarOptions& options, CommandHost& host) {
  const CalendarDate today = host.today();
  // A year not above 0 means that none was asked for, so today's year is drawn.
  const int year = options.year > 0 ? options.year : today.year;
  RecordKeeper keeper(options.settings.units);
  // The head counts the year's rides, as the year's range would.
  RideSelection shown = options.selection;
  shown.range = DateRange{CalendarDate{year, 1, 1}, CalendarDate{year, 12, 31}};
  std::uint64_t in_year = 0;
  SelectionReading reading =
      read_selected_rides(host, options.selection, options.settings, [&](const LoggedRide& ride) {
        keeper.add(ride);
        // An undated ride still goes to the keeper but belongs to no year, so the heading does not
        // count it.
        if (ride.date && ride.date->year == year) ++in_year;
      });
  // With no file opened, the command ends here with status 1 and writes no chart.
  if (reading.opened_files == 0) return 1;
  const RideRecords records = keeper.records(today, options.settings.week_start);
  const ChartTerminal terminal = chart_terminal(host);
  // A copy takes the year's count, so the status at the end still comes from the reading as it
  // was.
  SelectionReading year_reading = reading;
  year_reading.rides = in_year;
  CalendarChart chart;
  chart.head =
      printable_name(selection_head(shown, year_reading), terminal.glyphs != ChartGlyphs::ascii);
  chart.year = year;
  // The days of all years are handed over; the chart skips those outside its year.
  chart.days = keeper.days().days();
  chart.today = today;
  chart.week_start = options.settings.week_start;
  chart.units = options.settings.units;
  chart.current_week_streak = records.current_week_streak;
  chart.longest_week_streak = records.longest_week_streak;
  std::string out;
  append_calendar(out, chart, terminal);
  host.write_output(out);
  // The chart is already written by now, so a reading that is not ok changes only the exit status.
  return reading.ok() ? 0 : 1;
}

}  // namespace velotrak
