#include "tools/ride_reading.h"

#include <memory>
#include <vector>

#include "data/file_names.h"
#include "data/plain_ride_reader.h"

namespace velotrak {

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

// Cuts the data into lines, noting how each ended.
class DataLineSplitter {
 public:
  explicit DataLineSplitter(const std::function<void(const DataLine&)>& each) : each_(each) {}

  // False once the data has ended (at a 0x1A).
  bool add(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
      // The bytes up to the next one that is not plain text are the line's:
      // a line that lies whole in the block is taken where it stands.
      const char* stop = p;
      while (stop < end && !special(*stop)) ++stop;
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
    DataLine line{++number_, end, nullptr, {}};
    std::optional<std::string> damage;
    if (too_long_) {
      damage = std::string(error_message(ErrorCode::OutOfStringSpace));
    } else {
      damage = damage_of_line(bytes, ride_);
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

std::optional<std::string> damage_of_line(std::string_view bytes, RideRecord& ride) {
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
                                           const std::function<void(const DataLine&)>& each) {
  std::unique_ptr<OpenFile> file;
  try {
    if (name.empty()) fatal_error(ErrorCode::BadFileNameOrNumber);
    if (!is_valid_file_name(name)) fatal_error(ErrorCode::BadFileName);
    file = files.open(name, OpenMode::read);
  } catch (const FatalError& error) {
    return ReadFailure{failure_line(name, error, std::nullopt), true};
  }
  DataLineSplitter splitter(each);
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
