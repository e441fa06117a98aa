#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velotrak {

// One option of a command: --name (and -x), a flag or one with a value,
// the values it allows (any when none are listed).
struct OptionSpec {
  std::string_view name;       // "--by"
  char short_name = 0;         // 'h' for -h; 0 when there is none
  std::string_view value;      // the value's name in the usage ("FILE"); empty for a flag
  std::span<const std::string_view> choices;
  std::string_view help;
};

// The program itself (name "") or one of its subcommands.
struct CommandSpec {
  std::string_view name;
  std::string_view operands;  // the operands in the usage, "[FILE]"
  std::size_t min_operands = 0;
  std::size_t max_operands = 0;
  std::span<const OptionSpec> options;
  std::string_view help;
};

// What the command line asks for: a command, the options given (by their
// long name; a flag's value is empty) and the operands.
struct CommandLine {
  const CommandSpec* command = nullptr;
  std::map<std::string, std::string, std::less<>> options;
  std::vector<std::string> operands;

  bool has(std::string_view option) const { return options.find(option) != options.end(); }
  std::string value(std::string_view option, std::string_view otherwise) const;
};

// A command line that cannot be taken: the message for standard error
// ("velotrak: unrecognized option '--x'"), to be followed by the hint.
struct UsageError {
  std::string message;
};

// The commands of the program, the first the program itself.
std::span<const CommandSpec> command_specs();

// Parses the arguments after the program's name. "--name=value" and
// "--name value" both give a value; "--" ends the options.
std::variant<CommandLine, UsageError> parse_command_line(std::span<const std::string_view> args);

// The text of --help.
std::string usage_text();

// Runs what the command line asks for and returns the exit status: the
// interactive program without arguments, --help, --version, a subcommand;
// 2 for a command line that cannot be taken.
int run_command_line(int argc, char** argv);

}  // namespace velotrak
