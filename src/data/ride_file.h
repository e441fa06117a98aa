#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/file_host.h"
#include "data/ride_record.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velotrak {

// The one channel to a data file: at most one file open at a time.
// Every failure ends the program through fatal_error.
class RideFile {
 public:
  explicit RideFile(FileHost& host);
  ~RideFile();  // closes an open file (writing out what is pending)
  RideFile(const RideFile&) = delete;
  RideFile& operator=(const RideFile&) = delete;

  void open_file(std::string_view name, OpenMode mode);
  void close_file();
  bool is_open() const;
  // For reading: the offset in the file of the next byte to be read, and
  // the line (counted from 1) that holds the byte at an offset: one more
  // than the line ends (CR LF, a lone CR or a lone LF) before it. For the
  // tools that name where a damaged file went wrong.
  std::uint64_t read_offset() const;
  std::uint64_t line_at(std::uint64_t offset);
  bool at_end() {
    // A byte waiting in the buffer before its next 0x00 is neither 0x1A nor
    // the end (the data of a block stops before its first 0x1A), and the
    // buffer holds data only while the file is open for reading.
    if (buffer_pos_ < nul_pos_) return false;
    return at_end_slow();
  }
  void write_record(const RideRecord& record);
  RideRecord read_record();
  // The same into the caller's record, whose strings are reused: a loop
  // over many records then allocates nothing per record.
  void read_record(RideRecord& record);
  std::string read_line();
  // The same into the caller's string, whose storage is reused: a loop
  // over many lines then allocates nothing per line.
  void read_line(std::string& line) {
    // Fast path, inline because counting calls it for every line: the line
    // and its CR LF lie in the buffer before the next 0x00, and no LF stands
    // right before the CR. Anything else takes the general reader, which
    // starts again from the same position.
    const std::size_t pos = buffer_pos_;
    const std::size_t cr = next_cr(pos, nul_pos_);
    if (cr != no_cr) {
      const char* const base = buffer_.get();
      if (base[cr + 1] == '\n' && (cr == pos || base[cr - 1] != '\n')) {
        buffer_pos_ = cr + 2;
        line.assign(base + pos, base + cr);
        return;
      }
    }
    read_line_slow(line);
  }

  // The longest field or line read before "Out of string space".
  static constexpr std::size_t max_text_size = std::size_t{64} << 20;

 private:
  static constexpr int no_byte = -1;  // the end of the data
  static constexpr std::size_t no_cr = ~std::size_t{0};
  static constexpr std::size_t no_group = ~std::size_t{0};  // never a group start

  // The byte source of the readers: 0x00 is passed over, 0x1A or the
  // physical end ends the data and sets end_seen_.
  int peek_byte();

  // The CRs of the 64 buffer bytes from `first` as bits (bit i: first[i]).
  static std::uint64_t cr_bits_of(const char* first) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * i));
      bits |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))}
              << (16 * i);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits |= std::uint64_t{first[i] == '\r'} << i;
    return bits;
#endif
  }

  // The position of the first CR at or after `pos` that has a byte after it
  // before `limit`, or no_cr. Each 64-byte group of the buffer is looked at
  // once per block: the group of the last CR found is kept, so the next
  // line starts from its remaining bits. Groups lie whole in the buffer
  // (its size is a multiple of 64); bytes past the data are masked out by
  // the limit.
  std::size_t next_cr(std::size_t pos, std::size_t limit) {
    if (pos + 1 >= limit) return no_cr;
    std::size_t group = pos & ~std::size_t{63};
    std::uint64_t bits = group == cr_group_ ? cr_bits_ : cr_bits_of(buffer_.get() + group);
    bits &= ~std::uint64_t{0} << (pos & 63);
    while (bits == 0) {
      group += 64;
      if (group + 1 >= limit) return no_cr;
      bits = cr_bits_of(buffer_.get() + group);
    }
    cr_group_ = group;
    cr_bits_ = bits;
    const std::size_t cr = group + static_cast<std::size_t>(std::countr_zero(bits));
    return cr + 1 < limit ? cr : no_cr;
  }
  bool at_end_slow();
  void read_line_slow(std::string& line);
  bool fill_buffer();
  void skip_nul();
  void expect_readable();
  void append_text(std::string& text, const char* first, const char* last);
  // Appends the data up to the next `delimiter` (0x00 bytes passed over) and
  // consumes the delimiter; false when the data ends first.
  bool take_until(char delimiter, std::string& text);
  int start_field();
  void read_text_field(std::string& text);
  void read_quoted_text(std::string& text);
  std::string read_unquoted_text();
  Single read_number_field();
  void finish_number_at(const char* stop);
  void skip_spaces();
  void consume_line_end_after_cr();
  void finish_after_value();

  struct WritePosition {
    std::uint64_t offset = 0;
    bool needs_line_end = false;
  };
  WritePosition find_write_position();
  void write_line(const std::string& record_line);

  FileHost& host_;
  std::unique_ptr<OpenFile> file_;  // null while no file is open
  std::uint64_t block_offset_ = 0;  // the file offset of the buffer's first byte
  std::size_t block_size_ = 0;      // the bytes read into it
  OpenMode mode_ = OpenMode::read;
  bool end_seen_ = false;
  bool written_ = false;   // a record was written since the open
  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_pos_ = 0;
  std::size_t buffer_len_ = 0;  // data in the buffer, up to any 0x1A
  std::size_t nul_pos_ = 0;     // the next 0x00 at or after buffer_pos_
  bool end_byte_ = false;       // the buffer's data ends at a 0x1A
  std::size_t cr_group_ = no_group;  // the group whose CR bits are kept
  std::uint64_t cr_bits_ = 0;        // its CRs (those before a line taken may remain)
};

}  // namespace velotrak
