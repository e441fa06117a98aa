/*
 * Turns the command line of the stats command into StatsOptions and runs the report they ask for:
 * figures by period, figures by bike, or years compared. run_stats relies on the report, period
 * and format that stats_options has settled. The period and bike reports share write_report, which
 * reads the selected rides into a totals object and then formats it through one of three
 * functions; the comparison goes to run_compare instead. The exit status tells of trouble in
 * reading even when a report was written.
 */
#include "tools/reports/stats_command.h"

#include <charconv>
#include <string_view>

#include "tools/reports/bike_report.h"
#include "tools/reports/selection_options.h"
#include "tools/reports/stats_compare.h"
#include "tools/reports/stats_report.h"

namespace velotrak {

namespace {

// What --by asks for: a report, and the period of the report of periods.
struct Grouping {
  StatsReport report;
  // Filled in for bike as well, though bike_stats does not use it.
  PeriodKind period;
};

constexpr Choice<Grouping> kGroupings[] = {{"week", {StatsReport::periods, PeriodKind::week}},
                                           {"month", {StatsReport::periods, PeriodKind::month}},
                                           {"year", {StatsReport::periods, PeriodKind::year}},
                                           {"bike", {StatsReport::bikes, PeriodKind::month}}};
constexpr Choice<StatsFormat> kFormats[] = {
    {"text", StatsFormat::text}, {"csv", StatsFormat::csv}, {"json", StatsFormat::json}};
// Drawn from the same tables that choose() is given, so the values listed in kOptions and the
// values looked up stay in step.
constexpr auto kGroupingTexts = choice_texts(kGroupings);
constexpr auto kFormatTexts = choice_texts(kFormats);

constexpr OptionEntry kOptions[] = {
    {"--by", 0, "GROUP", kGroupingTexts, "totals per week, month (the default), year or bike"},
    {"--format", 0, "FORMAT", kFormatTexts, "text (the default), csv or json, with --compare too"},
    {"--compare", 0, "", {}, "compare the same days of the years; with --year, by month"},
    kYearOption,
    kFromOption,
    kToOption,
    kTagOption,
    kNoTagOption,
    kHelpOption,
};

// The width of the text report: COLUMNS, else the terminal's, else 80.
int report_width(const CommandHost& host) {
  if (const auto columns = host.environment("COLUMNS")) {
    int value = 0;
    const char* end = columns->data() + columns->size();
    const auto [stop, error] = std::from_chars(columns->data(), end, value);
    // The whole text must be a number from 1 to 9999: `120` is taken, while `120x` stops short of
    // the end and `0` or `10000` is out of range, so these fall through to the terminal's width.
    if (error == std::errc() && stop == end && value > 0 && value < 10000) return value;
  }
  const int terminal = host.output_columns();
  return terminal > 0 ? terminal : 80;
}

TextForm text_form(const StatsOptions& options, const CommandHost& host) {
  return TextForm{report_width(host), host.locale_is_utf8(), options.settings.units};
}

// The three forms of a report of `Totals`.
template <typename Totals>
struct ReportForms {
  // Only the JSON form receives the selection, and only the text form the head line and the
  // layout.
  void (*csv)(std::string&, const Totals&, Units);
  void (*json)(std::string&, const Totals&, const RideSelection&, Units);
  void (*text)(std::string&, const Totals&, std::string_view head, const TextForm&);
};

// Reads the selected rides into `totals` (by `add`), then writes them in
// the form asked for; nothing when no file could be read.
template <typename Totals, typename Add>
int write_report(const StatsOptions& options, CommandHost& host, Totals& totals, Add add,
                 const ReportForms<Totals>& forms) {
  const SelectionReading reading =
      read_selected_rides(host, options.selection, options.settings,
                          [&](const LoggedRide& ride) { add(totals, ride); });
  // The failures are already on standard error by now, and a report of zeros would look like a
  // result. A file that opened but held no selected ride still gets a report.
  if (reading.opened_files == 0) return 1;
  std::string out;
  const Units units = options.settings.units;
  switch (options.format) {
    case StatsFormat::csv:
      forms.csv(out, totals, units);
      break;
    case StatsFormat::json:
      forms.json(out, totals, options.selection, units);
      break;
    case StatsFormat::text:
      forms.text(out, totals, selection_head(options.selection, reading), text_form(options, host));
      break;
  }
  host.write_output(out);
  // Damaged lines, a failed file or lines left after an end mark give 1, though the report of what
  // could be read has been written.
  return reading.ok() ? 0 : 1;
}

int period_stats(const StatsOptions& options, CommandHost& host) {
  // The rides arrive already filtered by this range; RideTotals needs it as well so that periods()
  // can run from its start to its end, with empty periods included.
  RideTotals totals(options.by, options.selection.range, options.settings.week_start);
  const auto add = [](RideTotals& into, const LoggedRide& ride) {
    // Passes the date as read in the rider's order; the overload that takes the ride alone would
    // read it month first.
    into.add(ride.ride, ride.date, ride.climb_m);
  };
  return write_report(
      options, host, totals, add,
      ReportForms<RideTotals>{append_stats_csv, append_stats_json, append_stats_text});
}

int bike_stats(const StatsOptions& options, CommandHost& host) {
  BikeTotals totals;
  const auto add = [](BikeTotals& into, const LoggedRide& ride) { into.add(ride); };
  return write_report(options, host, totals, add,
                      ReportForms<BikeTotals>{append_bike_csv, append_bike_json, append_bike_text});
}

}  // namespace

const CommandEntry kStatsCommand{
    "stats",
    "[FILE]...",
    0,
    kAnyNumber,
    kOptions,
    "totals of the rides of the FILEs (default RideInfo.dat, - for standard input), per period "
    "with a chart, or per bike"};

std::variant<StatsOptions, UsageError> stats_options(const CommandLine& line,
                                                     const RiderSettings& settings) {
  StatsOptions options;
  options.settings = settings;
  const auto by = choose(kGroupings, "--by", line.value("--by", "month"));
  if (const auto* error = std::get_if<UsageError>(&by)) return *error;
  options.report = std::get<Grouping>(by).report;
  options.by = std::get<Grouping>(by).period;
  const auto format = choose(kFormats, "--format", line.value("--format", "text"));
  if (const auto* error = std::get_if<UsageError>(&format)) return *error;
  options.format = std::get<StatsFormat>(format);
  auto selection = selection_options(line, settings);
  if (auto* error = std::get_if<UsageError>(&selection)) return std::move(*error);
  options.selection = std::move(std::get<RideSelection>(selection));
  if (line.has("--compare")) {
    // Asks whether --by was given, not what it holds, since its value defaults to month: even
    // `--compare --by month` is refused.
    if (line.has("--by")) return UsageError{"velotrak: --compare takes no --by"};
    if (auto error = compare_range_error(options.selection.range)) return UsageError{*error};
    // Replaces the periods report that the default of --by chose above.
    options.report = StatsReport::compare;
    options.by_month = line.has("--year");
  }
  return options;
}

int run_stats(const StatsOptions& options, CommandHost& host) {
  switch (options.report) {
    case StatsReport::bikes:
      return bike_stats(options, host);
    case StatsReport::compare:
      return run_compare({options.selection, options.settings, options.by_month, options.format},
                         host);
    case StatsReport::periods:
      break;
  }
  return period_stats(options, host);
}

}  // namespace velotrak
