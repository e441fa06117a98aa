#pragma once

#include <string>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/logbook/edit_host.h"

namespace velotrak {

// velotrak edit [--garage] [FILE]
extern const CommandEntry kEditCommand;

struct EditOptions {
  std::string file;
  bool garage = false;  // the file is the garage (empty: where the settings put it)
};

// The options of a command line parsed against kEditCommand.
std::variant<EditOptions, UsageError> edit_options(const CommandLine& line);

// The editor to run: VISUAL, else EDITOR (either when set and not empty),
// else `editor` when there is a program of that name, else `vi`.
std::string editor_command(const CommandHost& host, EditHost& edit);

// Edits the data file as visudo and crontab -e edit theirs. A copy in UTF-8
// with LF line ends goes to the editor; when the editor ends, a copy that
// was not changed is "no changes" and nothing is written. Otherwise every
// line is checked as `check` checks the file (a character that code page
// 437 lacks is an error too; empty lines are left out); on an error the
// findings are shown and the rider is asked "What now? (e)dit again,
// (d)iscard changes". The checked lines are saved under the file's lock:
// rides that another program appended meanwhile (the file grew, its old
// content still its beginning) are kept after them; after any other change
// nothing is written and the edited copy is kept, its name shown. The
// result goes to standard output, findings and failures to standard error.
// Returns the exit status: 0 when saved or unchanged, else 1.
int run_edit(const EditOptions& options, CommandHost& host, EditHost& edit);

}  // namespace velotrak
