/*
 * Serves `-` opened for reading from descriptor 0 and passes every other open to the wrapped host.
 * All reads that need new bytes go through one function, which advances the position and keeps a
 * copy of the block just read, so an offset inside that block can be answered without seeking.
 * Requests for the size and for changes to the file end in a fatal error, while locking and
 * closing do nothing.
 */
#include "host/standard_input_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/file_errors.h"
#include "host/host_reason.h"

namespace velotrak {

namespace {

// Standard input as a data file open for reading. The readers ask for
// bytes at offsets that only grow, but for one look back into the last
// block (what follows an end-of-data mark); so the last block read is kept.
class StandardInputFile final : public OpenFile {
 public:
  std::size_t read(char* into, std::size_t size) override { return read_at(position_, into, size); }

  std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) override {
    // With last_offset_ 4096 and position_ 8192, a request for 4096 bytes at 5000 starts 904 bytes
    // into the kept block and returns the 3192 left there, so the count can be less than size
    // before the input ends.
    if (offset >= last_offset_ && offset < position_) {
      const auto from = static_cast<std::size_t>(offset - last_offset_);
      const std::size_t n = std::min(size, last_.size() - from);
      std::memcpy(into, last_.data() + from, n);
      return n;
    }
    if (offset < last_offset_)
      fatal_error(ErrorCode::PathFileAccessError, "standard input: cannot go back");
    // A pipe cannot seek, so a gap is read and thrown away in pieces of at most 4096 bytes; input
    // that ends inside the gap gives 0.
    while (position_ < offset) {
      char skip[4096];
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>(sizeof skip, offset - position_));
      if (read_next(skip, want) == 0) return 0;
    }
    return read_next(into, size);
  }

  std::uint64_t size() override { fatal_error(ErrorCode::BadFileMode); }
  void cut(std::uint64_t) override { fatal_error(ErrorCode::BadFileMode); }
  void write_whole(std::uint64_t, std::string_view) override {
    fatal_error(ErrorCode::BadFileMode);
  }
  void lock() override {}
  void unlock() override {}
  bool still_named() override { return true; }
  void close(bool) override {}

 private:
  std::size_t read_next(char* into, std::size_t size) {
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, into, size);
      if (n >= 0) {
        last_offset_ = position_;
        last_.assign(into, into + n);
        position_ += static_cast<std::uint64_t>(n);
        return static_cast<std::size_t>(n);
      }
      if (errno == EINTR) {
        end_if_requested();
        continue;
      }
      const int err = errno;
      fatal_error(io_failure(err), host_reason("standard input", err));
    }
  }

  std::uint64_t position_ = 0;
  std::uint64_t last_offset_ = 0;
  std::vector<char> last_;
};

}  // namespace

std::unique_ptr<OpenFile> CommandFileHost::open(std::string_view name, OpenMode mode) {
  if (name == "-" && mode == OpenMode::read) return std::make_unique<StandardInputFile>();
  return files_.open(name, mode);
}

}  // namespace velotrak
