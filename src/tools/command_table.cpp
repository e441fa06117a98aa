/*
 * Defines the table that parsing and usage text work from, along with the entries for the program
 * itself and for help. Entries are kept by address, so a parsed command can be recognized by
 * comparing pointers.
 */
#include "tools/command_table.h"

#include "tools/config_command.h"
#include "tools/garage/parts_command.h"
#include "tools/logbook/check_command.h"
#include "tools/logbook/edit_command.h"
#include "tools/recordings/import_command.h"
#include "tools/reports/calendar_command.h"
#include "tools/reports/export_command.h"
#include "tools/reports/html/report_command.h"
#include "tools/reports/progress_command.h"
#include "tools/reports/records_command.h"
#include "tools/reports/stats_command.h"

namespace velotrak {

namespace {

constexpr OptionEntry kProgramOptions[] = {
    kHelpOption,
    {"--version", 'V', "", {}, "show the version and exit"},
};

constexpr OptionEntry kHelpCommandOptions[] = {kHelpOption};

// The program's entry must stay first: the parser takes the front as its default and matches names
// only after it. The rest appear in the usage in this order. A new subcommand also needs a row in
// kSubcommands, where its runner is found.
constexpr const CommandEntry* kCommands[] = {
    &kProgramCommand, &kStatsCommand,  &kRecordsCommand, &kProgressCommand, &kCalendarCommand,
    &kReportCommand,  &kExportCommand, &kImportCommand,  &kCheckCommand,    &kEditCommand,
    &kPartsCommand,   &kConfigCommand, &kHelpCommand};

}  // namespace

const CommandEntry kProgramCommand{
    "", "", 0, 0, kProgramOptions, "the ride log on an 80x25 screen, in the current directory"};

const CommandEntry kHelpCommand{
    "help", "[COMMAND]",         0,
    1,      kHelpCommandOptions, "the usage of velotrak, or of COMMAND, as --help shows it"};

CommandTable command_table() { return kCommands; }

std::variant<std::string, UsageError> help_text(const CommandLine& line) {
  if (line.operands.empty()) return usage_text(command_table());
  const std::string& name = line.operands.front();
  for (const CommandEntry* command : command_table()) {
    // The test for an empty name keeps `help ""` from matching the program's entry, so it is
    // refused like an unknown command.
    if (!command->name.empty() && command->name == name) return command_usage_text(*command);
  }
  return UsageError{"velotrak: help: no command '" + name + "'"};
}

}  // namespace velotrak
