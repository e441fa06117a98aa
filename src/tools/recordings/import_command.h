#pragma once

#include <string>
#include <variant>
#include <vector>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/recordings/import_hosts.h"
#include "tools/recordings/import_run.h"

namespace velotrak {

// velotrak import [--file NAME] [--units UNITS] [--tag TAG]... [--dry-run]
// [--all-sports] RECORDING...
extern const CommandEntry kImportCommand;

struct ImportCommandOptions {
  ImportOptions import;
  bool units_given = false;  // by --units: the rider's settings do not decide them
  std::vector<std::string> recordings;
};

// The options of a command line parsed against kImportCommand; the unit
// of --units, else of VELOTRAK_UNITS, else (see run_import_command) of the
// rider's settings. Each --tag is a tag as import_tag_text takes it.
std::variant<ImportCommandOptions, UsageError> import_options(const CommandLine& line,
                                                              const CommandHost& host);

// Imports the recordings (files and folders) into the data file, in the
// rider's units (unless --units gave them) and date order, as run_import
// says: what was added or skipped on standard output, what
// failed on standard error, the progress on a terminal's standard error.
// Returns the exit status: 0, or 1 when a recording or the data file
// failed.
int run_import_command(const ImportCommandOptions& options, CommandHost& host,
                       RecordingHost& recordings);

}  // namespace velotrak
