#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/file_host.h"
#include "data/plain_ride_reader.h"
#include "data/ride_append.h"
#include "data/ride_lines.h"
#include "data/ride_query.h"
#include "data/ride_record.h"

namespace velotrak {

// The one channel to a data file: at most one file open at a time; it
// opens, reads through a 64 KiB buffer, appends under the file's lock,
// syncs and closes. Every failure ends the program through fatal_error.
//
// Reading takes the usual fields and lines straight from the buffer by the
// quick paths (data/quick_paths.h); whatever they do not cover (a field or
// line across a block edge, a 0x00 byte, the rarer shapes of a hand-edited
// file) goes to PlainRideReader, which reads it byte by byte by the same
// rules. The append is RideAppend's (data/ride_append.h), and where the data
// ends for it, find_append_point's (data/end_mark.h).
class RideFile {
 public:
  explicit RideFile(FileHost& host);
  ~RideFile();  // closes an open file (writing out what is pending)
  RideFile(const RideFile&) = delete;
  RideFile& operator=(const RideFile&) = delete;

  void open_file(std::string_view name, OpenMode mode);
  void close_file();
  bool is_open() const;
  bool at_end() {
    // A byte waiting in the buffer before its next 0x00 is neither 0x1A nor
    // the end (the data of a block stops before its first 0x1A), and the
    // buffer holds data only while the file is open for reading.
    if (buffer_pos_ < nul_pos_) return false;
    return at_end_slow();
  }
  void write_record(const RideRecord& record);
  // For a file open for appending: ends the program as write_record would
  // when the file cannot take a record where its data ends (rides after an
  // end-of-data mark), so that a rider need not type a ride for nothing.
  void expect_appendable();
  RideRecord read_record();
  // The same into the caller's record, whose strings are reused: a loop
  // over many records then allocates nothing per record.
  void read_record(RideRecord& record);
  std::string read_line();
  // The same into the caller's string, whose storage is reused.
  void read_line(std::string& line);

  // The number of lines that read_line would still return before at_end is
  // true, counted without building them; the file is then at its end. The
  // same failures as those calls ("Out of string space" for a line too
  // long).
  std::uint64_t count_lines();

  // Reads records until one matches `query`: true with that record in
  // `record`, false once at_end is true. The rides passed over are looked
  // at without being built, with the same failures as read_record.
  bool find_record(const RideQuery& query, RideRecord& record);

  // The subcommands' reading: the file's lines from its first byte, each
  // read as a ride or named as damage (data/ride_lines.h), in either mode
  // and whatever has been read or written so far. Valid until the next
  // write_record, release_lock or close_file.
  RideLines lines();

  // Appending many records under one lock, as an import does: for a file
  // open for appending, takes its lock until release_lock or close_file.
  // Meanwhile lines() reads what the appends will follow, and write_record
  // finds the end of the data once and then writes each record after the
  // one before. Like every append, taking the lock makes sure that the name
  // still refers to the file open here (velotrak edit replaces it by
  // rename), and opens and locks the name again if not; so does each record
  // written under the lock.
  void hold_lock();
  void release_lock();

  // The longest field or line read before "Out of string space".
  static constexpr std::size_t max_text_size = kMaxTextSize;

 private:
  template <class Reader>
  friend void read_fields(Reader& reader, RideRecord& record);

  // The plain reader's byte source: the read buffer, refilled block by block.
  class BufferBytes final : public RideBytes {
   public:
    explicit BufferBytes(RideFile& file) : file_(file) {}
    int peek() override;
    void take() override { ++file_.buffer_pos_; }

   private:
    RideFile& file_;
  };

  bool at_end_slow();
  bool fill_buffer();
  std::size_t fast_limit();
  void expect_readable();
  void expect_countable();
  void read_text_field(std::string& text);
  Single read_number_field();

  FileHost& host_;
  std::unique_ptr<OpenFile> file_;  // null while no file is open
  std::string name_;                // as it was opened, to open it again
  std::uint64_t block_offset_ = 0;  // the file offset of the buffer's first byte
  std::size_t block_size_ = 0;      // the bytes read into it
  OpenMode mode_ = OpenMode::read;
  bool end_seen_ = false;
  // The read buffer starts on a page: the kernel copies into it faster.
  struct PageDelete {
    void operator()(char* block) const;
  };
  std::unique_ptr<char[], PageDelete> buffer_;
  std::size_t buffer_pos_ = 0;
  std::size_t buffer_len_ = 0;  // data in the buffer, up to any 0x1A
  // The first 0x00 at or after the position where it was last looked for,
  // or buffer_len_: no 0x00 lies in [buffer_pos_, nul_pos_).
  std::size_t nul_pos_ = 0;
  bool end_byte_ = false;  // the buffer's data ends at a 0x1A
  BufferBytes bytes_{*this};
  PlainRideReader plain_{bytes_};
  // The append: its lock, the end of the data, the file that took the name.
  RideAppend append_{host_, file_, name_};
};

}  // namespace velotrak
