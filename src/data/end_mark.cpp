/*
 * Finds where the next record belongs in a data file and words what lies behind an end-of-data
 * mark. find_append_point walks the blocks up to the first 0x1A, then has the tail checked; data
 * found there ends the program with the refusal text. The counting functions need a mark whose
 * offset is already set, read the tail through RideLines and add to the mark's totals, which the
 * text functions turn into wording.
 */
#include "data/end_mark.h"

#include <algorithm>

#include "base/error_code.h"
#include "base/fatal_error.h"
#include "base/requests.h"
#include "data/ride_lines.h"

namespace velotrak {

namespace {

// Counts the line if it holds more than padding. A line too long to be
// kept holds more.
void count_line(const FileLine& line, EndMark& mark) {
  // A line that comes without bytes counts only when its damage is the out-of-string-space
  // message; an ordinary empty line is padding.
  const bool data = line.bytes.empty()
                        ? line.damage == error_message(ErrorCode::OutOfStringSpace)
                        : holds_data(line.bytes.data(), line.bytes.data() + line.bytes.size());
  if (!data) return;
  ++mark.lines;
  if (line.is_ride()) ++mark.rides;
}

std::string lines_text(const EndMark& mark) {
  // The word "rides" is used only when every counted line is one: 3 lines with 2 rides give "3
  // lines after it are".
  const bool rides = mark.rides == mark.lines;
  const bool one = mark.lines == 1;
  std::string text = std::to_string(mark.lines);
  text += rides ? (one ? " ride" : " rides") : (one ? " line" : " lines");
  text += one ? " after it is" : " after it are";
  return text;
}

}  // namespace

bool holds_data(const char* first, const char* last) {
  return std::any_of(first, last, [](char c) { return !is_end_padding(c); });
}

void count_after_mark(OpenFile& file, EndMark& mark) {
  std::uint64_t from = mark.offset + 1;
  FileLine line;
  for (;;) {
    RideLines tail(file, from);
    while (tail.next(line)) count_line(line, mark);
    const std::optional<std::uint64_t> next_mark = tail.end_mark_offset();
    if (!next_mark) return;
    from = *next_mark + 1;
  }
}

void count_after_mark(std::string_view bytes, EndMark& mark) {
  std::size_t from = static_cast<std::size_t>(mark.offset) + 1;
  FileLine line;
  // With the mark as the last byte, `from` equals the size and substr gives an empty tail; a
  // larger start would make it throw.
  while (from <= bytes.size()) {
    RideLines tail(bytes.substr(from));
    while (tail.next(line)) count_line(line, mark);
    const std::optional<std::uint64_t> next_mark = tail.end_mark_offset();
    if (!next_mark) return;
    // This offset counts from the start of the tail, unlike the one in the file version, so it is
    // added: `from` 11 and a mark at 4 give 16.
    from += static_cast<std::size_t>(*next_mark) + 1;
  }
}

namespace {

// An append at the mark at `mark` would write over the data after it (two
// logs joined, each with its mark): refused, naming the mark. Padding after
// it (0x1A, 0x00, blanks, line ends) is written over as it always was.
void refuse_data_after_mark(OpenFile& file, std::string_view name, std::uint64_t mark,
                            std::uint64_t size, char* scratch, std::size_t scratch_size) {
  for (std::uint64_t at = mark + 1; at < size;) {
    end_if_requested();
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(scratch_size, size - at));
    const std::size_t n = file.read_at(at, scratch, want);
    if (n == 0) return;
    if (holds_data(scratch, scratch + n)) {
      // The file is read again from its start because the refusal names the line that the mark
      // stands on.
      RideLines lines(file);
      FileLine line;
      while (lines.next(line)) {
      }
      if (const std::optional<EndMark> found = lines.end_mark()) {
        fatal_error(ErrorCode::PathFileAccessError, end_mark_refusal(name, *found));
      }
      return;
    }
    at += n;
  }
}

}  // namespace

AppendPoint find_append_point(OpenFile& file, std::string_view name, char* scratch,
                              std::size_t scratch_size) {
  const std::uint64_t size = file.size();
  AppendPoint where;
  char last = '\n';  // no data: nothing to end
  while (where.offset < size) {
    end_if_requested();
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(scratch_size, size - where.offset));
    const std::size_t n = file.read_at(where.offset, scratch, want);
    if (n == 0) break;  // cut meanwhile by another program
    const char* const hit = std::find(scratch, scratch + n, kEndOfData);
    // Walks back to the last byte that is not 0x00, before refuse_data_after_mark reuses
    // `scratch`. A block of nothing but 0x00 keeps `last` from the block before. For "12", 0x00,
    // 0x1A, `last` is '2', the offset 3, and a line end is needed.
    for (const char* p = hit; p != scratch;) {
      if (*--p != '\0') {
        last = *p;
        break;
      }
    }
    where.offset += static_cast<std::uint64_t>(hit - scratch);
    if (hit != scratch + n) {
      refuse_data_after_mark(file, name, where.offset, size, scratch, scratch_size);
      break;
    }
  }
  where.needs_line_end = last != '\r' && last != '\n';
  return where;
}

std::string end_mark_finding(const EndMark& mark) {
  return "an end-of-data mark (0x1A): the " + lines_text(mark) + " not read";
}

std::string end_mark_refusal(std::string_view name, const EndMark& mark) {
  std::string text(name);
  text += ": line " + std::to_string(mark.line) + ": " + end_mark_finding(mark);
  text += "; nothing added (velotrak edit joins them)";
  return text;
}

}  // namespace velotrak
