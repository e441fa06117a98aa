#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "tools/command_table.h"
#include "tools/memory_command_host.h"
#include "tools/rider_settings.h"

namespace velotrak {

// Runs a report's command line as the program does: parsed against the
// command table, the settings read from the host, its options taken, then
// run. A command line that is refused writes its message to the errors and
// gives 2.
template <auto options_of, auto run_command>
int run_command_line(MemoryCommandHost& host, std::vector<std::string_view> args) {
  const auto line = parse_command_line(command_table(), args);
  if (const auto* error = std::get_if<UsageError>(&line)) {
    host.errors += error->message + "\n";
    return 2;
  }
  const auto settings = read_settings(host);
  if (const auto* error = std::get_if<std::string>(&settings)) {
    host.errors += *error;
    return 1;
  }
  const auto options =
      options_of(std::get<CommandLine>(line), std::get<SettingsReading>(settings).settings);
  if (const auto* error = std::get_if<UsageError>(&options)) {
    host.errors += error->message + "\n";
    return 2;
  }
  return run_command(std::get<0>(options), host);
}

}  // namespace velotrak
