#pragma once

// Stand-ins for the file system, the time zone, the data file and the
// console of an import.

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/import_hosts.h"
#include "tools/recordings/import_run.h"
#include "tools/recordings/local_zone.h"

namespace velotrak::testing {

// Files held in memory, handed out in chunks of `chunk_size` bytes so that
// every reader sees its input split at awkward places. Folders are the
// names given in `folders`, with their entries.
class MemoryFiles : public ChunkReader, public FolderReader {
 public:
  explicit MemoryFiles(std::size_t chunk_size = 4093) : chunk_size_(chunk_size) {}

  std::map<std::string, std::string> files;
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::set<std::string> special;     // FIFOs and devices: never opened
  std::set<std::string> unreadable;  // folders that cannot be listed
  std::vector<std::string> opened;   // every path opened, in order

  bool open(const std::string& path, std::string& error) override {
    if (special.count(path) != 0) {
      error = "not a regular file";
      return false;
    }
    const auto it = files.find(path);
    if (it == files.end()) {
      error = folders.count(path) != 0 ? "Is a directory" : "No such file or directory";
      return false;
    }
    opened.push_back(path);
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

  bool is_folder(const std::string& path) override { return folders.count(path) != 0; }
  bool list(const std::string& folder, std::vector<FolderEntry>& entries,
            std::string& error) override {
    if (unreadable.count(folder) != 0) {
      error = "Permission denied";
      return false;
    }
    entries = folders.at(folder);
    return true;
  }

 private:
  std::size_t chunk_size_;
  std::string content_;
  std::size_t at_ = 0;
  bool open_ = false;
};

// A zone a fixed number of hours east of UTC.
class FixedZone : public LocalZone {
 public:
  explicit FixedZone(double hours = 0.0) : offset_(static_cast<std::int64_t>(hours * 3600)) {}
  std::int64_t utc_offset(std::int64_t) const override { return offset_; }

 private:
  std::int64_t offset_;
};

// The data file in memory: rides read from `rides`, appended to `rides`
// too. `events` tells the calls in order ("open append", "read 2",
// "append", "close"), so that a test sees what happened under the lock.
class MemoryDataFile : public ImportDataFile {
 public:
  std::vector<RideRecord> rides;
  std::vector<std::string> events;
  std::size_t appended = 0;
  // Fails the n-th append (counted from 1) with this code; 0: never.
  std::size_t fail_append = 0;
  ErrorCode failure = ErrorCode::DiskFull;

  void open(bool for_appending) override {
    events.push_back(for_appending ? "open append" : "open read");
    read_ = 0;
  }
  // Lines of these numbers (counted from 1) are damaged.
  std::set<std::size_t> damaged;

  bool next(RideRecord& ride, std::string& damage) override {
    if (read_ >= rides.size()) {
      events.push_back("read " + std::to_string(read_));
      return false;
    }
    damage.clear();
    if (damaged.count(read_ + 1) != 0) {
      damage = "velotrak: RideInfo.dat: line " + std::to_string(read_ + 1) + ": damaged\n";
    }
    ride = rides[read_++];
    return true;
  }
  void append(const RideRecord& ride) override {
    if (fail_append != 0 && appended + 1 == fail_append) {
      throw FatalError(failure, ErrorLocation{});
    }
    events.push_back("append");
    rides.push_back(ride);
    ++appended;
  }
  void close() override { events.push_back("close"); }
  std::string failure_line(const FatalError& error) override {
    return "velotrak: RideInfo.dat: " + std::string(error_message(error.code())) + '\n';
  }

 private:
  std::size_t read_ = 0;
};

// Standard output and error as texts; a terminal on standard error when
// `terminal` is set.
class MemoryConsole : public ImportConsole {
 public:
  std::string out, err;
  bool terminal = false;

  void output(std::string_view text) override { out += text; }
  void error(std::string_view text) override { err += text; }
  bool error_is_terminal() override { return terminal; }
};

// Runs one import over `files`, the data file in `data`, the dates in UTC.
struct ImportRun {
  MemoryFiles files;
  FixedZone zone;
  MemoryDataFile data;
  MemoryConsole console;
  ImportOptions options;

  int run(const std::vector<std::string>& arguments) {
    console.out.clear();
    console.err.clear();
    data.events.clear();
    ImportHosts hosts{files, files, zone, data, console};
    return run_import(arguments, options, hosts);
  }
};

}  // namespace velotrak::testing
