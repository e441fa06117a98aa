/*
 * Gathers the rider's settings from a config file and the environment, and rewrites single
 * settings in the file's text. read_settings applies the file's lines first and the variables
 * second, both through apply_setting, so the two sources meet the same checks. A refusal travels
 * up as an optional string, empty on success, and the callers put the place in front of it: a line
 * of the file or a variable. Positions in kSettingNames index the record of where each setting
 * came from.
 */
#include "tools/rider_settings.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace velotrak {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return is taken off at the end only, which makes CR LF files read like LF files.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string all_names() {
  std::string names;
  for (const std::string_view name : kSettingNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::string refused(std::string_view value, std::string_view name, std::string_view allowed) {
  return "invalid value '" + std::string(value) + "' for " + std::string(name) + " (" +
         std::string(allowed) + ")";
}

// A goal: a positive number, with the unit it is in or not ("8000",
// "5000 mi").
std::optional<std::string> apply_goal(RiderSettings& settings, std::string_view value) {
  std::string_view number = value;
  std::optional<Units> unit;
  if (number.ends_with("km")) {
    unit = Units::km;
  } else if (number.ends_with("mi")) {
    unit = Units::mi;
  }
  // "5000 mi" loses its unit and then the blank before it; from_chars below would stop at that
  // blank and the goal would be refused.
  if (unit) number = trimmed(number.substr(0, number.size() - 2));
  double goal = 0.0;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, goal, std::chars_format::fixed);
  // Text left after the number is refused, as in "8000 miles", whose ending is no known unit. The
  // upper limit of 1e6 is itself allowed.
  if (number.empty() || error != std::errc() || stop != end || !std::isfinite(goal) ||
      goal <= 0.0 || goal > 1e6) {
    return refused(value, "goal", "a distance per year, as 8000 or 5000 mi");
  }
  settings.goal = goal;
  // Written even when there is no unit, so a goal from the environment without one clears the unit
  // that the file's goal had.
  settings.goal_unit = unit;
  return std::nullopt;
}

std::size_t setting_index(std::string_view name) {
  for (std::size_t i = 0; i < kSettingNames.size(); ++i) {
    if (kSettingNames[i] == name) return i;
  }
  // The size stands for an unknown name; check it before using the result as an index.
  return kSettingNames.size();
}

std::string number_text(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

// Applies the config file's lines; nothing, or the first refusal with its
// line number.
std::optional<std::string> apply_config(SettingsReading& reading, std::string_view text) {
  std::size_t number = 0;
  while (!text.empty()) {
    // Counted before blank lines and comments are skipped, so that messages give the line's place
    // in the file.
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // Without a line feed this is the last line, and the emptied text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const auto at = [&](const std::string& why) {
      return reading.config_path + ": line " + std::to_string(number) + ": " + why;
    };
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return at("not a setting: 'name = value'");
    const std::string_view name = trimmed(line.substr(0, equals));
    // Only the first '=' splits the line, so a garage path may hold another. When a name occurs
    // twice, the later line wins.
    if (const auto why = apply_setting(reading.settings, name, trimmed(line.substr(equals + 1)))) {
      return at(*why);
    }
    // Reached only for an accepted name. The index is valid only if that name is in kSettingNames,
    // so a setting added to apply_setting must be listed there too.
    reading.sources[setting_index(name)] = SettingSource::config_file;
  }
  return std::nullopt;
}

}  // namespace

std::string config_file_path(const CommandHost& host) {
  // A value that is not an absolute path is ignored, and HOME is tried instead.
  if (const auto xdg = host.environment("XDG_CONFIG_HOME"); xdg && xdg->starts_with("/")) {
    return *xdg + "/velotrak/config";
  }
  if (const auto home = host.environment("HOME"); home && !home->empty()) {
    return *home + "/.config/velotrak/config";
  }
  // An empty path makes read_settings go on without a config file.
  return "";
}

std::string setting_variable(std::string_view name) {
  std::string variable = "VELOTRAK_";
  for (const char c : name) {
    // For example, "week-start" becomes VELOTRAK_WEEK_START.
    variable += c == '-' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return variable;
}

std::optional<std::string> apply_setting(RiderSettings& settings, std::string_view name,
                                         std::string_view value) {
  if (name == "units") {
    if (value != "km" && value != "mi") return refused(value, name, "km or mi");
    settings.units = value == "km" ? Units::km : Units::mi;
  } else if (name == "week-start") {
    if (value != "monday" && value != "sunday") return refused(value, name, "monday or sunday");
    settings.week_start = value == "monday" ? WeekStart::monday : WeekStart::sunday;
  } else if (name == "date-order") {
    if (value != "month-first" && value != "day-first") {
      return refused(value, name, "month-first or day-first");
    }
    settings.date_order = value == "month-first" ? DateOrder::month_first : DateOrder::day_first;
  } else if (name == "goal") {
    return apply_goal(settings, value);
  } else if (name == "garage") {
    if (value.empty()) return refused(value, name, "the path of the garage file");
    settings.garage = std::string(value);
  } else {
    // A new setting needs a branch above as well as its entry in kSettingNames: with the entry
    // alone, this returns nothing and the value counts as applied.
    return check_setting_name(name);
  }
  return std::nullopt;
}

std::optional<std::string> check_setting_name(std::string_view name) {
  if (setting_index(name) < kSettingNames.size()) return std::nullopt;
  return "unknown setting '" + std::string(name) + "' (" + all_names() + ")";
}

std::string setting_text(const RiderSettings& settings, std::string_view name) {
  if (name == "units") return settings.units == Units::km ? "km" : "mi";
  if (name == "week-start") return settings.week_start == WeekStart::monday ? "monday" : "sunday";
  if (name == "date-order") {
    return settings.date_order == DateOrder::month_first ? "month-first" : "day-first";
  }
  if (name == "goal") {
    if (!settings.goal) return "";
    const std::string unit = !settings.goal_unit                ? ""
                             : *settings.goal_unit == Units::km ? " km"
                                                                : " mi";
    return number_text(*settings.goal) + unit;
  }
  if (name == "garage") return settings.garage.value_or("");
  return "";
}

// Replaces the setting's line or appends one, and copies all other lines unchanged, comments and
// blanks included. The value is written as given, without the checks of apply_setting.
std::string config_text_with(std::string_view text, std::string_view name, std::string_view value) {
  const std::string line_of = std::string(name) + " = " + std::string(value);
  std::string out;
  bool set = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line keeps its line feed here, so that copying it preserves the file's own line ends.
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    const std::string_view body = trimmed(line.substr(0, line.find('\n')));
    const std::size_t equals = body.find('=');
    if (!body.starts_with('#') && equals != std::string_view::npos &&
        trimmed(body.substr(0, equals)) == name) {
      const bool crlf = line.ends_with("\r\n");
      out += line_of;
      // The new line takes over the old one's ending, or none when the old one was last without a
      // line feed.
      out += crlf ? "\r\n" : line.ends_with('\n') ? "\n" : "";
      // The loop goes on after a match, so every line of this name is replaced; an old duplicate
      // further down would otherwise win when the file is read.
      set = true;
    } else {
      out += line;
    }
  }
  if (!set) {
    // Without this, the new setting would run on from a last line that has no line feed.
    if (!out.empty() && !out.ends_with('\n')) out += '\n';
    out += line_of + "\n";
  }
  return out;
}

std::variant<SettingsReading, std::string> read_settings(CommandHost& host) {
  SettingsReading reading;
  reading.config_path = config_file_path(host);
  if (!reading.config_path.empty()) {
    const TextFile file = host.read_text_file(reading.config_path);
    // Only the status failed ends the reading; with any other the bytes are parsed, and empty
    // bytes change no setting.
    if (file.status == TextFile::Status::failed) return "velotrak: " + file.reason + "\n";
    if (const auto why = apply_config(reading, file.bytes)) return "velotrak: " + *why + "\n";
  }
  // The environment wins.
  for (std::size_t i = 0; i < kSettingNames.size(); ++i) {
    const auto value = host.environment(setting_variable(kSettingNames[i]));
    // A variable that is not set leaves the file's value and its source alone. One set to empty
    // text is still applied, and each branch of apply_setting refuses that.
    if (!value) continue;
    if (const auto why = apply_setting(reading.settings, kSettingNames[i], *value)) {
      return "velotrak: " + setting_variable(kSettingNames[i]) + ": " + *why + "\n";
    }
    // Overwrites config_file when the file had set the same name.
    reading.sources[i] = SettingSource::environment;
  }
  return reading;
}

}  // namespace velotrak
