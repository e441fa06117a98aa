#pragma once

#include <memory>
#include <string_view>

#include "data/file_host.h"

namespace velotrak {

// Data files on the host's file system: names matched without regard to
// letter case (host/file_name_lookup.h), errno values turned into the
// channel's messages, an advisory flock between appending instances, fsync
// on a close after writing.
class PosixFileHost : public FileHost {
 public:
  std::unique_ptr<OpenFile> open(std::string_view name, OpenMode mode) override;
};

}  // namespace velotrak
