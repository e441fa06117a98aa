// The subcommands' reading of a data file: a ride per line. The fields of a
// line are read by the rules of the program's reader (PlainRideReader, the
// screens' reading), the usual line by its quick path (data/quick_paths.h).
#include "data/ride_lines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/cp437.h"
#include "base/error_code.h"
#include "base/fatal_error.h"
#include "base/requests.h"
#include "data/byte_search.h"
#include "data/plain_ride_reader.h"
#include "data/quick_paths.h"
#include "data/ride_format.h"

namespace velotrak {

namespace {

constexpr std::size_t kBlockSize = std::size_t{64} << 10;
// The block starts on a page: the kernel copies into it faster.
constexpr std::align_val_t kBlockAlignment{4096};

bool is_blank_or_zero(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// A line's bytes as the plain reader takes them: the bytes, then the CR that
// ends the line in the file, then the end of the data. A line holds no CR of
// its own, so a text that holds one ran on past the line's end.
class LineBytes final : public RideBytes {
 public:
  explicit LineBytes(std::string_view line) : line_(line) {}
  int peek() override {
    if (pos_ < line_.size()) return static_cast<unsigned char>(line_[pos_]);
    return pos_ == line_.size() ? '\r' : no_byte;
  }
  void take() override { ++pos_; }
  // Every byte taken, the line end included.
  bool all_taken() const { return pos_ > line_.size(); }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// The plain reader's fields, noting a quoted text that ran on past the end
// of the line.
struct LineFields {
  PlainRideReader& reader;
  bool unclosed = false;

  void read_text_field(std::string& text) {
    reader.read_text_field(text);
    if (text.find('\r') != std::string::npos) unclosed = true;
  }
  Single read_number_field() { return reader.read_number_field(); }
};

// The first CR or LF at or after `from` in [data, data + size), found with
// the next line end and the next 0x00 remembered: a block is searched once
// for each, however its lines end.
struct LineEndSearch {
  std::size_t end = 0;  // the first CR or LF at or after the last search's start
  std::size_t zero = 0;

  void restart(const char* data, std::size_t size) {
    end = find_end(data, 0, size);
    zero = find(data, 0, size, '\0');
  }
  std::size_t next(const char* data, std::size_t from, std::size_t size) {
    if (end < from) end = find_end(data, from, size);
    return end;
  }
  // Whether [from, to) holds no 0x00.
  bool zero_free(const char* data, std::size_t from, std::size_t to, std::size_t size) {
    if (zero < from) zero = find(data, from, size, '\0');
    return zero >= to;
  }
  static std::size_t find_end(const char* data, std::size_t from, std::size_t size) {
    return static_cast<std::size_t>(find_line_end(data + from, data + size) - data);
  }
  static std::size_t find(const char* data, std::size_t from, std::size_t size, char c) {
    if (from == size) return size;
    const void* hit = std::memchr(data + from, c, size - from);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : size;
  }
};

// The plain reader's fields of a line, counting those read whole and
// keeping each number field's text: what check holds against the numbers
// A takes, and where a damaged line ends.
struct CountedFields {
  PlainRideReader& reader;
  std::array<std::string, kNumberFields>& texts;
  std::size_t read = 0;     // fields read whole
  std::size_t numbers = 0;  // number fields begun

  void read_text_field(std::string& text) {
    reader.read_text_field(text);
    ++read;
  }
  Single read_number_field() {
    std::string& text = texts[numbers];
    ++numbers;
    reader.read_number_text(text);
    const ParsedNumber parsed = parse_number(text);
    if (parsed.refusal) fatal_error(*parsed.refusal);
    ++read;
    return parsed.value;
  }
};

// The number texts of a line in the usual shape: a quoted date with no
// quote inside, five fields without blanks, 0x00 or LF, each ended by a
// comma, and then the quoted comment. False for any other shape.
bool usual_number_texts(std::string_view line, std::array<std::string_view, kNumberFields>& texts) {
  if (line.empty() || line[0] != '"') return false;
  std::size_t pos = line.find('"', 1);
  if (pos == std::string_view::npos || pos + 1 >= line.size() || line[pos + 1] != ',') return false;
  pos += 2;
  for (std::string_view& text : texts) {
    const std::size_t start = pos;
    // One pass: the field runs to its comma and holds no blank, LF or 0x00.
    for (;; ++pos) {
      if (pos == line.size()) return false;
      const char c = line[pos];
      if (c == ',') break;
      if (c == ' ' || c == '\n' || c == '\0') return false;
    }
    text = line.substr(start, pos - start);
    ++pos;
  }
  return pos < line.size() && line[pos] == '"';
}

}  // namespace

bool number_field_texts(std::string_view line, std::array<std::string, kNumberFields>& kept,
                        std::array<std::string_view, kNumberFields>& texts) {
  if (usual_number_texts(line, texts)) return true;
  LineBytes bytes(line);
  PlainRideReader reader(bytes);
  CountedFields fields{reader, kept};
  RideRecord ride;
  try {
    read_fields(fields, ride);
  } catch (const FatalError&) {
    return false;
  }
  for (std::size_t i = 0; i < kNumberFields; ++i) texts[i] = kept[i];
  return true;
}

std::string damage_text(const FileLine& line) {
  const bool end_met = line.damage == error_message(ErrorCode::InputPastEndOfFile);
  const bool refused = line.damage == error_message(ErrorCode::Overflow) ||
                       line.damage == error_message(ErrorCode::TypeMismatch);
  if (line.damage == error_message(ErrorCode::OutOfStringSpace)) {
    return "a line of more than " + std::to_string(kMaxTextSize >> 20) + " MiB";
  }
  if (!end_met && !refused) return std::string(line.damage);
  LineBytes bytes(line.bytes);
  PlainRideReader reader(bytes);
  std::array<std::string, kNumberFields> texts;
  CountedFields fields{reader, texts};
  RideRecord ride;
  try {
    read_fields(fields, ride);
  } catch (const FatalError& error) {
    const std::size_t count = fields.read;
    if (error.code() == ErrorCode::InputPastEndOfFile && count > 0) {
      return "ends after the " + std::string(kRideFields[count - 1].rider_name) + ": " +
             std::to_string(count) + " of the " + std::to_string(kRideFields.size()) + " fields";
    }
    if (error.code() != ErrorCode::InputPastEndOfFile && fields.numbers > 0) {
      std::string text = "the " + std::string(kRideFields[count].rider_name) + " '";
      append_cp437_text_utf8(text, texts[fields.numbers - 1]);
      text += "' ";
      return text + (error.code() == ErrorCode::Overflow ? "is too large for a number"
                                                         : "has a type mark that does not fit");
    }
  }
  return std::string(line.damage);
}

std::string_view parse_ride_line_plain(std::string_view line, RideRecord& ride) {
  if (std::all_of(line.begin(), line.end(), is_blank_or_zero)) return line_damage::empty_line;
  LineBytes bytes(line);
  PlainRideReader reader(bytes);
  LineFields fields{reader};
  try {
    read_fields(fields, ride);
  } catch (const FatalError& error) {
    // A text that took the rest of the line leaves no byte for the fields
    // after it: its missing quote is what is wrong.
    if (fields.unclosed) return line_damage::no_closing_quote;
    return error_message(error.code());
  }
  if (fields.unclosed) return line_damage::no_closing_quote;
  if (!bytes.all_taken()) return line_damage::text_after_last_field;
  return {};
}

namespace {

std::string_view parse_line(std::string_view line, bool zero_free, RideRecord& ride,
                            UsualNumbers* numbers = nullptr) {
  if (read_usual_line(line, zero_free, ride, numbers)) return {};
  if (numbers != nullptr) numbers->whole_decimals = false;
  return parse_ride_line_plain(line, ride);
}

}  // namespace

std::string_view parse_ride_line(std::string_view line, RideRecord& ride) {
  return parse_line(line, false, ride);
}

struct RideLines::Reader {
  OpenFile* file = nullptr;  // null for bytes in memory
  std::string_view whole;    // the bytes in memory, the end mark's tail included
  struct PageDelete {
    void operator()(char* memory) const { ::operator delete[](memory, kBlockAlignment); }
  };
  std::unique_ptr<char[], PageDelete> block;
  std::uint64_t next_read = 0;  // the offset of the block after this one

  // The current block's data, up to a 0x1A.
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::uint64_t data_offset = 0;  // the file offset of data[0]
  bool last = true;               // no block follows
  LineEndSearch line_ends;

  // A line begun in an earlier block (or running to the end of the data).
  bool begun = false;
  std::uint64_t begun_at = 0;
  std::string kept;         // its bytes, less the 0x00 bytes at its end
  std::uint64_t zeros = 0;  // those 0x00 bytes: the line's if more follows
  bool too_long = false;    // longer than kMaxTextSize: no longer kept

  std::uint64_t number = 0;
  bool last_unended = false;             // the last line handed out ended at the end of the data
  std::optional<std::uint64_t> mark_at;  // the 0x1A that ended the data

  bool refill();
  void keep(const char* first, const char* stop);
  void drop_kept();
  bool next(FileLine& line);
  bool hand_out_kept(FileLine& line, LineEnd end);
  void hand_out(FileLine& line, std::uint64_t offset, std::string_view bytes, LineEnd end,
                bool over_limit, bool zero_free = false);
};

// The next block: false at the end of the data.
bool RideLines::Reader::refill() {
  if (last) return false;
  // Once per block: a long read still ends at once on a break or an end
  // request.
  end_if_requested();
  const std::size_t n = file->read_at(next_read, block.get(), kBlockSize);
  data = block.get();
  data_offset = next_read;
  next_read += n;
  pos = 0;
  const void* end_byte = n > 0 ? std::memchr(data, kEndOfData, n) : nullptr;
  size =
      end_byte != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end_byte) - data) : n;
  last = end_byte != nullptr || n == 0;
  if (end_byte != nullptr) mark_at = data_offset + size;
  line_ends.restart(data, size);
  return size > 0;
}

// Takes [first, stop) of the current block into the line begun.
void RideLines::Reader::keep(const char* first, const char* stop) {
  if (!begun) {
    begun = true;
    begun_at = data_offset + static_cast<std::uint64_t>(first - data);
    kept.clear();
  }
  if (too_long) return;
  const char* content_end = stop;
  while (content_end != first && content_end[-1] == '\0') --content_end;
  if (content_end == first) {
    zeros += static_cast<std::uint64_t>(stop - first);
    return;
  }
  // The 0x00 bytes that begin a line are passed over, as the screens'
  // reader passes over them: a zero-filled stretch of any length before a
  // ride costs nothing.
  if (kept.empty()) zeros = 0;
  if (kept.size() + zeros + static_cast<std::uint64_t>(content_end - first) > kMaxTextSize) {
    drop_kept();
    return;
  }
  kept.append(static_cast<std::size_t>(zeros), '\0');
  kept.append(first, content_end);
  zeros = static_cast<std::uint64_t>(stop - content_end);
}

void RideLines::Reader::drop_kept() {
  too_long = true;
  kept.clear();
  kept.shrink_to_fit();
  zeros = 0;
}

void RideLines::Reader::hand_out(FileLine& line, std::uint64_t offset, std::string_view bytes,
                                 LineEnd end, bool over_limit, bool zero_free) {
  // The 0x00 bytes that begin a line are not part of it (a line begun in an
  // earlier block has them dropped as they are read).
  if (!zero_free) bytes.remove_prefix(std::min(bytes.size(), bytes.find_first_not_of('\0')));
  over_limit = over_limit || bytes.size() > kMaxTextSize;
  line.number = ++number;
  line.offset = offset;
  line.bytes = over_limit ? std::string_view() : bytes;
  line.end = end;
  last_unended = end == LineEnd::none;
  line.numbers.whole_decimals = false;
  line.zero_free = zero_free;
  line.damage = over_limit ? error_message(ErrorCode::OutOfStringSpace)
                           : parse_line(bytes, zero_free, line.ride, &line.numbers);
}

// The line begun, ended by `end`: the 0x00 bytes before its end are its own.
bool RideLines::Reader::hand_out_kept(FileLine& line, LineEnd end) {
  if (end != LineEnd::none && !too_long && !kept.empty()) {
    if (kept.size() + zeros > kMaxTextSize) {
      drop_kept();
    } else {
      kept.append(static_cast<std::size_t>(zeros), '\0');
    }
  }
  hand_out(line, begun_at, kept, end, too_long);
  begun = false;
  too_long = false;
  zeros = 0;
  return true;
}

bool RideLines::Reader::next(FileLine& line) {
  for (;;) {
    if (pos == size && !refill()) {
      // The end of the data: a line begun is the last one, unless it held
      // only 0x00 bytes, which are the end.
      if (begun && (!kept.empty() || too_long)) return hand_out_kept(line, LineEnd::none);
      begun = false;
      zeros = 0;
      return false;
    }
    const char* const first = data + pos;
    const std::size_t stop = line_ends.next(data, pos, size);
    if (stop == size) {
      keep(first, data + size);
      pos = size;
      continue;
    }
    LineEnd end = LineEnd::lf;
    if (data[stop] == '\r') {
      if (stop + 1 == size) {
        // Whether an LF follows is for the next block to say.
        keep(first, data + stop);
        pos = size;
        const bool lf = refill() && data[0] == '\n';
        if (lf) pos = 1;
        return hand_out_kept(line, lf ? LineEnd::cr_lf : LineEnd::cr);
      }
      end = data[stop + 1] == '\n' ? LineEnd::cr_lf : LineEnd::cr;
    }
    pos = stop + (end == LineEnd::cr_lf ? 2 : 1);
    if (begun) {
      keep(first, data + stop);
      return hand_out_kept(line, end);
    }
    hand_out(line, data_offset + static_cast<std::uint64_t>(first - data),
             std::string_view(first, static_cast<std::size_t>(data + stop - first)), end, false,
             line_ends.zero_free(data, static_cast<std::size_t>(first - data), stop, size));
    return true;
  }
}

RideLines::RideLines(OpenFile& file, std::uint64_t from) : reader_(std::make_unique<Reader>()) {
  reader_->file = &file;
  reader_->next_read = from;
  reader_->block.reset(static_cast<char*>(::operator new[](kBlockSize, kBlockAlignment)));
  reader_->last = false;
}

RideLines::RideLines(std::string_view bytes) : reader_(std::make_unique<Reader>()) {
  Reader& r = *reader_;
  r.whole = bytes;
  r.data = bytes.data();
  r.size = std::min(bytes.size(), bytes.find(kEndOfData));
  if (r.size < bytes.size()) r.mark_at = r.size;
  r.line_ends.restart(r.data, r.size);
}

RideLines::~RideLines() = default;
RideLines::RideLines(RideLines&&) noexcept = default;
RideLines& RideLines::operator=(RideLines&&) noexcept = default;

bool RideLines::next(FileLine& line) { return reader_->next(line); }

std::optional<std::uint64_t> RideLines::end_mark_offset() const { return reader_->mark_at; }

std::optional<EndMark> RideLines::end_mark() {
  const Reader& r = *reader_;
  if (!r.mark_at) return std::nullopt;
  EndMark mark;
  mark.offset = *r.mark_at;
  mark.line = r.number + (r.last_unended ? 0 : 1);
  if (r.file != nullptr) {
    count_after_mark(*r.file, mark);
  } else {
    count_after_mark(r.whole, mark);
  }
  if (mark.lines == 0) return std::nullopt;
  return mark;
}

}  // namespace velotrak
