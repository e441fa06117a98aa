// Arbitrary file contents read with read_record and read_line, mixed in an
// arbitrary order, until at_end; optionally after a long run of one byte so
// that the fields and lines of the rest cross the reader's block boundary.
//
// Every answer is compared with a plain byte-by-byte reading of the same
// bytes by the file format's rules, written here on its own: at_end, each
// line, each field of each record (numbers through parse_number) and the
// error that ends the reading. Nothing else escapes, nothing crashes or
// hangs, and every read consumes at least one byte. Then one record is
// appended to the same bytes, and the file must hold what the append rules
// give.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data/number_text.h"
#include "data/ride_file.h"
#include "host/posix_file_host.h"
#include "base/fatal_error.h"

namespace {

using velotrak::ErrorCode;
using velotrak::FatalError;
using velotrak::RideRecord;

// In memory where the machine has a tmpfs: each run writes the file twice
// and the append ends with fsync.
const std::string& file_name() {
  static const std::string name =
      std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/ride_file_fuzz_" +
      std::to_string(::getpid()) + ".dat";
  return name;
}

void write_file(const std::string& bytes) {
  std::FILE* out = std::fopen(file_name().c_str(), "wb");
  if (out == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    std::abort();
  }
  if (std::fclose(out) != 0) std::abort();
}

struct Failed {
  ErrorCode code;
};

// The reference reading. The data ends at the first 0x1A; 0x00 bytes are
// passed over by every reader.
class Model {
 public:
  explicit Model(std::string_view bytes) : data_(bytes.substr(0, bytes.find('\x1a'))) {}

  // The data is at its end when nothing but 0x00 bytes is left.
  bool at_end() const {
    for (std::size_t i = pos_; i < data_.size(); ++i) {
      if (data_[i] != '\0') return false;
    }
    return true;
  }

  // The bytes of the file after appending `line`: the data up to its first
  // 0x1A, a CR LF when its last byte (0x00 aside) is neither CR nor LF, and
  // the line.
  std::string appended(const std::string& line) const {
    std::size_t last = data_.size();
    while (last > 0 && data_[last - 1] == '\0') --last;
    const bool unended = last > 0 && data_[last - 1] != '\r' && data_[last - 1] != '\n';
    return data_ + (unended ? "\r\n" : "") + line;
  }

  std::string read_line() {
    if (peek() < 0) throw Failed{ErrorCode::InputPastEndOfFile};
    std::string line;
    for (int c; (c = peek()) >= 0;) {
      ++pos_;
      if (c == '\r') {
        if (!line.empty() && line.back() == '\n') {
          line += '\r';  // a CR right after LF belongs to the line
          continue;
        }
        if (peek() == '\n') ++pos_;
        break;
      }
      line += static_cast<char>(c);
    }
    return line;
  }

  RideRecord read_record() {
    RideRecord r;
    r.date = text_field();
    r.max_speed = number_field();
    r.odometer = number_field();
    r.trip_distance = number_field();
    r.average_speed = number_field();
    r.total_time = number_field();
    r.comments = text_field();
    return r;
  }

 private:
  int peek() {
    while (pos_ < data_.size() && data_[pos_] == '\0') ++pos_;
    return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_]) : -1;
  }
  void skip_spaces() {
    while (peek() == ' ') ++pos_;
  }
  int start_field() {
    skip_spaces();
    const int c = peek();
    if (c < 0) throw Failed{ErrorCode::InputPastEndOfFile};
    return c;
  }
  // Blanks, then a comma, or a CR with the LF right after it.
  void finish_after_value() {
    skip_spaces();
    const int c = peek();
    if (c == ',') {
      ++pos_;
    } else if (c == '\r') {
      ++pos_;
      if (peek() == '\n') ++pos_;
    }
  }
  std::string text_field() {
    std::string text;
    if (start_field() == '"') {
      ++pos_;
      for (int c; (c = peek()) >= 0;) {
        ++pos_;
        if (c == '"') {
          finish_after_value();
          break;
        }
        text += static_cast<char>(c);
      }
      return text;
    }
    bool after_lf = false;
    for (int c; (c = peek()) >= 0;) {
      ++pos_;
      if (c == ',') break;
      if (c == '\n') {
        after_lf = true;
        continue;
      }
      if (c == '\r') {
        if (after_lf) {
          after_lf = false;
          continue;
        }
        if (peek() == '\n') ++pos_;
        break;
      }
      after_lf = false;
      text += static_cast<char>(c);
    }
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    text = text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
    if (text[0] == '"') text = text.substr(1, text.find('"', 1) - 1);
    return text;
  }
  float number_field() {
    start_field();
    std::string text;
    bool after_lf = false;
    for (int c; (c = peek()) >= 0;) {
      if (c == ' ') {
        finish_after_value();
        break;
      }
      ++pos_;
      if (c == ',') break;
      if (c == '\r') {
        if (after_lf) {
          after_lf = false;
          continue;
        }
        if (peek() == '\n') ++pos_;
        break;
      }
      after_lf = c == '\n';
      text += static_cast<char>(c);
    }
    try {
      return velotrak::parse_number(text).value;
    } catch (const FatalError& e) {
      throw Failed{e.code()};
    }
  }

  std::string data_;
  std::size_t pos_ = 0;
};

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same(const RideRecord& a, const RideRecord& b) {
  return a.date == b.date && a.comments == b.comments && same_bits(a.max_speed, b.max_speed) &&
         same_bits(a.odometer, b.odometer) && same_bits(a.trip_distance, b.trip_distance) &&
         same_bits(a.average_speed, b.average_speed) && same_bits(a.total_time, b.total_time);
}

template <typename T, typename F>
std::variant<T, ErrorCode> outcome(F&& read) {
  try {
    return read();
  } catch (const FatalError& e) {
    return e.code();
  } catch (const Failed& f) {
    return f.code;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Byte 0: bit 0 the first reader, bits 2 to 7 the pattern in which the
  // readers then take turns; bit 1 puts 65,536 minus byte 2 copies of
  // byte 1 before the rest.
  const std::uint8_t how = data[0];
  std::string bytes;
  if (how & 2) bytes.assign(65536 - std::size_t{data[2]}, static_cast<char>(data[1]));
  bytes.append(reinterpret_cast<const char*>(data) + 3, size - 3);
  write_file(bytes);

  velotrak::PosixFileHost file_files;

  velotrak::RideFile file{file_files};
  file.open_file(file_name(), velotrak::OpenMode::read);
  std::remove(file_name().c_str());  // the open channel keeps the bytes
  Model model(bytes);
  std::string line = "stale";  // read_line must replace what it held
  for (std::size_t step = 0;; ++step) {
    // Every read consumes at least one byte, so the count is bounded.
    if (step > bytes.size()) std::abort();
    const bool end = file.at_end();
    if (end != model.at_end()) std::abort();
    if (end) break;
    const bool record = ((how & 1) != 0) != ((((how >> 2) >> (step % 6)) & 1) != 0);
    if (record) {
      const auto got = outcome<RideRecord>([&] { return file.read_record(); });
      const auto want = outcome<RideRecord>([&] { return model.read_record(); });
      if (got.index() != want.index()) std::abort();
      if (got.index() == 1) {
        if (std::get<1>(got) != std::get<1>(want)) std::abort();
        break;
      }
      if (!same(std::get<0>(got), std::get<0>(want))) std::abort();
    } else {
      const auto got = outcome<std::string>([&] {
        file.read_line(line);
        return line;
      });
      const auto want = outcome<std::string>([&] { return model.read_line(); });
      if (got.index() != want.index()) std::abort();
      if (got.index() == 1) {
        if (std::get<1>(got) != std::get<1>(want)) std::abort();
        break;
      }
      if (std::get<0>(got) != std::get<0>(want)) std::abort();
    }
  }
  file.close_file();

  // Appending to the same bytes puts the record at the end of the data, with
  // a line end before it where the last line lacks one.
  write_file(bytes);
  velotrak::PosixFileHost out_files;
  velotrak::RideFile out{out_files};
  out.open_file(file_name(), velotrak::OpenMode::append);
  const RideRecord ride{"d", 1, 2, 3, 4, 5, "c"};
  out.write_record(ride);
  out.close_file();
  std::FILE* in = std::fopen(file_name().c_str(), "rb");
  if (in == nullptr) std::abort();
  std::string after;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) after.append(chunk, n);
  std::fclose(in);
  std::remove(file_name().c_str());
  if (after != model.appended("\"d\",1,2,3,4,5,\"c\"\r\n")) std::abort();
  return 0;
}
