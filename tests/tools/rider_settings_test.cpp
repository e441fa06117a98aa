/*
 * Checks how each setting gets its value from an environment variable, the config file or the
 * built-in default, in that order of precedence, and how one setting is written back into the
 * file's text. The tests fill two maps of a MemoryCommandHost, settings for the variables and
 * texts for file contents by path, then read everything through read_settings. That gives either a
 * reading with the source of each value or one error message. The rewriting test needs no host, as
 * it works from text to text.
 */
#include "tools/rider_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

// The path that follows from HOME=/home/r. A test that stores text under it must set HOME too, or
// the file is not found there.
constexpr const char* kConfig = "/home/r/.config/velotrak/config";

// On an error this records a failure and returns a default reading, so the test goes on instead of
// throwing from std::get.
SettingsReading read_ok(MemoryCommandHost& host) {
  auto reading = read_settings(host);
  if (const auto* error = std::get_if<std::string>(&reading)) {
    ADD_FAILURE() << *error;
    return {};
  }
  return std::get<SettingsReading>(reading);
}

std::string read_error(MemoryCommandHost& host) {
  auto reading = read_settings(host);
  if (const auto* error = std::get_if<std::string>(&reading)) return *error;
  // Matches no expected message, so a reading that wrongly succeeds shows up in the comparison.
  return "(read)";
}

TEST(RiderSettings, WhereTheConfigFileIs) {
  MemoryCommandHost host;
  EXPECT_EQ(config_file_path(host), "");
  host.settings["HOME"] = "/home/r";
  EXPECT_EQ(config_file_path(host), kConfig);
  // Only an absolute directory counts; a relative one falls back to HOME.
  host.settings["XDG_CONFIG_HOME"] = "relative/is/ignored";
  EXPECT_EQ(config_file_path(host), kConfig);
  host.settings["XDG_CONFIG_HOME"] = "/x/cfg";
  EXPECT_EQ(config_file_path(host), "/x/cfg/velotrak/config");
}

TEST(RiderSettings, TheEnvironmentWinsOverTheFileWhichWinsOverTheBuiltIn) {
  MemoryCommandHost host;
  host.settings["HOME"] = "/home/r";
  SettingsReading reading = read_ok(host);  // no file: the built-in values
  EXPECT_EQ(reading.settings.units, Units::km);
  EXPECT_EQ(reading.sources[0], SettingSource::built_in);

  // Mixes a CRLF line end, outer spaces and an '=' without spaces, all of which the reader has to
  // tolerate.
  host.texts[kConfig] =
      "# my settings\n\nunits = mi\r\n  week-start=sunday  \ndate-order = day-first\ngoal = 8000 "
      "km\n";
  reading = read_ok(host);
  EXPECT_EQ(reading.settings.units, Units::mi);
  EXPECT_EQ(reading.settings.week_start, WeekStart::sunday);
  EXPECT_EQ(reading.settings.date_order, DateOrder::day_first);
  // The goal keeps the unit it was written in and is converted on request to the units setting,
  // here miles: 8000 km is about 4971 mi. Its text stays 8000 km.
  EXPECT_NEAR(*reading.settings.goal_distance(), 8000 / kKilometresPerMile, 1e-9);
  EXPECT_EQ(setting_text(reading.settings, "goal"), "8000 km");
  // The index follows the order units, week-start, date-order, goal, garage, so 0 is units and 4
  // is garage, which the file does not set.
  EXPECT_EQ(reading.sources[0], SettingSource::config_file);
  EXPECT_EQ(reading.sources[4], SettingSource::built_in);

  host.settings["VELOTRAK_UNITS"] = "km";
  // A goal without a unit; with units now km it comes out as 5000 unchanged.
  host.settings["VELOTRAK_GOAL"] = "5000";
  reading = read_ok(host);
  EXPECT_EQ(reading.settings.units, Units::km);
  EXPECT_EQ(*reading.settings.goal_distance(), 5000);
  EXPECT_EQ(reading.sources[0], SettingSource::environment);
  EXPECT_EQ(reading.sources[1], SettingSource::config_file);
  EXPECT_EQ(reading.sources[3], SettingSource::environment);
}

TEST(RiderSettings, ADamagedFileIsRefusedNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
    // clang-format off
  } cases[] = {
      {"units = km\ncolour = red\n",
       "line 2: unknown setting 'colour' (units, week-start, date-order, goal, garage)"},
      {"units = miles", "line 1: invalid value 'miles' for units (km or mi)"},
      {"\n\nweek-start = tuesday", "line 3: invalid value 'tuesday' for week-start (monday or sunday)"},
      {"goal = -5", "line 1: invalid value '-5' for goal (a distance per year, as 8000 or 5000 mi)"},
      {"goal = lots", "line 1: invalid value 'lots' for goal (a distance per year, as 8000 or 5000 mi)"},
      {"units km", "line 1: not a setting: 'name = value'"},
  };
  // clang-format on
  for (const auto& c : cases) {
    MemoryCommandHost host;
    host.settings["HOME"] = "/home/r";
    host.texts[kConfig] = c.text;
    EXPECT_EQ(read_error(host), std::string("velotrak: ") + kConfig + ": " + c.error + "\n");
  }
}

TEST(RiderSettings, AnUnreadableFileOrABadVariableIsRefused) {
  MemoryCommandHost host;
  host.settings["HOME"] = "/home/r";
  // A leading '!' makes the host fail the read, with the rest as the reason.
  host.texts[kConfig] = "!Permission denied";
  EXPECT_EQ(read_error(host), std::string("velotrak: ") + kConfig + ": Permission denied\n");
  // The unreadable file is an error by itself, so it has to go before the variable can be the only
  // cause.
  host.texts.clear();
  host.settings["VELOTRAK_DATE_ORDER"] = "ymd";
  EXPECT_EQ(read_error(host),
            "velotrak: VELOTRAK_DATE_ORDER: invalid value 'ymd' for date-order "
            "(month-first or day-first)\n");
}

// Setting one value rewrites the lines that set it and keeps every other
// line as the rider wrote it.
TEST(RiderSettings, SettingAValueKeepsTheOtherLines) {
  const struct {
    const char* text;
    const char* name;
    const char* value;
    // The full text expected, line ends included. A replaced line loses its indentation and odd
    // spacing but keeps its own \r\n, and a setting that no line sets is appended at the end.
    // Names match as a whole, so units-x is left alone.
    const char* written;
  } cases[] = {
      {"", "units", "mi", "units = mi\n"},
      {"# my settings\nunits=km\n\ngoal = 8000\n", "units", "mi",
       "# my settings\nunits = mi\n\ngoal = 8000\n"},
      // A comment that names the setting is a comment.
      {"# units = km\n", "units", "mi", "# units = km\nunits = mi\n"},
      // No line end after the last line: one is put before the new line.
      {"goal = 8000", "units", "mi", "goal = 8000\nunits = mi\n"},
      {"  units =\tkm  \r\nweek-start = monday\r\n", "units", "mi",
       "units = mi\r\nweek-start = monday\r\n"},
      // Every line that sets it, so that no later line wins over the new one.
      {"units = km\nunits = km\n", "units", "mi", "units = mi\nunits = mi\n"},
      // A damaged line of the same setting is mended, another stays.
      {"units = miles\ncolour\n", "units", "mi", "units = mi\ncolour\n"},
      {"units-x = 1\n", "units", "mi", "units-x = 1\nunits = mi\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config_text_with(c.text, c.name, c.value), c.written) << c.text;
  }
}

}  // namespace
}  // namespace velotrak
