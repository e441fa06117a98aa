#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velotrak {

// One option of a command: --name (and -x), a flag or one with a value,
// the values it allows (any when none are listed).
struct OptionEntry {
  std::string_view name;   // "--by"
  char short_name = 0;     // 'h' for -h; 0 when there is none
  std::string_view value;  // the value's name in the usage ("FILE"); empty for a flag
  std::span<const std::string_view> choices;
  std::string_view help;
};

// The program itself (name "") or one of its subcommands: one entry of the
// command table that the parser, the usage text and the shell completion
// read.
struct CommandEntry {
  std::string_view name;
  std::string_view operands;  // the operands in the usage, "[FILE]"
  std::size_t min_operands = 0;
  std::size_t max_operands = 0;
  std::span<const OptionEntry> options;
  std::string_view help;
};

inline constexpr std::size_t kAnyNumber = ~std::size_t{0};

// The option every command has.
inline constexpr OptionEntry kHelpOption{"--help", 'h', "", {}, "show this help and exit"};

// What the command line asks for: a command, the options given (by their
// long name; a flag's value is empty; an option given twice has its last
// value) and the operands.
struct CommandLine {
  const CommandEntry* command = nullptr;
  std::map<std::string, std::string, std::less<>> options;
  // Every value of each option, in the order given, for the options that
  // may be repeated (--tag A --tag B).
  std::map<std::string, std::vector<std::string>, std::less<>> repeated;
  std::vector<std::string> operands;

  bool has(std::string_view option) const { return options.find(option) != options.end(); }
  std::string value(std::string_view option, std::string_view otherwise) const;
  // Every value given for `option`, in order; none when it is not given.
  std::vector<std::string> values(std::string_view option) const;
  // The first operand, or `otherwise` when there is none.
  std::string operand(std::string_view otherwise) const {
    return operands.empty() ? std::string(otherwise) : operands.front();
  }
};

// A command line that cannot be taken: the message for standard error
// ("velotrak: unrecognized option '--x'"), to be followed by kTryHelp.
struct UsageError {
  std::string message;
};

inline constexpr std::string_view kTryHelp = "Try 'velotrak --help' for more information.\n";

// The table of commands: the program itself first, then its subcommands.
using CommandTable = std::span<const CommandEntry* const>;

// Parses the arguments after the program's name against `commands`. A
// subcommand's name comes first; "--name=value" and "--name value" both
// give a value; "--" ends the options.
std::variant<CommandLine, UsageError> parse_command_line(CommandTable commands,
                                                         std::span<const std::string_view> args);

// The text of --help for the whole table.
std::string usage_text(CommandTable commands);

// The text of `velotrak COMMAND --help` (and `velotrak help COMMAND`): the
// command's synopsis, what it does and its options.
std::string command_usage_text(const CommandEntry& command);

// A value among a command's fixed choices, with what it stands for.
template <typename T>
struct Choice {
  std::string_view text;
  T value;
};

// The texts of `choices`, for an OptionEntry: one table gives both.
template <typename T, std::size_t N>
constexpr std::array<std::string_view, N> choice_texts(const Choice<T> (&choices)[N]) {
  std::array<std::string_view, N> texts{};
  for (std::size_t i = 0; i < N; ++i) texts[i] = choices[i].text;
  return texts;
}

// What `text` stands for among `choices`, or a UsageError naming `option`
// for a text that is none of them.
template <typename T, std::size_t N>
std::variant<T, UsageError> choose(const Choice<T> (&choices)[N], std::string_view option,
                                   std::string_view text) {
  for (const Choice<T>& choice : choices) {
    if (choice.text == text) return choice.value;
  }
  return UsageError{"velotrak: invalid value '" + std::string(text) + "' for '" +
                    std::string(option) + "'"};
}

}  // namespace velotrak
