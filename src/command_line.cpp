/*
 * Turns the program's arguments into a command, its options and its operands, then runs what they
 * ask for. One constexpr table of commands drives both the parser and the help text, so an option
 * entered there is parsed and listed alike. Parsing prints nothing: it returns a CommandLine or a
 * UsageError, and run_command_line writes the output and picks the exit status. A parsed line
 * points into the static table but owns its option values and operands.
 */
#include "command_line.h"

#include <array>

#include "host/standard_streams.h"
#include "start_up.h"
#include "subcommands.h"
#include "velotrak_version.h"

namespace velotrak {

namespace {

using namespace std::string_view_literals;

// The option specs keep only spans over these arrays, so the arrays need static storage; a
// temporary list would leave the spans dangling.
constexpr std::array kPeriods = {"week"sv, "month"sv, "year"sv};
constexpr std::array kStatsFormats = {"text"sv, "csv"sv, "json"sv};
constexpr std::array kExportFormats = {"csv"sv, "json"sv};
constexpr std::array kUnits = {"km"sv, "mi"sv};

constexpr OptionSpec kHelp{"--help", 'h', "", {}, "show this help and exit"};
constexpr OptionSpec kVersion{"--version", 'V', "", {}, "show the version and exit"};

constexpr std::array kProgramOptions = {kHelp, kVersion};
constexpr std::array kStatsOptions = {
    OptionSpec{"--by", 0, "PERIOD", kPeriods, "totals per week, month (the default) or year"},
    OptionSpec{"--format", 0, "FORMAT", kStatsFormats, "text (the default), csv or json"},
    kHelp,
};
constexpr std::array kExportOptions = {
    OptionSpec{"--format", 0, "FORMAT", kExportFormats, "csv (the default) or json"},
    kHelp,
};
constexpr std::array kImportOptions = {
    OptionSpec{"--file", 0, "NAME", {}, "the data file (default RideInfo.dat)"},
    OptionSpec{"--units", 0, "UNITS", kUnits, "km (the default, or VELOTRAK_UNITS) or mi"},
    OptionSpec{"--dry-run", 0, "", {}, "show what would be added, add nothing"},
    kHelp,
};

// The largest std::size_t, so the operand count never reaches it and import takes any number of
// tracks.
constexpr std::size_t kAny = ~std::size_t{0};

// The entry with the empty name must stay first, since parsing falls back to kCommands[0]. Its
// limit of 0 operands turns a mistyped subcommand such as "stat" into an unexpected argument.
constexpr std::array kCommands = {
    CommandSpec{"", "", 0, 0, kProgramOptions,
                "the ride log on an 80x25 screen, in the current directory"},
    CommandSpec{"stats", "[FILE]", 0, 1, kStatsOptions,
                "totals of the rides of FILE (default RideInfo.dat), per period, with a chart"},
    CommandSpec{"export", "[FILE]", 0, 1, kExportOptions,
                "the rides of FILE (default RideInfo.dat) as CSV or JSON on standard output"},
    CommandSpec{"import", "TRACK...", 1, kAny, kImportOptions,
                "add one ride per track of GPX, TCX or FIT recordings (gzip too) to the data file"},
};

constexpr std::string_view kTryHelp = "Try 'velotrak --help' for more information.\n";

// Returns a pointer into the static table, or null. A short option must be exactly two characters,
// so -hV is not split into -h and -V but goes unrecognized.
const OptionSpec* find_option(const CommandSpec& command, std::string_view arg) {
  for (const OptionSpec& option : command.options) {
    if (arg == option.name) return &option;
    if (option.short_name != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == option.short_name) {
      return &option;
    }
  }
  return nullptr;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// An empty choice list accepts every value, which also lets flags through with their empty one.
bool allowed(const OptionSpec& option, std::string_view value) {
  if (option.choices.empty()) return true;
  for (std::string_view choice : option.choices) {
    if (value == choice) return true;
  }
  return false;
}

}  // namespace

// An option given with an empty value, as in "--file=", yields the empty string, not `otherwise`.
std::string CommandLine::value(std::string_view option, std::string_view otherwise) const {
  const auto it = options.find(option);
  return it == options.end() ? std::string(otherwise) : it->second;
}

std::span<const CommandSpec> command_specs() { return kCommands; }

std::variant<CommandLine, UsageError> parse_command_line(std::span<const std::string_view> args) {
  CommandLine line;
  line.command = &kCommands[0];
  std::size_t i = 0;
  // A subcommand comes first, before any option.
  if (!args.empty()) {
    for (const CommandSpec& command : kCommands) {
      // Without the test for an empty name, an empty first argument would match the program's own
      // entry and be swallowed.
      if (!command.name.empty() && args[0] == command.name) {
        line.command = &command;
        i = 1;
        break;
      }
    }
  }
  bool options_end = false;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    // A lone "-" is too short to be an option and counts as an operand.
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      std::string_view inline_value;
      bool has_inline = false;
      if (arg.starts_with("--")) {
        // Splitting at the first '=' leaves later ones in the value: "--file=a=b" gives --file and
        // "a=b".
        if (const auto equals = arg.find('='); equals != std::string_view::npos) {
          inline_value = arg.substr(equals + 1);
          arg = arg.substr(0, equals);
          has_inline = true;
        }
      }
      const OptionSpec* option = find_option(*line.command, arg);
      // Quotes args[i] because arg may have lost its "=value" part by now.
      if (option == nullptr) return UsageError{"velotrak: unrecognized option " + quoted(args[i])};
      std::string value;
      if (option->value.empty()) {
        if (has_inline) {
          return UsageError{"velotrak: option " + quoted(option->name) + " takes no value"};
        }
      } else if (has_inline) {
        value = std::string(inline_value);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: in "--file --dry-run" the second word
        // becomes the file name.
        value = std::string(args[++i]);
      } else {
        return UsageError{"velotrak: option " + quoted(option->name) + " needs a value"};
      }
      if (!allowed(*option, value)) {
        return UsageError{"velotrak: invalid value " + quoted(value) + " for " + quoted(option->name)};
      }
      // Stored under the long name, so -h and --help share one entry; a repeated option keeps its
      // last value.
      line.options[std::string(option->name)] = value;
      continue;
    }
    // Tested before the append: with a maximum of 1, the second operand finds the size already at
    // 1 and is refused.
    if (line.operands.size() >= line.command->max_operands) {
      return UsageError{"velotrak: unexpected argument " + quoted(arg)};
    }
    line.operands.emplace_back(arg);
  }
  // Help is given even when operands are lacking: "import --help" parses, while plain "import" is
  // an error.
  const bool asks_for_help = line.has("--help") || line.has("--version");
  if (!asks_for_help && line.operands.size() < line.command->min_operands) {
    return UsageError{"velotrak: " + std::string(line.command->name) + " needs " +
                      std::string(line.command->operands)};
  }
  return line;
}

std::string usage_text() {
  std::string text;
  text += "Usage: velotrak [--help | --version]\n";
  for (const CommandSpec& command : kCommands) {
    if (command.name.empty()) continue;
    text += "       velotrak ";
    text += command.name;
    for (const OptionSpec& option : command.options) {
      if (option.name == "--help") continue;
      text += " [";
      text += option.name;
      if (!option.value.empty()) {
        text += ' ';
        // Listed choices replace the value's name: "[--by week|month|year]", but "[--file NAME]".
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
  text += '\n';
  for (const CommandSpec& command : kCommands) {
    text += command.name.empty() ? std::string_view("velotrak") : command.name;
    text += ": ";
    text += command.help;
    text += '\n';
    for (const OptionSpec& option : command.options) {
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
      // Pads to 22 columns so that the help texts line up. A longer left part is not cut, and the
      // space added after it still separates the two.
      if (left.size() < 22) left.resize(22, ' ');
      text += left;
      text += ' ';
      text += option.help;
      text += '\n';
    }
  }
  text += "\nWithout arguments velotrak starts the ride log on the terminal.\n";
  text += "See velotrak(1) for the keys, the data file and the environment.\n";
  return text;
}

int run_command_line(int argc, char** argv) {
  // These views refer to argv's own strings; the parser copies the values and operands it keeps.
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const auto parsed = parse_command_line(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    write_standard_error(error->message + "\n");
    write_standard_error(kTryHelp);
    return 2;
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  // Comes before the dispatch, so "import --help" with tracks imports nothing; help also wins over
  // --version.
  if (line.has("--help")) {
    write_standard_output(usage_text());
    return 0;
  }
  if (line.has("--version")) {
    write_standard_output("velotrak " VELOTRAK_VERSION "\n");
    return 0;
  }
  const std::string_view name = line.command->name;
  if (name == "stats") return run_stats_command(line);
  if (name == "export") return run_export_command(line);
  if (name == "import") return run_import_command(line);
  // Reached by every command without a branch above, so a subcommand added only to kCommands would
  // start the interactive program.
  return start_up();
}

}  // namespace velotrak
