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
    for (const char c : bytes) {
      if (c == '\x1a') return false;
      if (c == '\0') continue;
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
      } else if (c == '\n') {
        end_line(LineEnd::lf);
      } else {
        open_ = true;
        if (line_.size() < kMaxTextSize) {
          line_ += c;
        } else {
          too_long_ = true;
        }
      }
    }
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
  void end_line(LineEnd end) {
    DataLine line{++number_, end, nullptr, {}};
    std::optional<std::string> damage;
    if (too_long_) {
      damage = std::string(error_message(ErrorCode::OutOfStringSpace));
    } else {
      damage = damage_of_line(line_, ride_);
    }
    if (damage) {
      line.damage = *damage;
    } else {
      line.ride = &ride_;
    }
    each_(line);
    line_.clear();
    open_ = false;
    too_long_ = false;
  }

  const std::function<void(const DataLine&)>& each_;
  std::string line_;
  RideRecord ride_;
  std::uint64_t number_ = 0;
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
