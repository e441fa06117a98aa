#pragma once

#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/ride_export.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak export [--format FORMAT] [--tag NAME]... [--no-tag NAME]... [FILE]...
extern const CommandEntry kExportCommand;

struct ExportOptions {
  ExportFormat format = ExportFormat::csv;
  // The files (RideInfo.dat when none is named) and the tags asked for.
  RideSelection selection;
  RiderSettings settings;
};

// The options of a command line parsed against kExportCommand.
std::variant<ExportOptions, UsageError> export_options(const CommandLine& line,
                                                       const RiderSettings& settings);

// The selected rides on standard output, handed on in pieces so that
// memory stays the same for any file; with several files each ride names
// its file. A failure on standard error. Returns the exit status: 0, or 1
// after a failure (when no file can be read, nothing is written).
int run_export(const ExportOptions& options, CommandHost& host);

}  // namespace velotrak
