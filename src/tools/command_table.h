#pragma once

#include "tools/command_line.h"

namespace velotrak {

// The program itself: the ride log on the screen, --help and --version.
extern const CommandEntry kProgramCommand;

// The one table of commands: the program first, then every subcommand.
// The parser, the usage text and the shell completion all read it.
CommandTable command_table();

}  // namespace velotrak
