#include "tools/logbook/check_command.h"

#include "data/file_names.h"
#include "tools/garage/garage_check.h"
#include "tools/logbook/log_check.h"
#include "tools/ride_reading.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {kHelpOption};

}  // namespace

const CommandEntry kCheckCommand{
    "check", "[FILE]", 0, 1, kOptions,
    "check every line of FILE (default RideInfo.dat) and name what is wrong"};

std::variant<CheckOptions, UsageError> check_options(const CommandLine& line) {
  CheckOptions options;
  options.file = line.operand(kDefaultFileName);
  return options;
}

int run_check(const CheckOptions& options, CommandHost& host) {
  LogCheck checker(options.file, host.locale_is_utf8());
  std::string out;
  const std::optional<ReadFailure> failure =
      read_data_lines(host.files(), options.file, [&](const FileLine& line) {
        checker.add(line, out);
        if (out.size() >= kOutputPiece) {
          host.write_output(out);
          out.clear();
        }
      });
  if (failure) {
    host.write_output(out);
    host.write_error(failure->message);
    return 1;
  }
  out += checker.summary();
  out += '\n';
  const std::optional<GarageFindings> garage = check_garage(host, options.file);
  if (garage) out += garage->report();
  host.write_output(out);
  return checker.errors() > 0 || (garage && garage->errors > 0) ? 1 : 0;
}

}  // namespace velotrak
