#pragma once

#include <string>
#include <vector>

#include "tools/recordings/import_hosts.h"

namespace velotrak {

// The folders of the file system for the import: stat, opendir/readdir,
// and lstat for each entry, so that a link to a folder is told from the
// folder itself.
class PosixFolderReader : public FolderReader {
 public:
  bool is_folder(const std::string& path) override;
  bool list(const std::string& folder, std::vector<FolderEntry>& entries,
            std::string& error) override;
};

}  // namespace velotrak
