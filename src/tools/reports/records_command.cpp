/*
 * Checks the arguments of the records command and writes the riding records as a table or as JSON.
 * records_options settles the format first and the selection of rides second, and stops at the
 * first error. run_records passes each ride that is read to a RecordKeeper, asks it for the
 * finished records once the reading is over, and builds the whole output in a string before
 * writing it.
 */
#include "tools/reports/records_command.h"

#include "tools/reports/records_report.h"
#include "tools/reports/ride_records.h"
#include "tools/reports/selection_options.h"
#include "tools/reports/stats_report.h"

namespace velotrak {

namespace {

constexpr Choice<bool> kFormats[] = {{"text", false}, {"json", true}};
// Derived from kFormats, so the values listed for the option and those that choose() accepts
// cannot drift apart.
constexpr auto kFormatTexts = choice_texts(kFormats);

constexpr OptionEntry kOptions[] = {
    {"--year", 0, "YYYY", {}, "the records of that year only"},
    {"--format", 0, "FORMAT", kFormatTexts, "text (the default) or json"},
    kTagOption,
    kNoTagOption,
    kHelpOption,
};

}  // namespace

const CommandEntry kRecordsCommand{
    "records",
    "[FILE]...",
    0,
    kAnyNumber,
    kOptions,
    "the records of the rides of the FILEs: longest, fastest, biggest day to year, streaks and "
    "the Eddington number, each with its FILE:LINE (of the biggest day, week, month and year: "
    "that period's longest ride)"};

std::variant<RecordsOptions, UsageError> records_options(const CommandLine& line,
                                                         const RiderSettings& settings) {
  RecordsOptions options;
  options.settings = settings;
  // An absent option counts as "text", so the default passes through the same table as a typed
  // value.
  const auto format = choose(kFormats, "--format", line.value("--format", "text"));
  if (const auto* error = std::get_if<UsageError>(&format)) return *error;
  options.json = std::get<bool>(format);
  auto selection = selection_options(line, settings);
  if (auto* error = std::get_if<UsageError>(&selection)) return std::move(*error);
  options.selection = std::move(std::get<RideSelection>(selection));
  return options;
}

int run_records(const RecordsOptions& options, CommandHost& host) {
  // The keeper needs the units from the start: the shortest ride that counts for the fastest
  // average depends on them.
  RecordKeeper keeper(options.settings.units);
  const SelectionReading reading = read_selected_rides(
      host, options.selection, options.settings, [&](const LoggedRide& ride) { keeper.add(ride); });
  if (reading.opened_files == 0) return 1;
  // Today decides which streaks are current, and the week start decides which days add up to a
  // week.
  const RideRecords records = keeper.records(host.today(), options.settings.week_start);
  std::string out;
  if (options.json) {
    append_records_json(out, records, options.selection, options.settings.units);
  } else {
    // Only the text form depends on the locale; the JSON branch is not told of it.
    const bool utf8 = host.locale_is_utf8();
    append_records_text(out, records,
                        printable_name(selection_head(options.selection, reading), utf8),
                        options.settings.units, utf8);
  }
  host.write_output(out);
  // Failures beside at least one opened file still give a report, but the status is 1.
  return reading.ok() ? 0 : 1;
}

}  // namespace velotrak
