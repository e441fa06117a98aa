/*
 * Holds the export subcommand: its entry, the reading of its options and the run. Rides pass one
 * at a time from the reader through the exporter into a text buffer, which is handed to the host
 * and emptied whenever it is large enough. The exporter begins before the first ride and finishes
 * after the last.
 */
#include "tools/reports/export_command.h"

#include "tools/reports/selection_options.h"

namespace velotrak {

namespace {

constexpr Choice<ExportFormat> kFormats[] = {{"csv", ExportFormat::csv},
                                             {"json", ExportFormat::json}};
// Derived from kFormats, so that the texts listed with the option follow the formats accepted.
constexpr auto kFormatTexts = choice_texts(kFormats);

constexpr OptionEntry kOptions[] = {
    {"--format", 0, "FORMAT", kFormatTexts, "csv (the default) or json"},
    kTagOption,
    kNoTagOption,
    kHelpOption,
};

}  // namespace

const CommandEntry kExportCommand{
    "export",
    "[FILE]...",
    0,
    kAnyNumber,
    kOptions,
    "the rides of the FILEs (default RideInfo.dat, - for standard input) as CSV or JSON on "
    "standard output"};

std::variant<ExportOptions, UsageError> export_options(const CommandLine& line,
                                                       const RiderSettings& settings) {
  ExportOptions options;
  options.settings = settings;
  // The default goes through the same lookup as a typed value, so "csv" has to stay in kFormats.
  const auto format = choose(kFormats, "--format", line.value("--format", "csv"));
  if (const auto* error = std::get_if<UsageError>(&format)) return *error;
  options.format = std::get<ExportFormat>(format);
  auto selection = selection_options(line, settings);
  if (auto* error = std::get_if<UsageError>(&selection)) return std::move(*error);
  options.selection = std::move(std::get<RideSelection>(selection));
  return options;
}

int run_export(const ExportOptions& options, CommandHost& host) {
  RideExport exporter(options.format, options.selection.files.size() > 1);
  std::string out;
  exporter.begin(out);
  const SelectionReading reading =
      read_selected_rides(host, options.selection, options.settings, [&](const LoggedRide& ride) {
        exporter.add(out, ride.ride, ride.date, ride.file);
        // Looked at after each ride, so a piece can be somewhat larger than kOutputPiece but is
        // not cut in the middle of what one ride added.
        if (out.size() >= kOutputPiece) {
          host.write_output(out);
          out.clear();
        }
      });
  // The header is dropped with the rest when no file can be read.
  if (reading.opened_files == 0) return 1;
  // Also after a failure: the rides exported form a complete document.
  exporter.finish(out);
  // Writes what is left since the last piece and the end of the document; a small export goes out
  // here in one go.
  host.write_output(out);
  return reading.ok() ? 0 : 1;
}

}  // namespace velotrak
