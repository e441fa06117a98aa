#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "data/file_host.h"
#include "data/plain_ride_reader.h"
#include "data/ride_file.h"

namespace velotrak {

// One file's bytes for reading, handed out at most `chunk` bytes per read,
// so that the reader's blocks end wherever a test wants them to.
class MemoryFileHost final : public FileHost {
 public:
  MemoryFileHost(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}

  std::unique_ptr<OpenFile> open(std::string_view, OpenMode) override {
    return std::make_unique<File>(bytes_, chunk_);
  }

 private:
  class File final : public OpenFile {
   public:
    File(const std::string& bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    std::size_t read(char* into, std::size_t size) override {
      const std::size_t n = std::min({size, chunk_, bytes_.size() - pos_});
      std::memcpy(into, bytes_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    std::uint64_t size() override { return bytes_.size(); }
    std::size_t read_at(std::uint64_t, char*, std::size_t) override { return 0; }
    void cut(std::uint64_t) override {}
    void write_whole(std::uint64_t, std::string_view) override {}
    void lock() override {}
    void unlock() override {}
    void close(bool) override {}

   private:
    const std::string& bytes_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
  };

  std::string bytes_;
  std::size_t chunk_;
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
