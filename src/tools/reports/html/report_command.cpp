/*
 * Holds the report subcommand: reads its options, then builds the page of one year as a single
 * string and writes it to a file or standard output. Each ride goes to two collectors, the year's
 * figures and the wear of the garage's parts, and both are asked for their results after the last
 * ride. The garage is read before the rides, since it can decide which files they come from.
 */
#include "tools/reports/html/report_command.h"

#include <variant>

#include "data/file_names.h"
#include "tools/garage/parts_command.h"
#include "tools/reports/html/due_parts.h"
#include "tools/reports/html/report_page.h"
#include "tools/reports/html/year_figures.h"
#include "tools/reports/selection_options.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {
    {"--year", 0, "YYYY", {}, "the year to show (default: the current one)"},
    {"--output", 'o', "FILE", {}, "write the page to FILE instead of standard output"},
    kTagOption,
    kNoTagOption,
    kHelpOption,
};

}  // namespace

const CommandEntry kReportCommand{
    "report",
    "[FILE]...",
    0,
    kAnyNumber,
    kOptions,
    "the year of the FILEs (default: RideInfo.dat and the garage's bikes) as one HTML page"};

std::variant<ReportOptions, UsageError> report_options(const CommandLine& line,
                                                       const RiderSettings& settings) {
  auto selection = selection_options(line, settings);
  if (const auto* error = std::get_if<UsageError>(&selection)) return *error;
  ReportOptions options;
  options.settings = settings;
  options.selection = std::move(std::get<RideSelection>(selection));
  // The year is shown against the years before it and all time: every ride
  // is read.
  if (options.selection.range.from) options.year = options.selection.range.from->year;
  // Cleared only after the year has been taken from it; a range without ends lets undated rides
  // through as well.
  options.selection.range = {};
  // An empty list tells run_report() that no file was named, so that it can ask the garage for the
  // files; a default name left in it would pass for a typed one.
  if (line.operands.empty()) options.selection.files.clear();
  options.output = line.value("--output", "");
  // value() gives "" both for an option not given and for one typed with an empty value; has()
  // tells them apart.
  if (line.has("--output") && options.output.empty()) {
    return UsageError{"velotrak: invalid value '' for '--output'"};
  }
  return options;
}

int run_report(const ReportOptions& options, CommandHost& host) {
  const RiderSettings& rider = options.settings;
  // Taken once, so that the default year, the report and the wear of the parts agree on the day
  // even if the run passes midnight.
  const CalendarDate today = host.today();
  YearFigures figures(options.year.value_or(today.year), rider);
  RideSelection selection = options.selection;
  // The garage is found by way of the first file, so this name is needed before the list of files
  // is settled.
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
  // Leaves before anything is written, so a page already at the output path stays as it was when
  // no data file opens.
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
  // A failure in part of the rides or the garage still gives a page, and the status of 1 reports
  // it.
  return reading.ok() && parts.ok() ? 0 : 1;
}

}  // namespace velotrak
