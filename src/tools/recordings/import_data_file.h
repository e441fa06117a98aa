#pragma once

#include <cstdint>
#include <string>

#include "data/file_host.h"
#include "data/ride_file.h"
#include "tools/recordings/import_run.h"

namespace velotrak {

// The rides already in the data file, for the import, read with the
// program's reader: none when the file does not exist yet.
class DataFileRides : public RideSource {
 public:
  DataFileRides(FileHost& files, std::string name) : file_(files), name_(std::move(name)) {}
  bool next(RideRecord& ride) override;
  // For naming the line where a damaged ride began.
  RideFile& file() { return file_; }
  std::uint64_t start() const { return start_; }

 private:
  RideFile file_;
  std::string name_;
  bool opened_ = false;
  std::uint64_t start_ = 0;
};

// New rides go through the program's own append path: the lock, one write
// per record, no half line. The file is opened at the first ride.
class DataFileAppend : public RideSink {
 public:
  DataFileAppend(FileHost& files, std::string name) : file_(files), name_(std::move(name)) {}
  void append(const RideRecord& ride) override;
  // Closes the file (synced) when a ride was appended.
  void finish() { file_.close_file(); }

 private:
  RideFile file_;
  std::string name_;
};

}  // namespace velotrak
