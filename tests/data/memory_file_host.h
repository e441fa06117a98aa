#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "data/file_host.h"
#include "data/plain_ride_reader.h"
#include "data/ride_file.h"

namespace velotrak {

// Data files in memory, by name, as a directory holds them; each read hands
// out at most `chunk` bytes, so that a reader's blocks end wherever a test
// wants them to. What the channel does to the files is counted.
class MemoryFileHost final : public FileHost {
 public:
  explicit MemoryFileHost(std::size_t chunk = std::size_t{64} << 10) : chunk_(chunk) {}
  // One file, opened by whatever name is given.
  MemoryFileHost(std::string bytes, std::size_t chunk) : chunk_(chunk) {
    only_ = std::make_shared<std::string>(std::move(bytes));
  }

  void put(const std::string& name, std::string bytes) {
    files_[name] = std::make_shared<std::string>(std::move(bytes));
  }
  // Another program puts a new file under the name, as a rename over it
  // does: a file open by that name stays the old one.
  void replace(const std::string& name, std::string bytes) { put(name, std::move(bytes)); }
  void remove(const std::string& name) { files_.erase(name); }

  // Runs each time a lock is taken, before lock() returns: what another
  // program does while this one waits for the lock.
  std::function<void()> on_lock;
  // The write (counted from 0 in counts.writes) that fails with "Disk
  // full", the file cut back to where it was to begin.
  std::optional<int> failing_write;
  // The bytes the name refers to now; nothing when there is no such file.
  std::optional<std::string> bytes(const std::string& name) const {
    if (only_) return *only_;
    const auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return *it->second;
  }

  // What the channel did.
  struct Counts {
    int opens = 0;
    int locks = 0;
    int unlocks = 0;
    int syncs = 0;
    int writes = 0;
    std::uint64_t bytes_read_at = 0;  // by read_at, for placing records and reading lines
  };
  Counts counts;

  std::unique_ptr<OpenFile> open(std::string_view name, OpenMode mode) override {
    ++counts.opens;
    if (only_) return std::make_unique<File>(*this, "", only_);
    const std::string key(name);
    auto it = files_.find(key);
    if (it == files_.end()) {
      if (mode == OpenMode::read) fatal_error(ErrorCode::FileNotFound);
      it = files_.emplace(key, std::make_shared<std::string>()).first;
    }
    return std::make_unique<File>(*this, key, it->second);
  }

 private:
  class File final : public OpenFile {
   public:
    File(MemoryFileHost& host, std::string name, std::shared_ptr<std::string> bytes)
        : host_(host), name_(std::move(name)), bytes_(std::move(bytes)) {}

    std::size_t read(char* into, std::size_t size) override {
      const std::size_t n = copy_out(pos_, into, size);
      pos_ += n;
      return n;
    }
    std::uint64_t size() override { return bytes_->size(); }
    std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) override {
      const std::size_t n = copy_out(offset, into, size);
      host_.counts.bytes_read_at += n;
      return n;
    }
    void cut(std::uint64_t size) override { bytes_->resize(size); }
    void write_whole(std::uint64_t offset, std::string_view bytes) override {
      if (host_.failing_write == host_.counts.writes++) {
        bytes_->resize(std::min<std::uint64_t>(bytes_->size(), offset));
        fatal_error(ErrorCode::DiskFull);
      }
      // As pwrite: a gap up to the offset reads as 0x00 bytes.
      if (bytes_->size() < offset + bytes.size()) bytes_->resize(offset + bytes.size(), '\0');
      bytes_->replace(offset, bytes.size(), bytes);
    }
    void lock() override {
      ++host_.counts.locks;
      if (host_.on_lock) {
        const std::function<void()> meanwhile = host_.on_lock;
        meanwhile();
      }
    }
    void unlock() override { ++host_.counts.unlocks; }
    bool still_named() override {
      if (host_.only_) return true;
      const auto it = host_.files_.find(name_);
      return it != host_.files_.end() && it->second == bytes_;
    }
    void close(bool sync) override {
      if (sync) ++host_.counts.syncs;
    }

   private:
    std::size_t copy_out(std::uint64_t offset, char* into, std::size_t size) const {
      if (offset >= bytes_->size()) return 0;
      const std::size_t n =
          std::min({size, host_.chunk_, bytes_->size() - static_cast<std::size_t>(offset)});
      std::memcpy(into, bytes_->data() + offset, n);
      return n;
    }

    MemoryFileHost& host_;
    std::string name_;
    std::shared_ptr<std::string> bytes_;
    std::size_t pos_ = 0;
  };

  std::size_t chunk_;
  std::shared_ptr<std::string> only_;  // the one file of a host made for one
  std::map<std::string, std::shared_ptr<std::string>> files_;
};

// What one read gave: its value, or the code of the failure that ended it.
template <typename T>
struct Outcome {
  T value{};
  bool failed = false;
  ErrorCode code{};
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <typename T, typename Read>
Outcome<T> outcome_of(Read&& read) {
  Outcome<T> result;
  try {
    result.value = read();
  } catch (const FatalError& error) {
    result.failed = true;
    result.code = error.code();
  }
  return result;
}

}  // namespace velotrak
