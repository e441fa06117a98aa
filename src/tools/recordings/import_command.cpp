/*
 * Defines the import subcommand: its table of options, the turning of a parsed command line into
 * ImportCommandOptions, and the run itself. import_options() only checks and converts, returning
 * the first usage error it meets, so a bad unit or tag is reported before any recording is
 * touched. run_import_command() then adds what is known only at run time, namely the clock, the
 * rider's settings and the console, and hands everything to run_import(), whose result is the exit
 * status.
 */
#include "tools/recordings/import_command.h"

#include "data/file_names.h"
#include "tools/recordings/import_data_file.h"
#include "tools/recordings/import_tags.h"
#include "tools/rider_settings.h"

namespace velotrak {

namespace {

// One table serves the option, the environment variable and, through kUnitTexts, the choices
// listed for --units, so a unit added here reaches all three.
constexpr Choice<DistanceUnit> kUnits[] = {{"km", DistanceUnit::kilometres},
                                           {"mi", DistanceUnit::miles}};
constexpr auto kUnitTexts = choice_texts(kUnits);

// The names must match the strings import_options() looks up, since nothing else ties the two
// together.
constexpr OptionEntry kOptions[] = {
    {"--file", 0, "NAME", {}, "the data file (default RideInfo.dat)"},
    {"--units", 0, "UNITS", kUnitTexts, "km or mi (default: the units setting, else km)"},
    {"--tag", 0, "TAG", {}, "tag every ride: bike:gravel, #commute (repeatable)"},
    {"--dry-run", 0, "", {}, "show what would be added, add nothing"},
    {"--all-sports", 0, "", {}, "take every sport, not only bicycle rides"},
    kHelpOption,
};

}  // namespace

const CommandEntry kImportCommand{
    "import",
    "RECORDING...",
    1,
    kAnyNumber,
    kOptions,
    "add the rides of GPX, TCX and FIT recordings and folders (gzip too) to the data file"};

std::variant<ImportCommandOptions, UsageError> import_options(const CommandLine& line,
                                                              const CommandHost& host) {
  ImportCommandOptions options;
  // The option comes first: when it is given, VELOTRAK_UNITS is not even read, so a bad value
  // there does no harm.
  if (line.has("--units")) {
    const auto unit = choose(kUnits, "--units", line.value("--units", ""));
    if (const auto* error = std::get_if<UsageError>(&unit)) return *error;
    options.import.unit = std::get<DistanceUnit>(unit);
    // Tells run_import_command() to keep this unit instead of taking the one from the rider's
    // settings.
    options.units_given = true;
  } else if (const auto setting = host.environment("VELOTRAK_UNITS")) {
    const auto unit = choose(kUnits, "VELOTRAK_UNITS", *setting);
    if (std::holds_alternative<UsageError>(unit)) {
      // The error from choose() is replaced by one that names the variable and its value, since
      // the user typed no such option on this command line.
      return UsageError{"velotrak: VELOTRAK_UNITS: '" + *setting + "' is neither km nor mi"};
    }
    options.import.unit = std::get<DistanceUnit>(unit);
  }
  for (const std::string& tag : line.values("--tag")) {
    const std::optional<std::string> text = import_tag_text(tag);
    // One bad tag refuses the whole command, so no rides are added with only some of their tags.
    // What is stored is the text import_tag_text() returns, not the argument as typed.
    if (!text) return UsageError{"velotrak: import: '" + tag + "' is no tag"};
    options.import.tags.push_back(*text);
  }
  options.import.dry_run = line.has("--dry-run");
  options.import.all_sports = line.has("--all-sports");
  options.import.data_file_name = line.value("--file", kDefaultFileName);
  options.recordings = line.operands;
  return options;
}

int run_import_command(const ImportCommandOptions& options, CommandHost& host,
                       RecordingHost& recordings) {
  // The messages go to the subcommand's standard output and error; the
  // progress is shown when standard error is a terminal.
  class Console final : public ImportConsole {
   public:
    // Whether standard error is a terminal is asked once, and that answer holds for the whole run.
    Console(CommandHost& host, const RecordingHost& recordings)
        : host_(host), terminal_(recordings.error_is_terminal()) {}
    void output(std::string_view text) override { host_.write_output(text); }
    void error(std::string_view text) override { host_.write_error(text); }
    bool error_is_terminal() override { return terminal_; }

   private:
    CommandHost& host_;
    bool terminal_;
  } console(host, recordings);
  ImportRideFile data(host.files(), options.import.data_file_name);
  // A copy, because the options are const and the time, the unit and the date order are still to
  // be filled in.
  ImportOptions import = options.import;
  import.now = recordings.now();
  const auto settings = read_settings(host);
  // Unreadable settings end the command with status 1 before run_import() is called, so no ride is
  // imported with a guessed unit or date order.
  if (const auto* error = std::get_if<std::string>(&settings)) {
    host.write_error(*error);
    return 1;
  }
  const RiderSettings& rider = std::get<SettingsReading>(settings).settings;
  if (!options.units_given) {
    import.unit = rider.units == Units::mi ? DistanceUnit::miles : DistanceUnit::kilometres;
  }
  import.date_order = rider.date_order;
  // The data file and the console are locals of this function, so the hosts must not be kept
  // beyond the call to run_import().
  ImportHosts hosts{recordings.recordings(), recordings.folders(), recordings.zone(), data,
                    console};
  return run_import(options.recordings, import, hosts);
}

}  // namespace velotrak
