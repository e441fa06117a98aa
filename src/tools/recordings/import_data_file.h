#pragma once

#include <cstdint>
#include <string>

#include "data/file_host.h"
#include "data/ride_file.h"
#include "tools/recordings/import_hosts.h"

namespace velotrak {

// The data file of an import through the program's own channel: the rides
// read with its reader (none when the file does not exist yet), the new
// ones appended with its append rules (one write per record, never a half
// line).
class ImportRideFile : public ImportDataFile {
 public:
  ImportRideFile(FileHost& files, std::string name);

  void open(bool for_appending) override;
  bool next(RideRecord& ride) override;
  void append(const RideRecord& ride) override;
  void close() override;
  std::string failure_line(const FatalError& error) override;

 private:
  RideFile file_;
  std::string name_;
  bool reading_ = false;
  std::uint64_t ride_start_ = 0;  // where the ride being read began
};

}  // namespace velotrak
