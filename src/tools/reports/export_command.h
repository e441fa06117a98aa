#pragma once

#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/ride_export.h"

namespace velotrak {

// velotrak export [--format FORMAT] [FILE]
extern const CommandEntry kExportCommand;

struct ExportOptions {
  ExportFormat format = ExportFormat::csv;
  std::string file;
};

// The options of a command line parsed against kExportCommand.
std::variant<ExportOptions, UsageError> export_options(const CommandLine& line);

// The file's rides on standard output, handed on in pieces so that memory
// stays the same for any file; a failure on standard error. Returns the
// exit status: 0, or 1 after a failure.
int run_export(const ExportOptions& options, CommandHost& host);

}  // namespace velotrak
