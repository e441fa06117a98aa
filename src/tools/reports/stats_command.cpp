/*
 * Defines the stats command, checks its options and runs it. stats_options turns the parsed line
 * into a StatsOptions or the first usage error found; run_stats feeds the file's rides into a
 * RideTotals and writes one report in the chosen format. The report is built in full before it
 * goes to the host's output.
 */
#include "tools/reports/stats_command.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "data/file_names.h"
#include "tools/reports/stats_report.h"
#include "tools/ride_reading.h"

namespace velotrak {

namespace {

constexpr Choice<PeriodKind> kPeriods[] = {
    {"week", PeriodKind::week}, {"month", PeriodKind::month}, {"year", PeriodKind::year}};
constexpr Choice<StatsFormat> kFormats[] = {
    {"text", StatsFormat::text}, {"csv", StatsFormat::csv}, {"json", StatsFormat::json}};
// Taken from the tables above, so the choices named in the option list and those that
// stats_options accepts come from one place.
constexpr auto kPeriodTexts = choice_texts(kPeriods);
constexpr auto kFormatTexts = choice_texts(kFormats);

constexpr OptionEntry kOptions[] = {
    {"--by", 0, "PERIOD", kPeriodTexts, "totals per week, month (the default) or year"},
    {"--format", 0, "FORMAT", kFormatTexts, "text (the default), csv or json"},
    {"--year", 0, "YYYY", {}, "only the rides of that year"},
    {"--from", 0, "DATE", {}, "only the rides on DATE or after (YYYY-MM-DD or 6-12-91)"},
    {"--to", 0, "DATE", {}, "only the rides on DATE or before"},
    kHelpOption,
};

// The width of the text report: COLUMNS, else the terminal's, else 80.
int report_width(const CommandHost& host) {
  // COLUMNS counts when the whole text is a number from 1 to 9999. "100" is used, while "100x"
  // stops before the end and, like an empty text or "0", falls through to the terminal's width.
  if (const auto columns = host.environment("COLUMNS")) {
    int value = 0;
    const char* end = columns->data() + columns->size();
    const auto [stop, error] = std::from_chars(columns->data(), end, value);
    if (error == std::errc() && stop == end && value > 0 && value < 10000) return value;
  }
  const int terminal = host.output_columns();
  return terminal > 0 ? terminal : 80;
}

}  // namespace

const CommandEntry kStatsCommand{
    "stats", "[FILE]", 0, 1, kOptions,
    "totals of the rides of FILE (default RideInfo.dat), per period, with a chart"};

std::variant<StatsOptions, UsageError> stats_options(const CommandLine& line) {
  StatsOptions options;
  // The fallback "month" passes through the same choice as a typed value; it has to stay a word of
  // kPeriods.
  const auto by = choose(kPeriods, "--by", line.value("--by", "month"));
  if (const auto* error = std::get_if<UsageError>(&by)) return *error;
  options.by = std::get<PeriodKind>(by);
  const auto format = choose(kFormats, "--format", line.value("--format", "text"));
  if (const auto* error = std::get_if<UsageError>(&format)) return *error;
  options.format = std::get<StatsFormat>(format);
  // Tells an option that was left out (nothing) from one that was given, which a lookup with a
  // default text could not do.
  const auto given = [&](std::string_view option) -> std::optional<std::string_view> {
    const auto it = line.options.find(option);
    if (it == line.options.end()) return std::nullopt;
    return it->second;
  };
  const auto range = date_range_of(given("--year"), given("--from"), given("--to"));
  if (const auto* message = std::get_if<std::string>(&range)) return UsageError{*message};
  options.range = std::get<DateRange>(range);
  options.file = line.operand(kDefaultFileName);
  return options;
}

int run_stats(const StatsOptions& options, CommandHost& host) {
  RideTotals totals(options.by, options.range);
  // The damaged lines are named as they are met, the report follows.
  const RideReading reading = read_rides(
      host.files(), options.file, [&](const RideRecord& ride) { totals.add(ride); },
      [&](std::string_view damaged) { host.write_error(damaged); });
  // A file that could not be opened gives no report at all. A failure later on does not return
  // here: the rides read up to then are still reported.
  if (reading.failure && reading.failure->at_open) {
    host.write_error(reading.failure->message);
    return 1;
  }
  std::string out;
  switch (options.format) {
    case StatsFormat::csv:
      append_stats_csv(out, totals);
      break;
    case StatsFormat::json:
      append_stats_json(out, totals, options.file);
      break;
    case StatsFormat::text:
      append_stats_text(out, totals, options.file, report_width(host), host.locale_is_utf8());
      break;
  }
  host.write_output(out);
  // Written after the report, so the message follows the figures that it limits.
  if (reading.failure) host.write_error(reading.failure->message);
  return reading.ok() ? 0 : 1;
}

}  // namespace velotrak
