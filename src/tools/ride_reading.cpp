#include "tools/ride_reading.h"

#include <cstring>
#include <memory>
#include <vector>

#include "data/file_names.h"
#include "data/number_text.h"
#include "data/plain_ride_reader.h"

namespace velotrak {

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

// Cuts the data into lines, noting how each ended.
class DataLineSplitter {
 public:
  DataLineSplitter(const std::function<void(const DataLine&)>& each, RideValues values)
      : each_(each), values_(values) {}

  // False once the data has ended (at a 0x1A).
  bool add(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // Most blocks hold neither 0x00 nor 0x1A: then only CR and LF end a run
    // of the line's bytes, and memchr finds them at memory speed.
    const bool rare_bytes = std::memchr(p, '\0', bytes.size()) != nullptr ||
                            std::memchr(p, '\x1a', bytes.size()) != nullptr;
    while (p < end) {
      // The bytes up to the next one that is not plain text are the line's:
      // a line that lies whole in the block is taken where it stands.
      const char* const stop = rare_bytes ? find_special(p, end) : find_line_end(p, end);
      if (stop > p) {
        if (after_cr_) {
          after_cr_ = false;
          end_line(LineEnd::cr);
        }
        take(p, stop);
        p = stop;
        continue;
      }
      const char c = *p++;
      if (c == '\x1a') return false;
      if (c == '\0') {
        // Passed over: the line is kept aside from here on.
        if (!held_) hold();
        continue;
      }
      if (after_cr_) {
        after_cr_ = false;
        if (c == '\n') {
          end_line(LineEnd::cr_lf);
          continue;
        }
        end_line(LineEnd::cr);
      }
      if (c == '\r') {
        after_cr_ = true;
      } else {
        end_line(LineEnd::lf);
      }
    }
    // What is left of an unfinished line waits for the next block.
    if (!held_ && !span_.empty()) hold();
    return true;
  }

  void finish() {
    if (after_cr_) {
      end_line(LineEnd::cr);
    } else if (open_) {
      end_line(LineEnd::none);
    }
  }

 private:
  static bool special(char c) { return c == '\r' || c == '\n' || c == '\0' || c == '\x1a'; }

  // The first CR, LF, 0x00 or 0x1A in [p, end), or end.
  static const char* find_special(const char* p, const char* end) {
    while (p < end && !special(*p)) ++p;
    return p;
  }

  // The first CR or LF in [p, end), or end.
  static const char* find_line_end(const char* p, const char* end) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* const until = lf != nullptr ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(until - p)));
    return cr != nullptr ? cr : until;
  }

  // The bytes [from, to) belong to the open line.
  void take(const char* from, const char* to) {
    open_ = true;
    if (!held_ && span_.empty()) {
      span_ = std::string_view(from, static_cast<std::size_t>(to - from));
      return;
    }
    if (!held_) hold();
    const std::size_t room = kMaxTextSize - std::min(kMaxTextSize, line_.size());
    const auto size = static_cast<std::size_t>(to - from);
    if (size > room) too_long_ = true;
    line_.append(from, std::min(size, room));
  }

  // Copies the line's bytes so far aside (it crosses a block, or a 0x00
  // byte stood in it).
  void hold() {
    line_.assign(span_.substr(0, kMaxTextSize));
    if (span_.size() > kMaxTextSize) too_long_ = true;
    span_ = {};
    held_ = true;
  }

  void end_line(LineEnd end) {
    const std::string_view bytes = held_ ? std::string_view(line_) : span_;
    DataLine line{++number_, end, bytes, nullptr, {}};
    std::optional<std::string> damage;
    if (too_long_) {
      damage = std::string(error_message(ErrorCode::OutOfStringSpace));
    } else {
      damage = damage_of_line(bytes, ride_, values_);
    }
    if (damage) {
      line.damage = *damage;
    } else {
      line.ride = &ride_;
    }
    each_(line);
    line_.clear();
    span_ = {};
    held_ = false;
    open_ = false;
    too_long_ = false;
  }

  const std::function<void(const DataLine&)>& each_;
  RideValues values_;
  std::string_view span_;  // the line's bytes in the current block
  std::string line_;       // or, once held, here
  RideRecord ride_;
  std::uint64_t number_ = 0;
  bool held_ = false;
  bool after_cr_ = false;
  bool open_ = false;
  bool too_long_ = false;
};

}  // namespace

namespace {

// The usual line read straight from its bytes, in one pass:
// "date",n,n,n,n,n,"comment" with nothing else, each number field made of
// digits, a point, signs and E only, so that its text is what the reader
// would hand to parse_number. False for any other line (which the reader
// then reads), also when it might well be a ride.
bool quick_ride(std::string_view line, RideRecord& ride, RideValues values) {
  const char* p = line.data();
  const char* const end = p + line.size();
  if (p == end || *p != '"') return false;
  const char* const date = ++p;
  p = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
  if (p == nullptr) return false;
  const char* const date_end = p++;
  if (p == end || *p++ != ',') return false;
  Single* const numbers[] = {&ride.max_speed, &ride.odometer, &ride.trip_distance,
                             &ride.average_speed, &ride.total_time};
  for (Single* number : numbers) {
    const char* const field = p;
    // Whether the bytes alone show the value's fate: one decimal without an
    // exponent ([+-]digits[.digits]), too short to leave the Single's range,
    // which parse_number takes whole and refuses nothing.
    bool digit = false;
    bool point = false;
    bool certain = true;
    for (; p < end && *p != ','; ++p) {
      const char c = *p;
      if (c >= '0' && c <= '9') {
        digit = true;
      } else if (c == '.') {
        certain = certain && !point;
        point = true;
      } else if (c == '-' || c == '+') {
        certain = certain && p == field;
      } else if (c == 'E' || c == 'e') {
        certain = false;
      } else {
        return false;
      }
    }
    if (p == end || p == field) return false;
    const std::string_view text(field, static_cast<std::size_t>(p - field));
    ++p;  // the comma
    if (values == RideValues::odometer && number != &ride.odometer && certain && digit &&
        text.size() <= 30) {
      *number = 0.0f;
      continue;
    }
    const ParsedNumber parsed = parse_number(text);
    if (parsed.refusal || parsed.next != text.size()) return false;
    *number = parsed.value;
  }
  // The comment: a quote, then bytes up to the one quote more, which ends
  // the line.
  if (end - p < 2 || *p != '"' || end[-1] != '"') return false;
  const char* const comment = p + 1;
  if (std::memchr(comment, '"', static_cast<std::size_t>(end - 1 - comment)) != nullptr) {
    return false;
  }
  ride.date.assign(date, date_end);
  ride.comments.assign(comment, end - 1);
  return true;
}

}  // namespace

std::optional<std::string> damage_of_line(std::string_view bytes, RideRecord& ride,
                                          RideValues values) {
  if (quick_ride(bytes, ride, values)) return std::nullopt;
  return plain_damage_of_line(bytes, ride);
}

std::optional<std::string> plain_damage_of_line(std::string_view bytes, RideRecord& ride) {
  if (bytes.empty()) return "an empty line";
  MemoryRideBytes source(bytes);
  PlainRideReader reader(source);
  try {
    reader.read_record(ride);
    if (!reader.at_end()) return "more than the 7 fields of a ride";
  } catch (const FatalError& error) {
    if (error.code() == ErrorCode::InputPastEndOfFile) return "fewer than the 7 fields of a ride";
    return std::string(error_message(error.code()));
  }
  return std::nullopt;
}


std::optional<ReadFailure> read_data_lines(FileHost& files, const std::string& name,
                                           const std::function<void(const DataLine&)>& each,
                                           RideValues values) {
  std::unique_ptr<OpenFile> file;
  try {
    if (name.empty()) fatal_error(ErrorCode::BadFileNameOrNumber);
    if (!is_valid_file_name(name)) fatal_error(ErrorCode::BadFileName);
    file = files.open(name, OpenMode::read);
  } catch (const FatalError& error) {
    return ReadFailure{failure_line(name, error, std::nullopt), true};
  }
  DataLineSplitter splitter(each, values);
  std::vector<char> block(kBlock);
  for (;;) {
    std::size_t n = 0;
    try {
      n = file->read(block.data(), block.size());
    } catch (const FatalError& error) {
      return ReadFailure{failure_line(name, error, std::nullopt), false};
    }
    if (n == 0 || !splitter.add(std::string_view(block.data(), n))) break;
  }
  splitter.finish();
  return std::nullopt;
}


RideReading read_rides(FileHost& files, const std::string& name,
                       const std::function<void(const RideRecord&)>& each,
                       const std::function<void(std::string_view line)>& damaged) {
  RideReading reading;
  std::string message;
  reading.failure = read_data_lines(files, name, [&](const DataLine& line) {
    if (line.ride != nullptr) {
      each(*line.ride);
      return;
    }
    ++reading.damaged;
    message = "velotrak: " + name + ": line " + std::to_string(line.number) + ": ";
    message += line.damage;
    message += '\n';
    damaged(message);
  });
  return reading;
}

std::string failure_line(const std::string& name, const FatalError& error,
                         std::optional<std::uint64_t> line) {
  if (error.code() == ErrorCode::FileNotFound) return "velotrak: " + name + ": No such file\n";
  if (!line && !error.host_reason().empty()) return "velotrak: " + error.host_reason() + "\n";
  std::string text = "velotrak: " + name + ": ";
  if (line) text += "line " + std::to_string(*line) + ": ";
  text += error_message(error.code());
  return text + "\n";
}

std::optional<std::uint64_t> line_of_failure(RideFile& file, const FatalError& error,
                                             std::uint64_t start) {
  if (!error.host_reason().empty() || !file.is_open()) return std::nullopt;
  try {
    return file.line_at(start);
  } catch (const FatalError&) {
    return std::nullopt;  // no line to name: the message alone
  }
}

}  // namespace velotrak
