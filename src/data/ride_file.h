#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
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
  bool at_end() {
    // A byte waiting in the buffer is neither 0x1A nor the end (the data of
    // a block stops before its first 0x1A), and the buffer holds data only
    // while the file is open for reading.
    if (buffer_pos_ < buffer_len_) return false;
    return at_end_slow();
  }
  void write_record(const RideRecord& record);
  RideRecord read_record();
  std::string read_line();
  // The same into the caller's string, whose storage is reused: a loop
  // over many lines then allocates nothing per line.
  void read_line(std::string& line) {
    // Fast path, inline because counting calls it for every line: the line
    // and its CR LF lie in the buffer before the next 0x00, and no LF stands
    // right before the CR. Anything else takes the general reader, which
    // starts again from the same position.
    const char* first = buffer_.get() + buffer_pos_;
    const char* last = buffer_.get() + nul_pos_;
    if (last - first >= 2) {
      // The CR is searched for where an LF can still follow it.
      const void* hit = std::memchr(first, '\r', static_cast<std::size_t>(last - first - 1));
      if (hit != nullptr) {
        const char* cr = static_cast<const char*>(hit);
        if (cr[1] == '\n' && (cr == first || cr[-1] != '\n')) {
          buffer_pos_ += static_cast<std::size_t>(cr + 2 - first);
          line.assign(first, cr);
          return;
        }
      }
    }
    read_line_slow(line);
  }

  // The longest field or line read before "Out of string space".
  static constexpr std::size_t max_text_size = std::size_t{64} << 20;

 private:
  static constexpr int no_byte = -1;  // the end of the data

  // The byte source of the readers: 0x00 is passed over, 0x1A or the
  // physical end ends the data and sets end_seen_.
  int peek_byte();
  bool at_end_slow();
  void read_line_slow(std::string& line);
  bool fill_buffer();
  void skip_nul();
  void expect_readable();
  void append_text(std::string& text, const char* first, const char* last);
  std::string read_quoted_text();
  std::string read_unquoted_text();
  Single read_number_field();
  void skip_spaces();
  void consume_line_end_after_cr();
  void finish_after_value();

  std::size_t find_write_position();
  void write_line(const std::string& line);

  int fd_ = -1;
  OpenMode mode_ = OpenMode::read;
  bool regular_ = true;     // a regular file (positioned, may be cut)
  bool end_seen_ = false;
  bool written_ = false;   // a record was written since the open
  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_pos_ = 0;
  std::size_t buffer_len_ = 0;  // data in the buffer, up to any 0x1A
  std::size_t nul_pos_ = 0;     // the next 0x00 at or after buffer_pos_
  bool end_byte_ = false;       // the buffer's data ends at a 0x1A
};

}  // namespace velotrak
