#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/logbook/edit_host.h"

namespace velotrak {

// The edit's files on the host's file system: the data file matched as the
// program matches names (a symbolic link followed to the file it names, so
// that the new content takes that file's place and the link stays), its
// flock, the new content in a temporary file beside it renamed over it,
// the old content kept as NAME~ by a hard link (a copy where the file
// system has none); the copy in a folder of its own under TMPDIR (else
// /tmp) that only the rider may read; the editor through /bin/sh; the
// answers from standard input.
class PosixEditHost final : public EditHost {
 public:
  std::unique_ptr<EditedFile> open_edited(std::string_view name) override;
  std::unique_ptr<EditFolder> make_folder(std::string_view copy_name) override;
  bool command_exists(std::string_view name) override;
  EditorFailure run_editor(std::string_view command, std::string_view path) override;
  std::optional<std::string> read_answer() override;
};

}  // namespace velotrak
