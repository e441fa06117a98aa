#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/file_host.h"
#include "data/ride_format.h"

namespace velotrak {

// The end of a data file's data: the first 0x1A ends it for every reader,
// as text editors of old wrote that byte at the end of a file. What follows
// the mark is padding (more 0x1A bytes, 0x00 bytes, blanks and line ends,
// as such editors and crashed disks leave) or lines that were meant to be
// data: two old logs joined with `cat`, each ending in its mark. Those are
// read by no one, and an append would write over them, so the mark is
// named and the append refused until `velotrak edit` has taken it out.

// A byte that may stand after the mark without being data.
inline bool is_end_padding(char c) {
  return c == kEndOfData || c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An end-of-data mark with data after it.
struct EndMark {
  std::uint64_t offset = 0;  // of the mark in the file
  std::uint64_t line = 0;    // the line it stands on, counted from 1
  std::uint64_t lines = 0;   // the lines after it that hold more than padding
  std::uint64_t rides = 0;   // of them, the lines that are rides
};

// What follows the mark at `mark_offset` in `file` (read at its offsets,
// block by block), or in `bytes` held in memory: how many lines hold more
// than padding, and how many of them are rides. Further marks in the tail
// end no line of it but the one they stand on.
void count_after_mark(OpenFile& file, EndMark& mark);
void count_after_mark(std::string_view bytes, EndMark& mark);

// "line 5: an end-of-data mark: the 2 rides after it are not read" without
// the line: the mark's finding as check, stats, export and import name it.
std::string end_mark_finding(const EndMark& mark);

// The reason an append to `name` is refused, after the fatal report on the
// screens and on standard error for the subcommands: "RideInfo.dat: line
// 5: an end-of-data mark: ...; nothing added (velotrak edit joins them)".
std::string end_mark_refusal(std::string_view name, const EndMark& mark);

// Whether [first, last) holds a byte that is not padding.
bool holds_data(const char* first, const char* last);

// Where the next record goes in a file open for appending: the end of the
// data (the first 0x1A, or the physical end), and whether the data's last
// byte, 0x00 bytes aside, leaves a line unended (a hand-edited file without
// its last CR LF), so that the record needs a line end in front of it. A
// mark with data after it ends the program through fatal_error with
// end_mark_refusal: an append there would write over that data. Reads the
// file at its offsets through `scratch`, acting on a break or an end
// request once per block.
struct AppendPoint {
  std::uint64_t offset = 0;
  bool needs_line_end = false;
};
AppendPoint find_append_point(OpenFile& file, std::string_view name, char* scratch,
                              std::size_t scratch_size);

}  // namespace velotrak
