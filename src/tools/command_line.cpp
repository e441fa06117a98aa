/*
 * Matches the program's arguments against a table of commands and writes the usage text from that
 * same table, so what is accepted and what is shown agree. Parsing settles the command first,
 * because take_option looks each option up in that command's own list. An option taken is filed
 * under its long name, which is the key that value and values search by. The first argument that
 * cannot be taken ends the parse with a UsageError instead of a CommandLine. The usage functions
 * build one string, and synopses and descriptions get their line breaks in append_wrapped.
 */
#include "tools/command_line.h"

#include <optional>
#include <string>
#include <vector>

namespace velotrak {

namespace {

// Names must match in full: a shortened long name is not found, and neither are joined short
// options, since "-hV" has three characters. The pointer returned points into the command's own
// option list.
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

// A flag passes here with its empty value as long as it lists no choices.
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
    // Only the first '=' splits, so "--tag=a=b" gives the value "a=b". A short option is not split
    // at all: "-x=1" is looked up whole and not found.
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      inline_value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      has_inline = true;
    }
  }
  const OptionEntry* option = find_option(*line.command, arg);
  if (option == nullptr) return UsageError{"velotrak: unrecognized option " + quoted(args[i])};
  std::string value;
  // has_inline tells "--file=", which gives an empty value, from "--file", which takes the next
  // argument.
  if (option->value.empty()) {
    if (has_inline)
      return UsageError{"velotrak: option " + quoted(option->name) + " takes no value"};
  } else if (has_inline) {
    value = std::string(inline_value);
  } else if (i + 1 < args.size()) {
    // The next argument is taken whatever it looks like, even "--" or another option. Moving i
    // here keeps the caller's loop from reading it again as an argument of its own.
    value = std::string(args[++i]);
  } else {
    return UsageError{"velotrak: option " + quoted(option->name) + " needs a value"};
  }
  if (!allowed(*option, value)) {
    return UsageError{"velotrak: invalid value " + quoted(value) + " for " + quoted(option->name)};
  }
  // The copy into repeated has to come before the move into options, which leaves value
  // unspecified. A flag stores an empty string in both, which is enough for has to find it.
  line.repeated[std::string(option->name)].push_back(value);
  line.options[std::string(option->name)] = std::move(value);
  return std::nullopt;
}

// The usage is written for a terminal of 80 columns.
constexpr std::size_t kUsageWidth = 80;

// Appends `words` after `lead`, one blank between them, and a line end;
// a word that would pass the usage's width begins a new line, indented by
// `indent` blanks.
void append_wrapped(std::string& text, std::string_view lead, const std::vector<std::string>& words,
                    std::size_t indent) {
  std::size_t column = lead.size();
  text += lead;
  bool first = true;
  for (const std::string& word : words) {
    // At column 76 a word of 3 fits (76 + 1 + 3 = 80) and one of 4 goes to the next line. The
    // first word stays beside the lead, which brings its own blank, and a word wider than the line
    // is kept whole.
    if (!first && column + 1 + word.size() > kUsageWidth) {
      text += '\n';
      text.append(indent, ' ');
      column = indent;
    } else if (!first) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    first = false;
  }
  text += '\n';
}

// "[--by week|month|year]" for an option with choices, "[--file NAME]",
// "[--dry-run]".
std::string synopsis_item(const OptionEntry& option) {
  std::string item = "[";
  item += option.name;
  if (!option.value.empty()) {
    item += ' ';
    if (option.choices.empty()) {
      item += option.value;
    } else {
      for (std::size_t c = 0; c < option.choices.size(); ++c) {
        if (c > 0) item += '|';
        item += option.choices[c];
      }
    }
  }
  return item + ']';
}

// "velotrak NAME [options] OPERANDS" after `lead`, its continuation lines
// under the first option.
void append_synopsis(std::string& text, std::string_view lead, const CommandEntry& command) {
  std::vector<std::string> words = {"velotrak", std::string(command.name)};
  for (const OptionEntry& option : command.options) {
    // The option common to all commands is left out of the synopsis to keep it short;
    // append_option_lines still lists it.
    if (option.name != kHelpOption.name) words.push_back(synopsis_item(option));
  }
  if (!command.operands.empty()) words.emplace_back(command.operands);
  // For "stats" after a lead of 7 characters the indent is 7 + 9 + 5 + 1 = 22, the column where
  // its first option starts.
  append_wrapped(text, lead, words,
                 lead.size() + std::string_view("velotrak ").size() + command.name.size() + 1);
}

// "NAME: what it does", continued under its first word.
void append_command_help(std::string& text, const CommandEntry& command) {
  std::vector<std::string> words;
  std::string_view help = command.help;
  while (!help.empty()) {
    const std::size_t blank = help.find(' ');
    words.emplace_back(help.substr(0, blank));
    // After the last word blank is npos, and the empty view ends the loop.
    help = blank == std::string_view::npos ? std::string_view() : help.substr(blank + 1);
  }
  std::string lead(command.name.empty() ? std::string_view("velotrak") : command.name);
  lead += ": ";
  append_wrapped(text, lead, words, lead.size());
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
    // The help text starts after 22 characters and a blank. A longer left part is not cut; it
    // pushes its own help text to the right.
    if (left.size() < 22) left.resize(22, ' ');
    text += left;
    text += ' ';
    text += option.help;
    text += '\n';
  }
}

}  // namespace

// `otherwise` stands in only for an option that was not given; one given with an empty value
// returns the empty string.
std::string CommandLine::value(std::string_view option, std::string_view otherwise) const {
  const auto it = options.find(option);
  return it == options.end() ? std::string(otherwise) : it->second;
}

std::vector<std::string> CommandLine::values(std::string_view option) const {
  const auto it = repeated.find(option);
  return it == repeated.end() ? std::vector<std::string>() : it->second;
}

std::variant<CommandLine, UsageError> parse_command_line(CommandTable commands,
                                                         std::span<const std::string_view> args) {
  CommandLine line;
  // The table must hold at least the program's entry, which stays the command when no subcommand
  // is named.
  line.command = commands.front();
  std::size_t i = 0;
  // A subcommand comes first, before any option.
  if (!args.empty()) {
    // Only the first argument can name a subcommand: in "--help stats" the command stays the
    // program, which takes no operands, so "stats" is refused.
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
      // A lone "-" is too short to be an option and counts as an operand, as does a second "--".
      options_end = true;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      // The limit is tested before an operand is added, so max_operands is never exceeded.
      if (auto error = take_option(args, i, line)) return *error;
    } else if (line.operands.size() >= line.command->max_operands) {
      return UsageError{"velotrak: unexpected argument " + quoted(arg)};
    } else {
      line.operands.emplace_back(arg);
    }
  }
  // Asking for help or the version excuses missing operands, but not surplus ones or unknown
  // options, which have already been refused.
  const bool asks_for_help = line.has("--help") || line.has("--version");
  if (!asks_for_help && line.operands.size() < line.command->min_operands) {
    return UsageError{"velotrak: " + std::string(line.command->name) + " needs " +
                      std::string(line.command->operands)};
  }
  return line;
}

std::string usage_text(CommandTable commands) {
  std::string text = "Usage: velotrak [--help | --version]\n";
  // The program's own entry is skipped here because the fixed first line is its synopsis; the loop
  // below includes it.
  for (const CommandEntry* command : commands.subspan(1))
    append_synopsis(text, "       ", *command);
  text += '\n';
  for (const CommandEntry* command : commands) {
    append_command_help(text, *command);
    append_option_lines(text, *command);
  }
  text += "\nWithout arguments velotrak starts the ride log on the terminal.\n";
  text += "See velotrak(1) for the keys, the data file and the environment.\n";
  return text;
}

std::string command_usage_text(const CommandEntry& command) {
  std::string text;
  append_synopsis(text, "Usage: ", command);
  text += '\n';
  append_command_help(text, command);
  append_option_lines(text, command);
  text += "\nSee velotrak(1) for more.\n";
  return text;
}

}  // namespace velotrak
