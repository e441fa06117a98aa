/*
 * Lists the rider's settings, shows one, or writes one to the config file. config_options checks
 * the name and value first, and run_config relies on that when it picks one of the three actions.
 * Setting a value comes before the settings are read, so it is still tried where reading them
 * would fail.
 */
#include "tools/config_command.h"

#include "tools/reports/text_table.h"
#include "tools/rider_settings.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {kHelpOption};

// For the environment the variable's own name is given, so that the rider sees which one to
// change.
std::string source_text(SettingSource source, std::string_view name) {
  switch (source) {
    case SettingSource::config_file:
      return "config file";
    case SettingSource::environment:
      return setting_variable(name);
    case SettingSource::built_in:
      break;
  }
  return "built in";
}

int list_settings(const SettingsReading& reading, CommandHost& host) {
  std::string out;
  // The names and the sources are parallel lists: entry i of one belongs to entry i of the other.
  for (std::size_t i = 0; i < kSettingNames.size(); ++i) {
    const std::string value = setting_text(reading.settings, kSettingNames[i]);
    append_padded_right(out, kSettingNames[i], 12);
    append_padded_right(out, value.empty() ? "-" : value, 14);
    out += source_text(reading.sources[i], kSettingNames[i]) + "\n";
  }
  out += "config file: ";
  out += reading.config_path.empty() ? "none (neither XDG_CONFIG_HOME nor HOME is set)"
                                     : reading.config_path;
  out += '\n';
  host.write_output(out);
  return 0;
}

int set_setting(const ConfigOptions& options, CommandHost& host) {
  const std::string path = config_file_path(host);
  if (path.empty()) {
    host.write_error("velotrak: no config file: neither XDG_CONFIG_HOME nor HOME is set\n");
    return 1;
  }
  const TextFile file = host.read_text_file(path);
  // The new text is built from the bytes read here, so a failed read must stop before the write,
  // or the file's other lines would be lost.
  if (file.status == TextFile::Status::failed) {
    host.write_error("velotrak: " + file.reason + "\n");
    return 1;
  }
  if (const auto why =
          host.write_text_file(path, config_text_with(file.bytes, options.name, options.value))) {
    host.write_error("velotrak: " + *why + "\n");
    return 1;
  }
  // The value has been written by now, so a variable that hides it earns a message but not a
  // failure status.
  const std::string variable = setting_variable(options.name);
  if (host.environment(variable)) {
    host.write_error("velotrak: " + variable + " is set and wins over the config file\n");
  }
  return 0;
}

}  // namespace

const CommandEntry kConfigCommand{
    "config",
    "[NAME [VALUE]]",
    0,
    2,
    kOptions,
    "list the settings (units, week-start, date-order, goal, garage) and where each comes from, "
    "show one, or set NAME to VALUE in the config file"};

std::variant<ConfigOptions, UsageError> config_options(const CommandLine& line) {
  ConfigOptions options;
  if (line.operands.empty()) return options;
  options.name = line.operands[0];
  if (const auto why = check_setting_name(options.name)) return UsageError{"velotrak: " + *why};
  if (line.operands.size() < 2) return options;
  // The value is tried on fresh settings, and what is kept is their text for it rather than the
  // word typed. Nothing is written yet.
  RiderSettings settings;
  if (const auto why = apply_setting(settings, options.name, line.operands[1])) {
    return UsageError{"velotrak: " + *why};
  }
  options.value = setting_text(settings, options.name);
  options.set = true;
  return options;
}

int run_config(const ConfigOptions& options, CommandHost& host) {
  if (options.set) return set_setting(options, host);
  const auto reading = read_settings(host);
  if (const auto* error = std::get_if<std::string>(&reading)) {
    host.write_error(*error);
    return 1;
  }
  const SettingsReading& settings = std::get<SettingsReading>(reading);
  if (options.name.empty()) return list_settings(settings, host);
  host.write_output(setting_text(settings.settings, options.name) + "\n");
  return 0;
}

}  // namespace velotrak
