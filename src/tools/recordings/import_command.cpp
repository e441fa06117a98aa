#include "tools/recordings/import_command.h"

#include "base/fatal_error.h"
#include "data/file_names.h"
#include "tools/recordings/import_data_file.h"
#include "tools/ride_reading.h"

namespace velotrak {

namespace {

constexpr Choice<DistanceUnit> kUnits[] = {{"km", DistanceUnit::kilometres},
                                           {"mi", DistanceUnit::miles}};
constexpr auto kUnitTexts = choice_texts(kUnits);

constexpr OptionEntry kOptions[] = {
    {"--file", 0, "NAME", {}, "the data file (default RideInfo.dat)"},
    {"--units", 0, "UNITS", kUnitTexts, "km (the default, or VELOTRAK_UNITS) or mi"},
    {"--dry-run", 0, "", {}, "show what would be added, add nothing"},
    kHelpOption,
};

}  // namespace

const CommandEntry kImportCommand{
    "import", "TRACK...", 1, kAnyNumber, kOptions,
    "add one ride per track of GPX, TCX or FIT recordings (gzip too) to the data file"};

std::variant<ImportCommandOptions, UsageError> import_options(const CommandLine& line,
                                                              const CommandHost& host) {
  ImportCommandOptions options;
  if (line.has("--units")) {
    const auto unit = choose(kUnits, "--units", line.value("--units", ""));
    if (const auto* error = std::get_if<UsageError>(&unit)) return *error;
    options.import.unit = std::get<DistanceUnit>(unit);
  } else if (const auto setting = host.environment("VELOTRAK_UNITS")) {
    const auto unit = choose(kUnits, "VELOTRAK_UNITS", *setting);
    if (std::holds_alternative<UsageError>(unit)) {
      return UsageError{"velotrak: VELOTRAK_UNITS: '" + *setting + "' is neither km nor mi"};
    }
    options.import.unit = std::get<DistanceUnit>(unit);
  }
  options.import.dry_run = line.has("--dry-run");
  options.import.data_file_name = line.value("--file", kDefaultFileName);
  options.recordings = line.operands;
  return options;
}

int run_import_command(const ImportCommandOptions& options, CommandHost& host,
                       ChunkReader& recordings, GpsbabelRunner& gpsbabel) {
  const std::string& name = options.import.data_file_name;
  DataFileRides existing(host.files(), name);
  DataFileAppend sink(host.files(), name);
  ImportReport report;
  int status = 0;
  try {
    status = run_import(options.recordings, options.import, existing, sink, recordings, gpsbabel,
                        report);
    sink.finish();
  } catch (const FatalError& error) {
    // The data file itself failed: damaged (the line of the ride that could
    // not be read), or not to be opened or written.
    const std::optional<std::uint64_t> where =
        line_of_failure(existing.file(), error, existing.start());
    host.write_output(report.output);
    host.write_error(report.errors);
    host.write_error(failure_line(name, error, where));
    return 1;
  }
  host.write_output(report.output);
  host.write_error(report.errors);
  return status;
}

}  // namespace velotrak
