// The composition root's entry: the command line decides between the ride
// log on the screen and one of the subcommands, each given the host's real
// objects.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/fatal_error.h"
#include "host/posix_command_host.h"
#include "host/posix_edit_host.h"
#include "host/posix_recording_host.h"
#include "host/signals.h"
#include "host/standard_streams.h"
#include "start_up.h"
#include "tools/command_table.h"
#include "tools/logbook/check_command.h"
#include "tools/logbook/edit_command.h"
#include "tools/recordings/import_command.h"
#include "tools/reports/export_command.h"
#include "tools/reports/stats_command.h"
#include "velotrak_version.h"

namespace velotrak {

namespace {

// A command line that cannot be taken: two lines on standard error, status 2.
int refuse(const UsageError& error) {
  write_standard_error(error.message + "\n");
  write_standard_error(kTryHelp);
  return 2;
}

// Runs a subcommand with its typed options, or refuses what it does not take.
template <typename Options, typename Run>
int run_with(const std::variant<Options, UsageError>& options, Run run) {
  if (const auto* error = std::get_if<UsageError>(&options)) return refuse(*error);
  return run(std::get<Options>(options));
}

// What the command line asks for but the screen: --help, --version or a
// subcommand.
int dispatch(const CommandLine& line, PosixCommandHost& host) {
  if (line.has("--help")) {
    host.write_output(line.command == &kProgramCommand ? usage_text(command_table())
                                                       : command_usage_text(*line.command));
    return 0;
  }
  if (line.has("--version")) {
    host.write_output("velotrak " VELOTRAK_VERSION "\n");
    return 0;
  }
  if (line.command == &kHelpCommand) {
    return run_with(help_text(line), [&](const std::string& text) {
      host.write_output(text);
      return 0;
    });
  }
  if (line.command == &kStatsCommand) {
    return run_with(stats_options(line),
                    [&](const StatsOptions& options) { return run_stats(options, host); });
  }
  if (line.command == &kExportCommand) {
    return run_with(export_options(line),
                    [&](const ExportOptions& options) { return run_export(options, host); });
  }
  if (line.command == &kCheckCommand) {
    return run_with(check_options(line),
                    [&](const CheckOptions& options) { return run_check(options, host); });
  }
  if (line.command == &kEditCommand) {
    return run_with(edit_options(line), [&](const EditOptions& options) {
      // The editor runs as a child that a break or an end request ends
      // first, and the wait for the file's lock acts on them too.
      signals::install();
      PosixEditHost edit;
      return run_edit(options, host, edit);
    });
  }
  return run_with(import_options(line, host), [&](const ImportCommandOptions& options) {
    PosixRecordingHost recordings;
    return run_import_command(options, host, recordings);
  });
}

// A subcommand, and the failure of its standard output: "velotrak:
// standard output: No space left on device", status 1 (quietly for a pipe
// whose reader has gone).
int run_subcommand(const CommandLine& line) {
  signals::ignore_write_signals();
  PosixCommandHost host;
  try {
    const int status = dispatch(line, host);
    host.finish_output();
    return status;
  } catch (const ProgramEnd&) {
    return 1;  // a break or an end request: the subcommand did not finish
  } catch (const FatalError& error) {
    if (!host.output_broken()) {
      const std::string reason =
          error.host_reason().empty() ? std::string(error_message(error.code())) : error.host_reason();
      write_standard_error("velotrak: " + reason + "\n");
    }
    return 1;
  }
}

int run(std::span<const std::string_view> args) {
  const auto parsed = parse_command_line(command_table(), args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) return refuse(*error);
  const CommandLine& line = std::get<CommandLine>(parsed);
  if (line.command == &kProgramCommand && !line.has("--help") && !line.has("--version")) {
    return start_up();
  }
  return run_subcommand(line);
}

}  // namespace

}  // namespace velotrak

int main(int argc, char** argv) {
  velotrak::reserve_standard_streams();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return velotrak::run(args);
}
