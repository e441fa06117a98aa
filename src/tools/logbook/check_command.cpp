/*
 * Parses the options of a data file check and runs it. Lines stream from read_data_lines into a
 * LogCheck, which appends its findings to one string that is handed on piece by piece. The summary
 * comes after the last line, then what check_garage found; errors from either make the exit status
 * 1.
 */
#include "tools/logbook/check_command.h"

#include "data/file_names.h"
#include "tools/garage/garage_check.h"
#include "tools/ride_reading.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {
    {"--no-warn", 0, "KIND", {}, "leave out the warnings [KIND] (several: KIND,KIND)"},
    kHelpOption};

}  // namespace

const CommandEntry kCheckCommand{
    "check",
    "[FILE]",
    0,
    1,
    kOptions,
    "check every line of FILE (default RideInfo.dat, - for standard input) and name what is "
    "wrong"};

std::variant<CheckOptions, UsageError> check_options(const CommandLine& line,
                                                     const RiderSettings& settings) {
  CheckOptions options;
  options.settings = settings;
  options.file = line.operand(kDefaultFileName);
  if (!line.has("--no-warn")) return options;
  const std::string kinds = line.value("--no-warn", "");
  // With `<=` the empty name after a last comma is looked up too. For "a,b" start goes 0, 2, 4,
  // and at 4, past the size of 3, the loop ends.
  for (std::size_t start = 0; start <= kinds.size();) {
    std::size_t comma = kinds.find(',', start);
    if (comma == std::string::npos) comma = kinds.size();
    const std::string name = kinds.substr(start, comma - start);
    const std::optional<Warning> kind = warning_named(name);
    if (!kind) return UsageError{"velotrak: no warning kind '" + name + "' for '--no-warn'"};
    options.left_out[static_cast<std::size_t>(*kind)] = true;
    start = comma + 1;
  }
  return options;
}

int run_check(const CheckOptions& options, CommandHost& host) {
  LogCheck::Settings settings;
  settings.utf8 = host.locale_is_utf8();
  settings.left_out = options.left_out;
  settings.date_order = options.settings.date_order;
  if (options.settings.units == Units::mi) {
    settings.speed_limit = 95;
    settings.speed_unit = "mph";
  }
  LogCheck checker(options.file, settings);
  std::string out;
  const std::optional<ReadFailure> failure = read_data_lines(
      host.files(), options.file,
      [&](const FileLine& line) {
        checker.add(line, out);
        // Handing on full pieces keeps memory from growing with the number of findings.
        if (out.size() >= kOutputPiece) {
          host.write_output(out);
          out.clear();
        }
      },
      [&](const EndMark& mark) { checker.add_end_mark(mark, out); });
  // What was found before the failure still goes out, ahead of the error; no summary follows and
  // the garage is not checked.
  if (failure) {
    host.write_output(out);
    host.write_error(failure->message);
    return 1;
  }
  out += checker.summary();
  out += '\n';
  const std::optional<GarageFindings> garage = check_garage(host, options.file, options.settings);
  if (garage) out += garage->report();
  host.write_output(out);
  return checker.errors() > 0 || (garage && garage->errors > 0) ? 1 : 0;
}

}  // namespace velotrak
