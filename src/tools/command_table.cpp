#include "tools/command_table.h"

#include "tools/recordings/import_command.h"
#include "tools/reports/export_command.h"
#include "tools/reports/stats_command.h"

namespace velotrak {

namespace {

constexpr OptionEntry kProgramOptions[] = {
    kHelpOption,
    {"--version", 'V', "", {}, "show the version and exit"},
};

constexpr const CommandEntry* kCommands[] = {&kProgramCommand, &kStatsCommand, &kExportCommand,
                                             &kImportCommand};

}  // namespace

const CommandEntry kProgramCommand{"", "", 0, 0, kProgramOptions,
                                   "the ride log on an 80x25 screen, in the current directory"};

CommandTable command_table() { return kCommands; }

}  // namespace velotrak
