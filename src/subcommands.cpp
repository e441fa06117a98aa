#include "subcommands.h"

#include <variant>

#include "host/posix_edit_host.h"
#include "host/posix_recording_host.h"
#include "host/signals.h"
#include "host/standard_streams.h"
#include "tools/config_command.h"
#include "tools/garage/parts_command.h"
#include "tools/logbook/check_command.h"
#include "tools/logbook/edit_command.h"
#include "tools/recordings/import_command.h"
#include "tools/reports/calendar_command.h"
#include "tools/reports/export_command.h"
#include "tools/reports/html/report_command.h"
#include "tools/reports/progress_command.h"
#include "tools/reports/records_command.h"
#include "tools/reports/stats_command.h"
#include "tools/rider_settings.h"

namespace velotrak {

namespace {

// Runs a subcommand with its typed options, or refuses what it does not take.
template <typename Options, typename Run>
int run_with(const std::variant<Options, UsageError>& options, Run run) {
  if (const auto* error = std::get_if<UsageError>(&options)) return refuse(*error);
  return run(std::get<Options>(options));
}

// A subcommand that needs nothing of the host but the CommandHost.
template <auto options_of, auto run_command>
int plain(const CommandLine& line, PosixCommandHost& host) {
  return run_with(options_of(line),
                  [&](const auto& options) { return run_command(options, host); });
}

// A subcommand whose options take the rider's settings: a config file
// that cannot be read or taken ends it before anything is read (status 1).
template <auto options_of, auto run_command>
int with_settings(const CommandLine& line, PosixCommandHost& host) {
  const auto reading = read_settings(host);
  if (const auto* error = std::get_if<std::string>(&reading)) {
    host.write_error(*error);
    return 1;
  }
  const RiderSettings& settings = std::get<SettingsReading>(reading).settings;
  return run_with(options_of(line, settings),
                  [&](const auto& options) { return run_command(options, host); });
}

int edit(const CommandLine& line, PosixCommandHost& host) {
  return run_with(edit_options(line), [&](const EditOptions& options) {
    // The editor runs as a child that a break or an end request ends
    // first, and the wait for the file's lock acts on them too.
    PosixEditHost editor;
    return run_edit(options, host, editor);
  });
}

int import(const CommandLine& line, PosixCommandHost& host) {
  return run_with(import_options(line, host), [&](const ImportCommandOptions& options) {
    PosixRecordingHost recordings;
    return run_import_command(options, host, recordings);
  });
}

constexpr Subcommand kSubcommands[] = {
    {&kStatsCommand, with_settings<stats_options, run_stats>},
    {&kReportCommand, with_settings<report_options, run_report>},
    {&kExportCommand, with_settings<export_options, run_export>},
    {&kImportCommand, import},
    {&kCheckCommand, with_settings<check_options, run_check>},
    {&kEditCommand, edit},
    {&kPartsCommand, with_settings<parts_options, run_parts>},
    {&kRecordsCommand, with_settings<records_options, run_records>},
    {&kProgressCommand, with_settings<progress_options, run_progress>},
    {&kCalendarCommand, with_settings<calendar_options, run_calendar>},
    {&kConfigCommand, plain<config_options, run_config>},
};

}  // namespace

std::span<const Subcommand> subcommands() { return kSubcommands; }

const Subcommand* find_subcommand(const CommandEntry* command) {
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.entry == command) return &subcommand;
  }
  return nullptr;
}

int refuse(const UsageError& error) {
  write_standard_error(error.message + "\n");
  write_standard_error(kTryHelp);
  return 2;
}

}  // namespace velotrak
