// The composition root's entry: the command line decides between the ride
// log on the screen and one of the subcommands, each given the host's real
// objects.
#include <new>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/fatal_error.h"
#include "host/file_lock.h"
#include "host/posix_command_host.h"
#include "host/signals.h"
#include "host/standard_streams.h"
#include "start_up.h"
#include "subcommands.h"
#include "tools/command_table.h"
#include "velotrak_version.h"

namespace velotrak {

namespace {

// What the command line asks for but the screen: --help, --version, help
// or a subcommand of the table.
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
    const auto text = help_text(line);
    if (const auto* error = std::get_if<UsageError>(&text)) return refuse(*error);
    host.write_output(std::get<std::string>(text));
    return 0;
  }
  return find_subcommand(line.command)->run(line, host);
}

// A subcommand, and what ends it early, for every subcommand alike: the
// failure of its standard output ("velotrak: standard output: No space
// left on device", status 1, quietly for a pipe whose reader has gone);
// SIGINT, SIGTERM or SIGHUP, on which it stops at its next step, its lock
// released and its temporary files removed as the stack unwinds (status
// 128 + the signal: 130, 143, 129); and memory that runs out ("velotrak:
// out of memory", status 1).
int run_subcommand(const CommandLine& line) {
  signals::install_for_subcommands();
  set_lock_wait_notice(true);
  PosixCommandHost host;
  try {
    const int status = dispatch(line, host);
    host.finish_output();
    return status;
  } catch (const ProgramEnd&) {
    const int signal_number = signals::end_signal();
    return signal_number != 0 ? 128 + signal_number : 1;
  } catch (const std::bad_alloc&) {
    write_standard_error("velotrak: out of memory\n");
    return 1;
  } catch (const FatalError& error) {
    if (!host.output_broken()) {
      const std::string reason = error.host_reason().empty()
                                     ? std::string(error_message(error.code()))
                                     : error.host_reason();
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
