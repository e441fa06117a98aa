/*
 * Runs argument lists through parse_command_line and compares what comes back with a table. The
 * parser returns either a UsageError or a CommandLine, and each row says which one it expects
 * through its error field. Options and operands are flattened into strings, so that a row can
 * state them as plain text. A last test holds the usage text against the command specs.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velotrak {
namespace {

// One argument list and its outcome. When error is set, the test compares that message alone and
// the fields command, options and operands are not looked at.
struct ParseCase {
  const char* name;
  std::vector<std::string_view> args;
  std::string command;     // the subcommand ("" the program itself)
  std::string options;     // "name=value;" for each option given, in name order
  std::string operands;    // "a;b;"
  std::string error;       // the message when the line is refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. It makes a failure show the row's name instead of a dump of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, TakesWhatItShouldAndRefusesTheRest) {
  const ParseCase& c = GetParam();
  const auto parsed = parse_command_line(c.args);
  if (!c.error.empty()) {
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, c.error);
    return;
  }
  // The streamed message is evaluated only when the assertion fails, that is when the variant does
  // hold a UsageError; on a good line std::get would throw.
  ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<UsageError>(parsed).message;
  const CommandLine& line = std::get<CommandLine>(parsed);
  EXPECT_EQ(line.command->name, c.command);
  std::string options;
  // A flag has an empty value and gives "--help=;". The spelling on the command line is lost: "-h"
  // appears as "--help", and "--by week" and "--by=week" would both read "--by=week;".
  for (const auto& [name, value] : line.options) options += name + "=" + value + ";";
  EXPECT_EQ(options, c.options);
  std::string operands;
  for (const std::string& operand : line.operands) operands += operand + ";";
  EXPECT_EQ(operands, c.operands);
}

// The lambda at the end makes each row's name part of the test's name, so a new row needs a name
// that is unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLine,
    ::testing::Values(
        ParseCase{"Nothing", {}, "", "", "", ""},
        ParseCase{"Help", {"--help"}, "", "--help=;", "", ""},
        ParseCase{"ShortHelp", {"-h"}, "", "--help=;", "", ""},
        ParseCase{"Version", {"-V"}, "", "--version=;", "", ""},
        ParseCase{"UnknownOption", {"--x"}, "", "", "", "velotrak: unrecognized option '--x'"},
        ParseCase{"UnknownShortOption", {"-x"}, "", "", "", "velotrak: unrecognized option '-x'"},
        ParseCase{"StrayArgument", {"x"}, "", "", "", "velotrak: unexpected argument 'x'"},
        ParseCase{"OptionOfASubcommandAlone", {"--by", "week"}, "", "", "",
                  "velotrak: unrecognized option '--by'"},
        ParseCase{"StatsDefaults", {"stats"}, "stats", "", "", ""},
        ParseCase{"StatsEverything", {"stats", "--by", "week", "--format=json", "LOG.DAT"}, "stats",
                  "--by=week;--format=json;", "LOG.DAT;", ""},
        ParseCase{"StatsBadPeriod", {"stats", "--by", "day"}, "", "", "",
                  "velotrak: invalid value 'day' for '--by'"},
        ParseCase{"StatsValueMissing", {"stats", "--by"}, "", "", "",
                  "velotrak: option '--by' needs a value"},
        ParseCase{"StatsTwoFiles", {"stats", "a", "b"}, "", "", "",
                  "velotrak: unexpected argument 'b'"},
        ParseCase{"ExportJson", {"export", "--format", "json"}, "export", "--format=json;", "", ""},
        ParseCase{"ExportNoText", {"export", "--format", "text"}, "", "", "",
                  "velotrak: invalid value 'text' for '--format'"},
        ParseCase{"ImportTracks", {"import", "--dry-run", "--units", "mi", "a.gpx", "b.tcx"},
                  "import", "--dry-run=;--units=mi;", "a.gpx;b.tcx;", ""},
        ParseCase{"ImportFlagWithValue", {"import", "--dry-run=yes", "a.gpx"}, "", "", "",
                  "velotrak: option '--dry-run' takes no value"},
        ParseCase{"ImportNoTrack", {"import"}, "", "", "", "velotrak: import needs TRACK..."},
        ParseCase{"ImportHelpWithoutTrack", {"import", "--help"}, "import", "--help=;", "", ""},
        ParseCase{"OperandAfterDoubleDash", {"import", "--", "--odd.gpx"}, "import", "",
                  "--odd.gpx;", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The names come from command_specs(), so a subcommand or option added there fails here until
// usage_text() mentions it.
TEST(UsageText, NamesEverySubcommandAndOption) {
  const std::string text = usage_text();
  for (const CommandSpec& command : command_specs()) {
    EXPECT_NE(text.find(std::string(command.name)), std::string::npos) << command.name;
    for (const OptionSpec& option : command.options) {
      EXPECT_NE(text.find(std::string(option.name)), std::string::npos) << option.name;
    }
  }
}

}  // namespace
}  // namespace velotrak
