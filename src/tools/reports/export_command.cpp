/*
 * Writes the rides of one file to the host's output as CSV or JSON. A RideExport appends its text
 * to a single buffer, which the ride callback hands to the host whenever it has grown large
 * enough. The order is begin, one add for each ride, then finish.
 */
#include "tools/reports/export_command.h"

#include "data/file_names.h"
#include "tools/ride_reading.h"

namespace velotrak {

namespace {

constexpr Choice<ExportFormat> kFormats[] = {{"csv", ExportFormat::csv},
                                             {"json", ExportFormat::json}};
constexpr auto kFormatTexts = choice_texts(kFormats);

constexpr OptionEntry kOptions[] = {
    {"--format", 0, "FORMAT", kFormatTexts, "csv (the default) or json"},
    kHelpOption,
};

}  // namespace

const CommandEntry kExportCommand{
    "export", "[FILE]", 0, 1, kOptions,
    "the rides of FILE (default RideInfo.dat) as CSV or JSON on standard output"};

std::variant<ExportOptions, UsageError> export_options(const CommandLine& line) {
  ExportOptions options;
  // The default goes through the same lookup as a typed value, so "csv" has to stay among the
  // texts of kFormats.
  const auto format = choose(kFormats, "--format", line.value("--format", "csv"));
  if (const auto* error = std::get_if<UsageError>(&format)) return *error;
  options.format = std::get<ExportFormat>(format);
  options.file = line.operand(kDefaultFileName);
  return options;
}

int run_export(const ExportOptions& options, CommandHost& host) {
  RideExport exporter(options.format);
  std::string out;
  // The header goes out first, and is dropped with the rest when the file
  // cannot be opened.
  exporter.begin(out);
  const RideReading reading = read_rides(
      host.files(), options.file,
      [&](const RideRecord& ride) {
        exporter.add(out, ride);
        // Tested after a whole ride is added, so a piece can exceed kOutputPiece. Without the
        // clear, rides already written would go out again.
        if (out.size() >= kOutputPiece) {
          host.write_output(out);
          out.clear();
        }
      },
      [&](std::string_view damaged) { host.write_error(damaged); });
  // Only a failure to open returns early; a later one still needs finish to close the document.
  if (reading.failure && reading.failure->at_open) {
    host.write_error(reading.failure->message);
    return 1;
  }
  // Also after a failure: the rides exported form a complete document.
  exporter.finish(out);
  host.write_output(out);
  if (reading.failure) host.write_error(reading.failure->message);
  return reading.ok() ? 0 : 1;
}

}  // namespace velotrak
