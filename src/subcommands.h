#pragma once

#include "command_line.h"

namespace velotrak {

// The subcommands. Each reads data files with the program's own reader and
// never starts the screen; each returns the exit status (0, or 1 after a
// failure, which has been reported on standard error).
int run_stats_command(const CommandLine& line);
int run_export_command(const CommandLine& line);
int run_import_command(const CommandLine& line);

}  // namespace velotrak
