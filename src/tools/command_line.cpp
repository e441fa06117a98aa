#include "tools/command_line.h"

#include <optional>

namespace velotrak {

namespace {

const OptionEntry* find_option(const CommandEntry& command, std::string_view arg) {
  for (const OptionEntry& option : command.options) {
    if (arg == option.name) return &option;
    if (option.short_name != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == option.short_name) {
      return &option;
    }
  }
  return nullptr;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool allowed(const OptionEntry& option, std::string_view value) {
  if (option.choices.empty()) return true;
  for (std::string_view choice : option.choices) {
    if (value == choice) return true;
  }
  return false;
}

// Takes the option at args[i] (moving i past its value) into `line`, or
// says why it cannot be taken.
std::optional<UsageError> take_option(std::span<const std::string_view> args, std::size_t& i,
                                      CommandLine& line) {
  std::string_view arg = args[i];
  std::string_view inline_value;
  bool has_inline = false;
  if (arg.starts_with("--")) {
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      inline_value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      has_inline = true;
    }
  }
  const OptionEntry* option = find_option(*line.command, arg);
  if (option == nullptr) return UsageError{"velotrak: unrecognized option " + quoted(args[i])};
  std::string value;
  if (option->value.empty()) {
    if (has_inline) return UsageError{"velotrak: option " + quoted(option->name) + " takes no value"};
  } else if (has_inline) {
    value = std::string(inline_value);
  } else if (i + 1 < args.size()) {
    value = std::string(args[++i]);
  } else {
    return UsageError{"velotrak: option " + quoted(option->name) + " needs a value"};
  }
  if (!allowed(*option, value)) {
    return UsageError{"velotrak: invalid value " + quoted(value) + " for " + quoted(option->name)};
  }
  line.options[std::string(option->name)] = value;
  return std::nullopt;
}

void append_synopsis(std::string& text, const CommandEntry& command) {
  text += "       velotrak ";
  text += command.name;
  for (const OptionEntry& option : command.options) {
    if (option.name == kHelpOption.name) continue;
    text += " [";
    text += option.name;
    if (!option.value.empty()) {
      text += ' ';
      if (option.choices.empty()) {
        text += option.value;
      } else {
        for (std::size_t c = 0; c < option.choices.size(); ++c) {
          if (c > 0) text += '|';
          text += option.choices[c];
        }
      }
    }
    text += ']';
  }
  text += ' ';
  text += command.operands;
  text += '\n';
}

void append_option_lines(std::string& text, const CommandEntry& command) {
  for (const OptionEntry& option : command.options) {
    std::string left = "  ";
    if (option.short_name != 0) {
      left += '-';
      left += option.short_name;
      left += ", ";
    }
    left += option.name;
    if (!option.value.empty()) {
      left += ' ';
      left += option.value;
    }
    if (left.size() < 22) left.resize(22, ' ');
    text += left;
    text += ' ';
    text += option.help;
    text += '\n';
  }
}

}  // namespace

std::string CommandLine::value(std::string_view option, std::string_view otherwise) const {
  const auto it = options.find(option);
  return it == options.end() ? std::string(otherwise) : it->second;
}

std::variant<CommandLine, UsageError> parse_command_line(CommandTable commands,
                                                         std::span<const std::string_view> args) {
  CommandLine line;
  line.command = commands.front();
  std::size_t i = 0;
  // A subcommand comes first, before any option.
  if (!args.empty()) {
    for (const CommandEntry* command : commands.subspan(1)) {
      if (args[0] == command->name) {
        line.command = command;
        i = 1;
        break;
      }
    }
  }
  bool options_end = false;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      if (auto error = take_option(args, i, line)) return *error;
    } else if (line.operands.size() >= line.command->max_operands) {
      return UsageError{"velotrak: unexpected argument " + quoted(arg)};
    } else {
      line.operands.emplace_back(arg);
    }
  }
  const bool asks_for_help = line.has("--help") || line.has("--version");
  if (!asks_for_help && line.operands.size() < line.command->min_operands) {
    return UsageError{"velotrak: " + std::string(line.command->name) + " needs " +
                      std::string(line.command->operands)};
  }
  return line;
}

std::string usage_text(CommandTable commands) {
  std::string text = "Usage: velotrak [--help | --version]\n";
  for (const CommandEntry* command : commands.subspan(1)) append_synopsis(text, *command);
  text += '\n';
  for (const CommandEntry* command : commands) {
    text += command->name.empty() ? std::string_view("velotrak") : command->name;
    text += ": ";
    text += command->help;
    text += '\n';
    append_option_lines(text, *command);
  }
  text += "\nWithout arguments velotrak starts the ride log on the terminal.\n";
  text += "See velotrak(1) for the keys, the data file and the environment.\n";
  return text;
}

std::string command_usage_text(const CommandEntry& command) {
  std::string synopsis;
  append_synopsis(synopsis, command);
  std::string text = "Usage: " + synopsis.substr(synopsis.find("velotrak")) + '\n';
  text += command.name;
  text += ": ";
  text += command.help;
  text += '\n';
  append_option_lines(text, command);
  text += "\nSee velotrak(1) for more.\n";
  return text;
}

}  // namespace velotrak
