#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/file_host.h"
#include "data/ride_record.h"

namespace velotrak {

// What ended a line of a data file.
enum class LineEnd {
  cr_lf,  // CR LF, as the program writes it
  lf,     // LF alone
  cr,     // CR alone
  none,   // the end of the data: a last line without its line end
};

// Why a line is no ride. Besides these, the reader's own messages: "Input
// past end of file" (a field short: a line cut or joined), "Overflow" and
// "Type mismatch" (a number field refused), "Out of string space" (a line
// longer than kMaxTextSize bytes).
namespace line_damage {
// Nothing but blanks (spaces, tabs) and 0x00 bytes. The screens read such a
// line as the start of a ride, which shifts every ride after it.
inline constexpr std::string_view empty_line = "empty line";
// A quoted text whose closing quote is not on the line.
inline constexpr std::string_view no_closing_quote = "no closing quote";
// More after the seventh field than blanks: an eighth field, or a comma.
inline constexpr std::string_view text_after_last_field = "text after the seventh field";
}  // namespace line_damage

// Reads one line (its bytes without the line end) as a ride: the seven
// fields by the rules of the program's reader (PlainRideReader), as when the
// line begins a record and its line end follows, and nothing after them.
// Returns "" with the ride in `ride`, or why the line is no ride (see
// line_damage), `ride` then holding whatever had been read. 0x00 bytes are
// passed over, as the reader does. Takes the usual line
// ("date",n,n,n,n,n,"comments") straight from its bytes and hands the rest
// to parse_ride_line_plain.
std::string_view parse_ride_line(std::string_view line, RideRecord& ride);

// The same through PlainRideReader byte by byte: the reference for
// parse_ride_line.
std::string_view parse_ride_line_plain(std::string_view line, RideRecord& ride);

// One line of a data file.
struct FileLine {
  std::uint64_t number = 0;  // counted from 1
  std::uint64_t offset = 0;  // of its first byte in the file
  // Its bytes without the line end, 0x00 bytes included; empty for a line
  // longer than kMaxTextSize, which is not kept. Valid until the next call
  // of RideLines::next.
  std::string_view bytes;
  LineEnd end = LineEnd::none;
  std::string_view damage;  // why it is no ride; empty for a ride
  RideRecord ride;          // the ride, when damage is empty

  bool is_ride() const { return damage.empty(); }
};

// The lines of a data file one by one, each read as a ride or named as
// damage, for the subcommands. A line ends at CR LF, at an LF, at a CR, or
// at the end of the data: the first 0x1A, or the physical end; a rest of
// the data that holds only 0x00 bytes is the end too (no line). Reads block
// by block (64 KiB, acting on a break or an end request once per block) and
// keeps at most one line besides the block.
class RideLines {
 public:
  // The lines of an open file from its first byte, read at their offsets
  // (OpenFile::read_at), whatever the file's own read position.
  explicit RideLines(OpenFile& file);
  // The lines of bytes held in memory (only read, never copied whole).
  explicit RideLines(std::string_view bytes);
  ~RideLines();
  RideLines(RideLines&&) noexcept;
  RideLines& operator=(RideLines&&) noexcept;

  // The next line into `line` (its ride's strings are reused); false once
  // the data has ended. Failures of the file end the program through
  // fatal_error; nothing in the bytes does.
  bool next(FileLine& line);

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace velotrak
