/*
 * Returns zero for every run, without looking at either argument.
 */
#include "console/command_shell.h"
// STUB
namespace velotrak {
int PosixCommandShell::run(const std::string&, const std::vector<std::string>&) { return 0; }
}  // namespace velotrak
