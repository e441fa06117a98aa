#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tools/command_host.h"

namespace velotrak {

// The unit of the log's distances and speeds (no unit is stored with a
// ride: the rider's setting says which one the log is kept in).
enum class Units { km, mi };
enum class WeekStart { monday, sunday };
// How a date of three numbers (12.6.91, 12-6-91, 12/6/91) is read, and the
// form in which import writes dates: month first (06-12-1991) or day first.
enum class DateOrder { month_first, day_first };

inline constexpr double kKilometresPerMile = 1.609344;

// The rider's settings. Every subcommand reads the same ones.
struct RiderSettings {
  Units units = Units::km;
  WeekStart week_start = WeekStart::monday;
  DateOrder date_order = DateOrder::month_first;
  // The distance to ride in a year as the rider gave it, and the unit it
  // was given in (nothing: the log's units); nothing when none is set.
  std::optional<double> goal;
  std::optional<Units> goal_unit;
  // The garage file's path; nothing for the default (Garage.txt beside the
  // data files).
  std::optional<std::string> garage;

  // The goal in the log's units.
  std::optional<double> goal_distance() const {
    if (!goal || !goal_unit || *goal_unit == units) return goal;
    return *goal_unit == Units::km ? *goal / kKilometresPerMile : *goal * kKilometresPerMile;
  }
};

// Where a setting's value came from.
enum class SettingSource { built_in, config_file, environment };

// The settings by name, in the order `velotrak config` lists them.
inline constexpr std::array<std::string_view, 5> kSettingNames = {"units", "week-start",
                                                                  "date-order", "goal", "garage"};

// The settings as read, with the source of each (in kSettingNames' order)
// and the config file's path (empty when there is no home to find it in).
struct SettingsReading {
  RiderSettings settings;
  std::array<SettingSource, kSettingNames.size()> sources{};
  std::string config_path;
};

// The config file: $XDG_CONFIG_HOME/velotrak/config when XDG_CONFIG_HOME is
// an absolute path, else $HOME/.config/velotrak/config; empty when neither
// is set.
std::string config_file_path(const CommandHost& host);

// The environment variable of a setting: VELOTRAK_UNITS, VELOTRAK_WEEK_START.
std::string setting_variable(std::string_view name);

// Sets the setting `name` from the text `value` ("mi", "sunday", "8000",
// "8000 km"). Returns nothing, or why the value is refused, naming the
// allowed ones: "unknown setting 'colour' (units, week-start, date-order,
// goal, garage)", "invalid value 'miles' for units (km or mi)".
std::optional<std::string> apply_setting(RiderSettings& settings, std::string_view name,
                                         std::string_view value);

// Nothing when `name` is a setting, else why it is refused: "unknown
// setting 'colour' (units, week-start, date-order, goal, garage)".
std::optional<std::string> check_setting_name(std::string_view name);

// The text of a setting's value as `velotrak config` shows it and the
// config file holds it; empty for a setting that is not set.
std::string setting_text(const RiderSettings& settings, std::string_view name);

// The config file's text with the setting `name` set to `value`: each line
// that sets it ("name = ...") becomes "name = value", keeping its line end;
// when none does, that line is added at the end. Every other line, comments
// and blank lines, stays as it is.
std::string config_text_with(std::string_view text, std::string_view name, std::string_view value);

// Reads the settings: built-in values, then the config file's lines
// (`name = value`, blank lines and lines starting with '#' passed over),
// then the environment, which wins. A config file that cannot be read, or a
// line of it that cannot be taken, is refused with the line for standard
// error: "velotrak: /home/r/.config/velotrak/config: line 3: unknown
// setting 'colour' (units, ...)".
std::variant<SettingsReading, std::string> read_settings(CommandHost& host);

}  // namespace velotrak
