/*
 * Runs argument lists through parse_command_line with the program's own command table and checks
 * what comes out: a CommandLine, or a UsageError with its message. A table of cases covers single
 * lines, and further tests cover repeated options, the usage text and the help command. The help
 * texts are compared character by character, so a change to a command's options or wording needs
 * the same change in the strings here.
 */
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/command_table.h"
#include "tools/reports/stats_command.h"

namespace velotrak {
namespace {

// One argument list and what must come of it. A case with an error expects a refusal, and its
// command, options and operands are then not compared; those cases leave them empty.
struct ParseCase {
  const char* name;
  // The views point into string literals, which outlive every copy that the test framework makes
  // of a case.
  std::vector<std::string_view> args;
  std::string command;   // the subcommand ("" the program itself)
  // Options appear under their long names, so "-h" is expected as "--help=;". A flag has an empty
  // value: "--dry-run --units mi" gives "--dry-run=;--units=mi;".
  std::string options;   // "name=value;" for each option given, in name order
  std::string operands;  // "a;b;"
  std::string error;     // the message when the line is refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Has no state of its own; it ties the cases to the one test body below.
class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, TakesWhatItShouldAndRefusesTheRest) {
  const ParseCase& c = GetParam();
  const auto parsed = parse_command_line(command_table(), c.args);
  // For a refused line the exact message is the whole result, so the test stops here. Going on
  // would ask for a CommandLine that parsed does not hold.
  if (!c.error.empty()) {
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, c.error);
    return;
  }
  // The message after << is evaluated only when the assertion fails. That matters because
  // std::get<UsageError> would throw for a line that was parsed as it should be.
  ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<UsageError>(parsed).message;
  const CommandLine& line = std::get<CommandLine>(parsed);
  // A line without a subcommand has a command too, the program's own entry with an empty name, so
  // the pointer can be followed in every accepted case.
  EXPECT_EQ(line.command->name, c.command);
  std::string options;
  // The expected strings rely on this loop going in name order, not in the order of the arguments.
  for (const auto& [name, value] : line.options) options += name + "=" + value + ";";
  EXPECT_EQ(options, c.options);
  std::string operands;
  // The semicolon after each operand keeps the counts apart: no operand gives "", while one empty
  // operand would give ";".
  for (const std::string& operand : line.operands) operands += operand + ";";
  EXPECT_EQ(operands, c.operands);
}

// Many cases differ from a neighbour in one rule. stats takes two files, check refuses the second.
// "--format json" and "--format=json" mean the same, but a flag takes no "=yes". text is a format
// for stats and not for export, and "--by" is unknown until stats has been named. import needs a
// recording unless --help is given, and after "--" even "--odd.gpx" is an operand. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLine,
    // clang-format off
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
        ParseCase{"StatsTwoFiles", {"stats", "a", "b"}, "stats", "", "a;b;", ""},
        ParseCase{"CheckTwoFiles", {"check", "a", "b"}, "", "", "",
                  "velotrak: unexpected argument 'b'"},
        ParseCase{"ExportJson", {"export", "--format", "json"}, "export", "--format=json;", "", ""},
        ParseCase{"ExportNoText", {"export", "--format", "text"}, "", "", "",
                  "velotrak: invalid value 'text' for '--format'"},
        ParseCase{"ImportTracks", {"import", "--dry-run", "--units", "mi", "a.gpx", "b.tcx"},
                  "import", "--dry-run=;--units=mi;", "a.gpx;b.tcx;", ""},
        ParseCase{"ImportFlagWithValue", {"import", "--dry-run=yes", "a.gpx"}, "", "", "",
                  "velotrak: option '--dry-run' takes no value"},
        ParseCase{"ImportNoTrack", {"import"}, "", "", "", "velotrak: import needs RECORDING..."},
        ParseCase{"ImportHelpWithoutTrack", {"import", "--help"}, "import", "--help=;", "", ""},
        ParseCase{"OperandAfterDoubleDash", {"import", "--", "--odd.gpx"}, "import", "",
                  "--odd.gpx;", ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

// An option given again: its last value stands, every value is kept in
// order for the options that are repeatable.
TEST(ParseCommandLine, ARepeatedOptionKeepsEveryValueInOrder) {
  // Both ways to give a value are mixed, and --no-tag follows --tag, so that neither the spelling
  // nor the similar name can send a value to the wrong list.
  const std::vector<std::string_view> args = {"stats", "--tag", "b", "--tag=a", "--no-tag", "c"};
  const auto parsed = parse_command_line(command_table(), args);
  ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
  const CommandLine& line = std::get<CommandLine>(parsed);
  // "b" before "a" is the order of the arguments; a sorted list would fail here.
  EXPECT_EQ(line.values("--tag"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(line.values("--no-tag"), std::vector<std::string>{"c"});
  // An option that was not given has an empty list, so callers can loop over it without asking
  // first.
  EXPECT_EQ(line.values("--by"), std::vector<std::string>{});
  // Of the two values "b" and "a" the later one counts, although values returns both.
  EXPECT_EQ(line.value("--tag", ""), "a");
}

// The usage as a reader sees it on a terminal of 80 columns: every command
// with its options and their values, then each command's help.
TEST(UsageText, SaysHowEveryCommandIsCalled) {
  // The usage lines wrap before column 80 and continue under the first option: "       velotrak
  // stats " is 22 characters long, so its next lines start with 22 blanks. The help below wraps
  // under the text after the command's name and starts each option's description after 23
  // characters. The same option is written in two ways: the usage spells out the choices, "--by
  // week|month|year|bike", where the help has "--by GROUP". Short forms such as "-o" are in the
  // help alone. Both parts list the commands in the same order.
  EXPECT_EQ(usage_text(command_table()),
            "Usage: velotrak [--help | --version]\n"
            "       velotrak stats [--by week|month|year|bike] [--format text|csv|json]\n"
            "                      [--compare] [--year YYYY] [--from DATE] [--to DATE]\n"
            "                      [--tag NAME] [--no-tag NAME] [FILE]...\n"
            "       velotrak records [--year YYYY] [--format text|json] [--tag NAME]\n"
            "                        [--no-tag NAME] [FILE]...\n"
            "       velotrak progress [--years N] [--goal DISTANCE] [--tag NAME]\n"
            "                         [--no-tag NAME] [FILE]...\n"
            "       velotrak calendar [--year YYYY] [--tag NAME] [--no-tag NAME] [FILE]...\n"
            "       velotrak report [--year YYYY] [--output FILE] [--tag NAME]\n"
            "                       [--no-tag NAME] [FILE]...\n"
            "       velotrak export [--format csv|json] [--tag NAME] [--no-tag NAME]\n"
            "                       [FILE]...\n"
            "       velotrak import [--file NAME] [--units km|mi] [--tag TAG] [--dry-run]\n"
            "                       [--all-sports] RECORDING...\n"
            "       velotrak check [--no-warn KIND] [FILE]\n"
            "       velotrak edit [--garage] [FILE]\n"
            "       velotrak parts [--format text|json] [--bike NAME] [--tag NAME]\n"
            "                      [--no-tag NAME] [--garage FILE] [--every N UNIT]\n"
            "                      [--date DATE] [FILE]... | add BIKE PART [WHAT]\n"
            "       velotrak config [NAME [VALUE]]\n"
            "       velotrak help [COMMAND]\n"
            "\n"
            "velotrak: the ride log on an 80x25 screen, in the current directory\n"
            "  -h, --help           show this help and exit\n"
            "  -V, --version        show the version and exit\n"
            "stats: totals of the rides of the FILEs (default RideInfo.dat, - for standard\n"
            "       input), per period with a chart, or per bike\n"
            "  --by GROUP           totals per week, month (the default), year or bike\n"
            "  --format FORMAT      text (the default), csv or json, with --compare too\n"
            "  --compare            compare the same days of the years; with --year, by month\n"
            "  --year YYYY          only the rides of that year\n"
            "  --from DATE          only the rides on DATE or after (YYYY-MM-DD or 6-12-91)\n"
            "  --to DATE            only the rides on DATE or before\n"
            "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
            "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
            "  -h, --help           show this help and exit\n"
            "records: the records of the rides of the FILEs: longest, fastest, biggest day to\n"
            "         year, streaks and the Eddington number, each with its FILE:LINE (of the\n"
            "         biggest day, week, month and year: that period's longest ride)\n"
            "  --year YYYY          the records of that year only\n"
            "  --format FORMAT      text (the default) or json\n"
            "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
            "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
            "  -h, --help           show this help and exit\n"
            "progress: the distance of this year and the years before, added up day by day,\n"
            "          as a chart with the goal and the pace\n"
            "  --years N            N years, counting this one (1 to 6, default 6)\n"
            "  --goal DISTANCE      the year's goal, as 8000 or 5000mi (default: the setting)\n"
            "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
            "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
            "  -h, --help           show this help and exit\n"
            "calendar: a year of the rides of the FILEs as a calendar of weeks, each day\n"
            "          shaded by its distance, with the month totals and the current and\n"
            "          longest week streaks of the whole log\n"
            "  --year YYYY          that year (the default: the current one)\n"
            "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
            "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
            "  -h, --help           show this help and exit\n"
            "report: the year of the FILEs (default: RideInfo.dat and the garage's bikes) as\n"
            "        one HTML page\n"
            "  --year YYYY          the year to show (default: the current one)\n"
            "  -o, --output FILE    write the page to FILE instead of standard output\n"
            "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
            "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
            "  -h, --help           show this help and exit\n"
            "export: the rides of the FILEs (default RideInfo.dat, - for standard input) as\n"
            "        CSV or JSON on standard output\n"
            "  --format FORMAT      csv (the default) or json\n"
            "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
            "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
            "  -h, --help           show this help and exit\n"
            "import: add the rides of GPX, TCX and FIT recordings and folders (gzip too) to\n"
            "        the data file\n"
            "  --file NAME          the data file (default RideInfo.dat)\n"
            "  --units UNITS        km or mi (default: the units setting, else km)\n"
            "  --tag TAG            tag every ride: bike:gravel, #commute (repeatable)\n"
            "  --dry-run            show what would be added, add nothing\n"
            "  --all-sports         take every sport, not only bicycle rides\n"
            "  -h, --help           show this help and exit\n"
            "check: check every line of FILE (default RideInfo.dat, - for standard input) and\n"
            "       name what is wrong\n"
            "  --no-warn KIND       leave out the warnings [KIND] (several: KIND,KIND)\n"
            "  -h, --help           show this help and exit\n"
            "edit: edit the rides of FILE (default RideInfo.dat) in $VISUAL or $EDITOR\n"
            "  --garage             edit the garage (default: the setting, else Garage.txt)\n"
            "  -h, --help           show this help and exit\n"
            "parts: the parts on the bikes of the garage, their wear and when they are due\n"
            "  --format FORMAT      text (the default) or json\n"
            "  --bike NAME          only the parts of the bike NAME\n"
            "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
            "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
            "  --garage FILE        the garage (default: the garage setting, else Garage.txt)\n"
            "  --every N UNIT       add: the service interval (3000 km, 100 h, 6 months)\n"
            "  --date DATE          add: the day it happened (default today)\n"
            "  -h, --help           show this help and exit\n"
            "config: list the settings (units, week-start, date-order, goal, garage) and\n"
            "        where each comes from, show one, or set NAME to VALUE in the config file\n"
            "  -h, --help           show this help and exit\n"
            "help: the usage of velotrak, or of COMMAND, as --help shows it\n"
            "  -h, --help           show this help and exit\n"
            "\n"
            "Without arguments velotrak starts the ride log on the terminal.\n"
            "See velotrak(1) for the keys, the data file and the environment.\n");
}

// Three ways to the same texts are held together: the text made directly from a command's entry,
// "help" with that command's name, and "help" alone, which must equal the full usage.
TEST(UsageText, OneCommandsUsageAndHelpAboutIt) {
  // The lines about stats are the same as in the full usage above, so an option changed there has
  // to be changed here too. Only the frame differs: "Usage:" stands in front of stats itself, and
  // the last line is a shorter pointer to the manual.
  const std::string stats =
      "Usage: velotrak stats [--by week|month|year|bike] [--format text|csv|json]\n"
      "                      [--compare] [--year YYYY] [--from DATE] [--to DATE]\n"
      "                      [--tag NAME] [--no-tag NAME] [FILE]...\n"
      "\n"
      "stats: totals of the rides of the FILEs (default RideInfo.dat, - for standard\n"
      "       input), per period with a chart, or per bike\n"
      "  --by GROUP           totals per week, month (the default), year or bike\n"
      "  --format FORMAT      text (the default), csv or json, with --compare too\n"
      "  --compare            compare the same days of the years; with --year, by month\n"
      "  --year YYYY          only the rides of that year\n"
      "  --from DATE          only the rides on DATE or after (YYYY-MM-DD or 6-12-91)\n"
      "  --to DATE            only the rides on DATE or before\n"
      "  --tag NAME           only the rides with tag NAME or NAME:VALUE (repeatable)\n"
      "  --no-tag NAME        leave out the rides with tag NAME (repeatable)\n"
      "  -h, --help           show this help and exit\n"
      "\n"
      "See velotrak(1) for more.\n";
  EXPECT_EQ(command_usage_text(kStatsCommand), stats);
  // For lines that are known to parse: std::get throws on a UsageError, which fails the test at
  // once. The arguments are views of literals, so they stay valid for the whole call.
  const auto parsed = [](std::vector<std::string_view> args) {
    return std::get<CommandLine>(parse_command_line(command_table(), args));
  };
  // help_text returns either the text or a UsageError, so std::get also checks here that the
  // command was found.
  EXPECT_EQ(std::get<std::string>(help_text(parsed({"help", "stats"}))), stats);
  EXPECT_EQ(std::get<std::string>(help_text(parsed({"help"}))), usage_text(command_table()));
  // The parser accepts "statistics" as an ordinary operand of help, or the lambda would throw.
  // Whether such a command exists is decided later, in help_text.
  const auto unknown = help_text(parsed({"help", "statistics"}));
  ASSERT_TRUE(std::holds_alternative<UsageError>(unknown));
  // The message names help after the program, unlike the parser's own "velotrak: unexpected
  // argument 'x'", because the refusal comes from the command and not from the parsing.
  EXPECT_EQ(std::get<UsageError>(unknown).message, "velotrak: help: no command 'statistics'");
}

}  // namespace
}  // namespace velotrak
