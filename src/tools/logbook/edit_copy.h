#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velotrak {

// The copy of a data file that a rider edits: its text in UTF-8 with LF
// line ends, the bytes 128-255 as their code page 437 characters (0x82 as
// é), the bytes below 128 as they are. Lines end where the subcommands'
// reader ends them (CR LF, LF or a lone CR), and at an end-of-data mark
// (0x1A), which is left out with the 0x00 bytes that the reader passes
// over: the rider sees every line, those after a mark too (two logs joined
// with cat), and saving the copy joins them.
class EditCopyEncoder {
 public:
  // The copy's text of the next bytes of the data file, appended to `out`.
  void add(std::string_view bytes, std::string& out);
  // After the last bytes: the LF of a last line that had no line end.
  void finish(std::string& out);
  // Whether an end-of-data mark was met, and whether more than padding
  // (data/end_mark.h) followed one.
  bool saw_mark() const { return saw_mark_; }
  bool data_after_mark() const { return data_after_mark_; }

 private:
  bool saw_mark_ = false;
  bool data_after_mark_ = false;
  bool after_cr_ = false;   // an LF right after is the second byte of CR LF
  bool line_open_ = false;  // bytes since the last line end
};

// A line of the copy turned back into the bytes of a data file line (its
// line end not included): ASCII as it is, every other character as its
// code page 437 byte. False, with what is wrong in `error`, for a byte that
// is not UTF-8, a character that code page 437 lacks, and 0x00 or 0x1A (or
// the arrow → that stands for 0x1A), which no reader takes as data. A byte
// order mark at the start is dropped, and a letter followed by a combining
// accent (e, U+0301) is the accented letter of code page 437 (é, 0x82).
bool data_line_of_copy(std::string_view copy_line, std::string& bytes, std::string& error);

// Cuts text handed over block by block into lines at LF, CR LF or a lone
// CR, counted from 1. A line longer than `max_line` bytes is handed on cut
// to that size and marked too long.
class LineSplitter {
 public:
  using Each = std::function<void(std::uint64_t number, std::string_view line, bool too_long)>;

  LineSplitter(std::size_t max_line, Each each) : max_line_(max_line), each_(std::move(each)) {}

  void add(std::string_view block);
  // A last line without a line end.
  void finish();

 private:
  void end_line();

  std::size_t max_line_;
  Each each_;
  std::string line_;
  bool too_long_ = false;
  bool after_cr_ = false;
  bool line_open_ = false;
  std::uint64_t number_ = 0;
};

}  // namespace velotrak
