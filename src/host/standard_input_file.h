#pragma once

#include <memory>
#include <string_view>

#include "data/file_host.h"

namespace velotrak {

// The subcommands' files: those of the file system, and `-` for reading,
// which is standard input (a pipe too: read once, front to back).
class CommandFileHost final : public FileHost {
 public:
  explicit CommandFileHost(FileHost& files) : files_(files) {}
  std::unique_ptr<OpenFile> open(std::string_view name, OpenMode mode) override;

 private:
  FileHost& files_;
};

}  // namespace velotrak
