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
    if (only_) return std::make_unique<File>(*this, only_);
    const std::string key(name);
    auto it = files_.find(key);
    if (it == files_.end()) {
      if (mode == OpenMode::read) fatal_error(ErrorCode::FileNotFound);
      it = files_.emplace(key, std::make_shared<std::string>()).first;
    }
    return std::make_unique<File>(*this, it->second);
  }

 private:
  class File final : public OpenFile {
   public:
    File(MemoryFileHost& host, std::shared_ptr<std::string> bytes)
        : host_(host), bytes_(std::move(bytes)) {}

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
      ++host_.counts.writes;
      // As pwrite: a gap up to the offset reads as 0x00 bytes.
      if (bytes_->size() < offset + bytes.size()) bytes_->resize(offset + bytes.size(), '\0');
      bytes_->replace(offset, bytes.size(), bytes);
    }
    void lock() override { ++host_.counts.locks; }
    void unlock() override { ++host_.counts.unlocks; }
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
