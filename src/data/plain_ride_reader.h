#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/number_text.h"
#include "data/ride_format.h"
#include "data/ride_record.h"

namespace velotrak {

// The longest field or line read before "Out of string space".
inline constexpr std::size_t kMaxTextSize = std::size_t{64} << 20;

// The bytes of a data file as the plain reader takes them, one at a time, in
// file order up to the end of the data (the first 0x1A or the physical end).
// 0x00 bytes are delivered too: the reader passes over them itself.
class RideBytes {
 public:
  static constexpr int no_byte = -1;  // the end of the data

  virtual ~RideBytes() = default;
  // The next byte (0 to 255) without taking it, or no_byte.
  virtual int peek() = 0;
  // Takes the byte that peek() gave.
  virtual void take() = 0;
};

// The bytes of a text in memory, for reading a file's contents held whole:
// the data ends at the first 0x1A, as in a file.
class MemoryRideBytes final : public RideBytes {
 public:
  explicit MemoryRideBytes(std::string_view bytes)
      : data_(bytes.substr(0, bytes.find(kEndOfData))) {}
  int peek() override {
    return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_]) : no_byte;
  }
  void take() override { ++pos_; }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// The data file's reading rules, byte by byte and nothing else: the one
// reference for every quicker reader. RideFile hands it whatever its own
// quick paths do not take (a field across a block edge, a 0x00 byte, the
// rarer shapes of a hand-edited line), and the tests and the fuzz target
// compare RideFile with it on the same bytes.
//
// Failures end the program through fatal_error: "Input past end of file"
// for a field or line that begins at the end of the data, "Out of string
// space" for one longer than kMaxTextSize, and the refusals of parse_number
// for a number field.
class PlainRideReader {
 public:
  explicit PlainRideReader(RideBytes& bytes) : bytes_(bytes) {}

  // Nothing but 0x00 bytes (or nothing) is left of the data.
  bool at_end();
  // Every byte up to a CR that ends the line (consumed with an LF right
  // after it); an LF and a CR right after an LF belong to the line.
  void read_line(std::string& line);
  void read_record(RideRecord& record);

  // The fields on their own, in the order of a record.
  void read_text_field(std::string& text);
  Single read_number_field();
  // A number field's text as read_number_field takes it, unconverted.
  void read_number_text(std::string& text);

 private:
  int peek();  // the next byte, 0x00 bytes passed over
  void take() { bytes_.take(); }
  int start_field();
  void skip_spaces();
  void take_lf_after_cr();
  template <bool number>
  void read_unquoted(std::string& text);
  void finish_after_value();
  void append(std::string& text, char c);

  RideBytes& bytes_;
};

}  // namespace velotrak
