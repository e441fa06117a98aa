#pragma once

// Stand-ins for the file system, gpsbabel and the data file of an import.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/gpsbabel_runner.h"
#include "tools/recordings/import_run.h"

namespace velotrak::testing {

// Files held in memory, handed out in chunks of `chunk_size` bytes so that
// every reader sees its input split at awkward places.
class MemoryFiles : public ChunkReader {
 public:
  explicit MemoryFiles(std::size_t chunk_size = 4093) : chunk_size_(chunk_size) {}

  std::map<std::string, std::string> files;
  std::size_t opened = 0;

  bool open(const std::string& path, std::string& error) override {
    const auto it = files.find(path);
    if (it == files.end()) {
      error = "No such file or directory";
      return false;
    }
    ++opened;
    content_ = it->second;
    at_ = 0;
    open_ = true;
    return true;
  }
  bool next(std::string_view& chunk, std::string&) override {
    const std::size_t size = open_ ? std::min(chunk_size_, content_.size() - at_) : 0;
    chunk = std::string_view(content_).substr(at_, size);
    at_ += size;
    return true;
  }
  void close() override { open_ = false; }

 private:
  std::size_t chunk_size_;
  std::string content_;
  std::size_t at_ = 0;
  bool open_ = false;
};

// A gpsbabel that is not installed.
class NoGpsbabel : public GpsbabelRunner {
 public:
  GpsbabelOutcome run(const std::vector<std::string>&, const ChunkSource*,
                      const ChunkSink&) override {
    GpsbabelOutcome outcome;
    outcome.status = GpsbabelOutcome::Status::not_installed;
    return outcome;
  }
};

// The data file: rides read from `rides`, appended to `rides` too.
class MemoryRideFile : public RideSource, public RideSink {
 public:
  std::vector<RideRecord> rides;
  std::size_t appended = 0;

  bool next(RideRecord& ride) override {
    if (read_ >= rides.size()) return false;
    ride = rides[read_++];
    return true;
  }
  void append(const RideRecord& ride) override {
    rides.push_back(ride);
    ++appended;
  }
  void rewind() { read_ = 0; }

 private:
  std::size_t read_ = 0;
};

}  // namespace velotrak::testing
