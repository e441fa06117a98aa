#include "subcommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/command_table.h"

namespace velotrak {
namespace {

// A command added to the table but not to the root's runners would parse and
// then have nothing to run it; one runner too many would never be reached.
TEST(Subcommands, EveryCommandOfTheTableHasOneRunnerAndNoRunnerIsOutsideIt) {
  std::set<std::string> listed;
  for (const CommandEntry* command : command_table()) {
    if (command == &kProgramCommand || command == &kHelpCommand) {
      EXPECT_EQ(find_subcommand(command), nullptr) << command->name;
      continue;
    }
    listed.insert(std::string(command->name));
    const Subcommand* subcommand = find_subcommand(command);
    ASSERT_NE(subcommand, nullptr) << "no runner for '" << command->name << "'";
    EXPECT_NE(subcommand->run, nullptr) << command->name;
  }
  std::set<std::string> run;
  for (const Subcommand& subcommand : subcommands()) {
    EXPECT_TRUE(run.insert(std::string(subcommand.entry->name)).second)
        << "two runners for '" << subcommand.entry->name << "'";
  }
  EXPECT_EQ(run, listed);
}

}  // namespace
}  // namespace velotrak
