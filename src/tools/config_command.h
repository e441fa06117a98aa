#pragma once

#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"

namespace velotrak {

// velotrak config [NAME [VALUE]]
extern const CommandEntry kConfigCommand;

struct ConfigOptions {
  std::string name;   // empty: list every setting
  std::string value;  // the value to set; empty: show the setting's value
  bool set = false;
};

// The options of a command line parsed against kConfigCommand. An unknown
// setting or a value it cannot take is refused, naming the allowed ones.
std::variant<ConfigOptions, UsageError> config_options(const CommandLine& line);

// Lists each setting with its value and where it came from, shows one, or
// sets one in the config file (written whole; its other lines kept).
// Returns the exit status: 0, or 1 after a failure, named on standard error.
int run_config(const ConfigOptions& options, CommandHost& host);

}  // namespace velotrak
