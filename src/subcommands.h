#pragma once

#include <span>

#include "host/posix_command_host.h"
#include "tools/command_line.h"

namespace velotrak {

// A subcommand of the command table and what runs it on the real host: its
// options parsed from the command line, then the command itself. Returns
// the exit status (2 for options it does not take).
struct Subcommand {
  const CommandEntry* entry;
  int (*run)(const CommandLine& line, PosixCommandHost& host);
};

// Every subcommand of the command table but `help`, which the dispatch
// answers itself.
std::span<const Subcommand> subcommands();

// The runner of `command`; nothing for the program itself and for help.
const Subcommand* find_subcommand(const CommandEntry* command);

// A command line that cannot be taken: the message and kTryHelp on standard
// error; returns 2.
int refuse(const UsageError& error);

}  // namespace velotrak
