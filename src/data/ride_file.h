#pragma once

#include <string>
#include <string_view>

#include "data/ride_record.h"

namespace velotrak {

enum class OpenMode { read, append };

// The one channel to a data file: at most one file open at a time.
// Every failure ends the program through fatal_error.
class RideFile {
 public:
  RideFile() = default;
  ~RideFile();  // closes an open file (writing out what is pending)
  RideFile(const RideFile&) = delete;
  RideFile& operator=(const RideFile&) = delete;

  void open_file(std::string_view name, OpenMode mode);
  void close_file();
  bool is_open() const;
  bool at_end();
  void write_record(const RideRecord& record);
  RideRecord read_record();
  std::string read_line();

  // (private state chosen by the implementation)
};

}  // namespace velotrak
