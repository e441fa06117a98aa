#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/end_mark.h"
#include "data/file_host.h"
#include "data/quick_paths.h"
#include "data/ride_format.h"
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

// The texts of a ride line's number fields as the reader takes them, in
// the order of data/ride_format.h, into `texts`: what `check` holds against
// the numbers A takes. They point into `line` where its bytes are the
// texts (the usual line), else into `kept` (whose storage is reused).
// False for a line that is no ride.
bool number_field_texts(std::string_view line, std::array<std::string, kNumberFields>& kept,
                        std::array<std::string_view, kNumberFields>& texts);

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
  // What the quick route found of the number fields, in `bytes`.
  UsualNumbers numbers;
  // The bytes hold no 0x00, as the reader found. False says nothing.
  bool zero_free = false;

  bool is_ride() const { return damage.empty(); }
};

// Why the line is no ride in a rider's words, in UTF-8, for the
// subcommands' reports:
// "ends after the odometer: 3 of the 7 fields" where the reader meets the
// end of the line, "the time '1E+39' is too large for a number" for a
// number it refuses; the other damage as it is named.
std::string damage_text(const FileLine& line);

// The lines of a data file one by one, each read as a ride or named as
// damage, for the subcommands. A line ends at CR LF, at an LF, at a CR, or
// at the end of the data: the first 0x1A, or the physical end; a rest of
// the data that holds only 0x00 bytes is the end too (no line), and so are
// the 0x00 bytes that begin a line, however many. Reads block by block (64
// KiB, acting on a break or an end request once per block) and keeps at
// most one line besides the block.
class RideLines {
 public:
  // The lines of an open file from its first byte (or from `from`), read
  // at their offsets (OpenFile::read_at), whatever the file's own read
  // position.
  explicit RideLines(OpenFile& file, std::uint64_t from = 0);
  // The lines of bytes held in memory (only read, never copied whole).
  explicit RideLines(std::string_view bytes);
  ~RideLines();
  RideLines(RideLines&&) noexcept;
  RideLines& operator=(RideLines&&) noexcept;

  // The next line into `line` (its ride's strings are reused); false once
  // the data has ended. Failures of the file end the program through
  // fatal_error; nothing in the bytes does.
  bool next(FileLine& line);

  // Once next has returned false: the 0x1A that ended the data, when one
  // did, with what follows it (end_mark.h), or nothing when the data ended
  // at the physical end or only padding follows the mark.
  std::optional<EndMark> end_mark();
  // The offset of the 0x1A that ended the data, if one did.
  std::optional<std::uint64_t> end_mark_offset() const;

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace velotrak
