/*
 * Drives the config command from its argument words to its exit status against a
 * MemoryCommandHost, whose settings stand for the environment and whose texts stand for files.
 * Each call goes through the command table's parser, then config_options, which can refuse with a
 * UsageError, then run_config, which reads and writes the host. The host keeps its state between
 * calls, so later steps of a test build on earlier ones and clear output or errors where old text
 * would mix in.
 */
#include "tools/config_command.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "tools/command_table.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

constexpr const char* kConfig = "/home/r/.config/velotrak/config";

// The command word goes in front because the parser picks the command by it. The EXPECT does not
// stop the function, but std::get throws if the line did not parse.
std::variant<ConfigOptions, UsageError> options_of(std::vector<std::string_view> args) {
  args.insert(args.begin(), "config");
  const auto line = parse_command_line(command_table(), args);
  EXPECT_TRUE(std::holds_alternative<CommandLine>(line));
  return config_options(std::get<CommandLine>(line));
}

int config(MemoryCommandHost& host, std::vector<std::string_view> args) {
  const auto options = options_of(std::move(args));
  EXPECT_TRUE(std::holds_alternative<ConfigOptions>(options));
  return run_config(std::get<ConfigOptions>(options), host);
}

TEST(Config, ListsEachSettingWithItsValueAndWhereItCameFrom) {
  MemoryCommandHost host;
  host.settings["HOME"] = "/home/r";
  host.settings["VELOTRAK_GOAL"] = "5000 mi";
  // With the goal from the environment and two settings given nowhere, the listing shows all three
  // sources: file, variable and built in.
  host.texts[kConfig] = "# mine\nunits = mi\ndate-order = day-first\n";
  EXPECT_EQ(config(host, {}), 0);
  EXPECT_EQ(host.output,
            "units       mi            config file\n"
            "week-start  monday        built in\n"
            "date-order  day-first     config file\n"
            "goal        5000 mi       VELOTRAK_GOAL\n"
            "garage      -             built in\n"
            "config file: /home/r/.config/velotrak/config\n");
  host.output.clear();
  EXPECT_EQ(config(host, {"date-order"}), 0);
  EXPECT_EQ(host.output, "day-first\n");
  EXPECT_EQ(host.errors, "");
}

TEST(Config, SetsOneSettingInTheFileAsItsValueReadsBack) {
  MemoryCommandHost host;
  // XDG_CONFIG_HOME is followed by velotrak/config directly, while HOME needs .config in between.
  host.settings["XDG_CONFIG_HOME"] = "/x";
  EXPECT_EQ(config(host, {"goal", "8000km"}), 0);
  EXPECT_EQ(host.texts["/x/velotrak/config"], "goal = 8000 km\n");
  // Setting a second name keeps the goal line and adds its own after it.
  EXPECT_EQ(config(host, {"units", "mi"}), 0);
  EXPECT_EQ(host.texts["/x/velotrak/config"], "goal = 8000 km\nunits = mi\n");
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(host.output, "");
  // The environment still wins, and the rider is told so.
  host.settings["VELOTRAK_UNITS"] = "km";
  // The shadowed setting is a notice and no failure, so the status stays 0.
  EXPECT_EQ(config(host, {"units", "mi"}), 0);
  EXPECT_EQ(host.errors, "velotrak: VELOTRAK_UNITS is set and wins over the config file\n");
}

TEST(Config, AnUnknownNameOrValueIsRefusedWithTheAllowedOnes) {
  const struct {
    std::vector<std::string_view> args;
    const char* message;
    // clang-format off
  } cases[] = {
      {{"colour", "red"},
       "velotrak: unknown setting 'colour' (units, week-start, date-order, goal, garage)"},
      {{"colour"}, "velotrak: unknown setting 'colour' (units, week-start, date-order, goal, garage)"},
      {{"units", "miles"}, "velotrak: invalid value 'miles' for units (km or mi)"},
      {{"week-start", "friday"}, "velotrak: invalid value 'friday' for week-start (monday or sunday)"},
      {{"goal", "0"}, "velotrak: invalid value '0' for goal (a distance per year, as 8000 or 5000 mi)"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The refusal comes from config_options, before run_config, so no host is needed here.
    const auto options = options_of(c.args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(options)) << c.message;
    EXPECT_EQ(std::get<UsageError>(options).message, c.message);
  }
}

// A file that cannot be read or written is named, and nothing is written
// over what could not be read; a damaged file is named with its line when
// listed, and can still be mended by setting the value.
TEST(Config, FailuresAreNamed) {
  MemoryCommandHost host;
  host.settings["HOME"] = "/home/r";
  // A text that begins with '!' makes the host fail the read with the rest as the reason.
  host.texts[kConfig] = "!Permission denied";
  EXPECT_EQ(config(host, {"units", "mi"}), 1);
  EXPECT_EQ(host.errors, std::string("velotrak: ") + kConfig + ": Permission denied\n");
  EXPECT_EQ(host.texts[kConfig], "!Permission denied");

  host.errors.clear();
  host.texts[kConfig] = "units = miles\n";
  EXPECT_EQ(config(host, {}), 1);
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(host.errors, std::string("velotrak: ") + kConfig +
                             ": line 1: invalid value 'miles' for units (km or mi)\n");
  EXPECT_EQ(config(host, {"units", "mi"}), 0);
  EXPECT_EQ(host.texts[kConfig], "units = mi\n");

  host.errors.clear();
  // Reading still works here and only the write fails, so the file keeps the units = mi of the
  // step before.
  host.unwritable[kConfig] = "Read-only file system";
  EXPECT_EQ(config(host, {"units", "km"}), 1);
  EXPECT_EQ(host.errors, std::string("velotrak: ") + kConfig + ": Read-only file system\n");
  EXPECT_EQ(host.texts[kConfig], "units = mi\n");

  MemoryCommandHost homeless;
  EXPECT_EQ(config(homeless, {"units", "mi"}), 1);
  EXPECT_EQ(homeless.errors, "velotrak: no config file: neither XDG_CONFIG_HOME nor HOME is set\n");
}

}  // namespace
}  // namespace velotrak
