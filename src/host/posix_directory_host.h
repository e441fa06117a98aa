#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "devices/directory_listing.h"

namespace velotrak {

// The real file system for the listing: getcwd, opendir/readdir, statvfs.
class PosixDirectoryHost : public DirectoryHost {
 public:
  std::string current_directory() override;
  void read_directory(const std::string& directory,
                      const std::function<void(const DirectoryEntry&)>& each) override;
  std::uint64_t free_bytes(const std::string& directory) override;
};

}  // namespace velotrak
