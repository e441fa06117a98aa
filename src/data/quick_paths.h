#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error_code.h"
#include "data/number_text.h"
#include "data/ride_format.h"
#include "data/ride_query.h"
#include "data/ride_record.h"

namespace velotrak {

// The quick paths of reading a data file. Each takes the usual shape of the
// format straight from a run of bytes, reading it as PlainRideReader would,
// and says when it cannot, so that PlainRideReader reads the rest.

// RideFile's reading of its buffer: [first, last) holds no 0x00 and no
// 0x1A. Each returns null when the bytes at `first` are not in its shape.

// A line ended by CR LF, with no LF right before the CR: the CR.
const char* quick_line_end(const char* first, const char* last);
// A quoted text followed at once by its comma or CR LF: its closing quote.
const char* quick_text_end(const char* first, const char* last);
// A number field without a blank before it, ended by its comma or CR LF:
// where the next field begins, and the value or parse_number's refusal.
struct QuickNumber {
  const char* next = nullptr;
  Single value = 0.0f;
  std::optional<ErrorCode> refusal;
};
QuickNumber quick_number_field(const char* first, const char* last);

// The subcommands' reading of a line (data/ride_lines.h): true, with the
// ride, for the usual line "date",n,n,n,n,n,"comments" (each text between
// quotes, each number field free of blanks and not refused, each field
// followed at once by its comma, the last by the end of the line, and no
// 0x00: `zero_free` when the caller knows there is none).
// With `numbers`, also what it found of the number fields (below).
struct UsualNumbers {
  // Each number field a decimal read whole up to its comma by
  // parse_short_decimal: a number A takes as typed. False says nothing.
  bool whole_decimals = false;
  // When whole_decimals: the most digits of any number field (leading
  // zeros counted)...
  int most_digits = 0;
  // ... the bytes of each, in the line...
  std::array<std::string_view, kNumberFields> texts;
  // ... and the power of ten of each one's last digit ("20.25": -2).
  std::array<std::int8_t, kNumberFields> last_digit_powers{};
};
bool read_usual_line(std::string_view line, bool zero_free, RideRecord& ride,
                     UsualNumbers* numbers = nullptr);

// Option T's count of the lines of a data file, block by block: the lines
// that read_line would return one after another until at_end, counted
// without building them. What the line reader has in hand between two
// blocks is kept here.
struct LineCount {
  std::uint64_t lines = 0;        // lines ended so far
  std::uint64_t open_length = 0;  // bytes of the line begun (0x00 bytes aside)
  bool last_is_lf = false;        // its last byte is an LF: a CR then belongs to it
  bool after_cr = false;          // a line has just ended at a CR: an LF next is its end too
  // The lines in all, the one begun included (it ends at the end of the data).
  std::uint64_t total() const { return lines + (open_length > 0 ? 1 : 0); }
};

// How a block left the count.
enum class BlockEnd {
  more,           // the data may go on in the next block
  end_of_data,    // a 0x1A ended the data in this block
  line_too_long,  // a line grew past the longest text (`limit` bytes)
};

// Takes `size` bytes of the data into the count: 0x00 bytes are passed
// over, the data ends at a 0x1A, and a line longer than `limit` bytes stops
// the count (the line reader's "Out of string space"). Looks at each byte
// once; a block that holds 0x00 or 0x1A, a CR right after an LF, or the end
// of a line near `limit` goes through count_block_plain. Chooses its
// vector code for the processor it runs on.
BlockEnd count_block(LineCount& count, const char* data, std::size_t size, std::uint64_t limit);

// The same, byte by byte: the reference for count_block.
BlockEnd count_block_plain(LineCount& count, const char* data, std::size_t size,
                           std::uint64_t limit);

// Which code count_block runs here: "avx2" or "plain".
const char* count_block_kind();

// Option S's search: what RideScanner found out about the ride at the
// start of its bytes.
enum class RideScan {
  no_match,  // the ride reads as usual and does not match
  match,     // it reads as usual and matches
  unsure,    // read_record must read it (it is not whole in the bytes, or
             // not in the usual form, or a field of it may be refused)
};

// The search's look at one ride, without building it: the compared field
// is judged, the other fields are only passed over.
class RideScanner {
 public:
  explicit RideScanner(const RideQuery& query);

  // Looks at the ride at `first`, whose bytes up to `last` hold no 0x00 and
  // no 0x1A. A ride in the usual form lies whole before `last`:
  // "date",n,n,n,n,n,"comment" and CR LF, each number field made of bytes
  // other than comma, space, CR and LF. For no_match and match `length` is
  // its size with the CR LF, and read_record would read the same ride from
  // the same bytes and compare it the same way.
  RideScan scan(const char* first, const char* last, std::size_t& length) const;

 private:
  bool number_matches(const char* first, const char* last) const;

  RideQuery query_;
  int compared_ = -1;  // the number field compared, counted from 0; -1 for the date
  // The whole parts that a plain decimal reading as the value can have.
  std::uint64_t lowest_whole_ = 0;
  std::uint64_t highest_whole_ = 0;
};

}  // namespace velotrak
