#include "tools/reports/html/report_command.h"

#include <charconv>
#include <variant>

#include "data/file_names.h"
#include "tools/garage/parts_command.h"
#include "tools/reports/html/due_parts.h"
#include "tools/reports/html/report_page.h"
#include "tools/reports/html/year_figures.h"
#include "tools/rider_settings.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {
    {"--year", 0, "YYYY", {}, "the year to show (default: the current one)"},
    {"--output", 'o', "FILE", {}, "write the page to FILE instead of standard output"},
    {"--tag", 0, "NAME", {}, "only the rides with tag NAME or NAME:VALUE (repeatable)"},
    {"--no-tag", 0, "NAME", {}, "only the rides without the tag (repeatable)"},
    kHelpOption,
};

std::optional<int> year_of(std::string_view text) {
  int year = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, year);
  if (text.size() != 4 || error != std::errc() || stop != end || year < 1) return std::nullopt;
  return year;
}

}  // namespace

const CommandEntry kReportCommand{
    "report", "[FILE]...", 0, kAnyNumber, kOptions,
    "the year's rides of the FILEs (default RideInfo.dat) as one HTML page with charts"};

std::variant<ReportOptions, UsageError> report_options(const CommandLine& line) {
  ReportOptions options;
  if (line.has("--year")) {
    const std::string text = line.value("--year", "");
    options.year = year_of(text);
    if (!options.year) return UsageError{"velotrak: invalid value '" + text + "' for '--year'"};
  }
  options.output = line.value("--output", "");
  if (line.has("--output") && options.output.empty()) {
    return UsageError{"velotrak: invalid value '' for '--output'"};
  }
  options.selection.with_tags = line.values("--tag");
  options.selection.without_tags = line.values("--no-tag");
  for (const auto* tags : {&options.selection.with_tags, &options.selection.without_tags}) {
    for (const std::string& tag : *tags) {
      if (!is_tag_filter(tag)) return UsageError{"velotrak: report: '" + tag + "' is no tag"};
    }
  }
  options.selection.files = line.operands;
  return options;
}

int run_report(const ReportOptions& options, CommandHost& host) {
  const auto settings = read_settings(host);
  if (const auto* message = std::get_if<std::string>(&settings)) {
    host.write_error(*message);
    return 1;
  }
  const RiderSettings& rider = std::get<SettingsReading>(settings).settings;
  const CalendarDate today = host.today();
  YearFigures figures(options.year.value_or(today.year), rider);
  RideSelection selection = options.selection;
  const std::string first_file =
      selection.files.empty() ? std::string(kDefaultFileName) : selection.files.front();
  DueParts parts(host, rider, first_file);
  // Without files: those that `parts` reads, RideInfo.dat and the bikes of
  // the garage that name a data file beside it.
  if (selection.files.empty()) selection.files = parts.files(host.files(), first_file);
  const SelectionReading reading =
      read_selected_rides(host, selection, rider, [&](const LoggedRide& ride) {
        figures.add(ride);
        parts.add(ride);
      });
  if (reading.opened_files == 0) return 1;
  YearReport report = figures.report(selection, reading, today);
  if (parts.found()) report.parts = parts.due(today, rider.units);
  std::string page;
  append_report_page(page, report);
  if (options.output.empty()) {
    host.write_output(page);
  } else if (const auto failure = host.write_text_file(options.output, page)) {
    host.write_error("velotrak: " + *failure + "\n");
    return 1;
  }
  return reading.ok() && parts.ok() ? 0 : 1;
}

}  // namespace velotrak
