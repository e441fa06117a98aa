#pragma once

#include <optional>
#include <string>

#include "data/file_host.h"
#include "data/ride_file.h"
#include "data/ride_lines.h"
#include "tools/recordings/import_hosts.h"

namespace velotrak {

// The data file of an import through the program's own channel. For
// appending it is opened (created when missing) and its lock held until it
// is closed: its lines read one by one, each a ride or damage
// (data/ride_lines.h), and the new rides appended with the append rules
// (one write per record, never a half line, the end of the data found once).
// For a dry run it is only read, without the lock (none when it is not
// there).
class ImportRideFile : public ImportDataFile {
 public:
  ImportRideFile(FileHost& files, std::string name);

  void open(bool for_appending) override;
  bool next(RideRecord& ride, std::string& damage) override;
  void append(const RideRecord& ride) override;
  void close() override;
  std::string failure_line(const FatalError& error) override;

 private:
  RideFile file_;
  std::string name_;
  std::optional<RideLines> lines_;  // while the lines are read
  FileLine line_;
};

}  // namespace velotrak
