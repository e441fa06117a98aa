#pragma once

#include <string>

#include "tools/command_line.h"

namespace velotrak {

enum class CompletionShell { bash, zsh, fish };

// The shell's completion of velotrak's command lines, made from the command
// table: the subcommands with their help, each one's options, the values
// an option allows (its choices; files for a FILE or NAME), and its
// operands (files, or the commands for help's COMMAND). Installed where
// the shell looks for completions:
//   bash  share/bash-completion/completions/velotrak
//   zsh   share/zsh/vendor-completions/_velotrak
//   fish  share/fish/vendor_completions.d/velotrak.fish
std::string completion_script(CompletionShell shell, CommandTable commands);

}  // namespace velotrak
