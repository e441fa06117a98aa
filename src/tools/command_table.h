#pragma once

#include <string>
#include <variant>

#include "tools/command_line.h"

namespace velotrak {

// The program itself: the ride log on the screen, --help and --version.
extern const CommandEntry kProgramCommand;

// velotrak help [COMMAND]: the usage of the program, or of one command, as
// --help gives it.
extern const CommandEntry kHelpCommand;

// What `velotrak help` writes for the command line: the usage of all
// commands, or of the one named; a name that is no command is refused.
std::variant<std::string, UsageError> help_text(const CommandLine& line);

// The one table of commands: the program first, then every subcommand.
// The parser, the usage text and the shell completion all read it.
CommandTable command_table();

}  // namespace velotrak
