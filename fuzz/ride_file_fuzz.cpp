// Arbitrary file contents read with read_record and read_line, mixed in an
// arbitrary order, until at_end; the file handing out its bytes in reads of
// 64 KiB, or of a few bytes each, so that fields and lines cross the
// reader's block boundaries anywhere.
//
// Every answer of RideFile's quick paths is compared with PlainRideReader,
// the byte-by-byte reading of the same bytes: at_end, each line, each field
// of each record and the error that ends the reading; the count of option T
// (count_lines against read_line until at_end); and the search of option S
// (find_record for the first ride's date or one of its numbers against
// every record filtered); and the subcommands' ride per line (RideLines
// against a plain splitting of the bytes and the plain reading of each
// line). Nothing else escapes, nothing crashes or hangs, and every read
// consumes at least one byte. Then one record is appended to the same
// bytes, and the file must hold what the append rules give (or, where data
// follows the end mark, the append is refused and the file unchanged).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/fatal_error.h"
#include "data/memory_file_host.h"
#include "data/number_text.h"
#include "data/plain_lines.h"
#include "data/plain_ride_reader.h"
#include "data/ride_file.h"
#include "data/ride_lines.h"
#include "data/ride_query.h"

namespace {

using velotrak::ErrorCode;
using velotrak::FatalError;
using velotrak::RideRecord;

// The files are in memory (tests/data/memory_file_host.h), so that no input
// waits for a disk; each read of one hands out at most `g_chunk` bytes.
constexpr char kFileName[] = "RIDE.DAT";
std::size_t g_chunk = std::size_t{64} << 10;

// The bytes of the file after appending `line`: the data up to its first
// 0x1A, a CR LF when its last byte (0x00 aside) is neither CR nor LF, and
// the line.
std::string appended(std::string_view bytes, const std::string& line) {
  const std::string data(bytes.substr(0, bytes.find('\x1a')));
  std::size_t last = data.size();
  while (last > 0 && data[last - 1] == '\0') --last;
  const bool unended = last > 0 && data[last - 1] != '\r' && data[last - 1] != '\n';
  return data + (unended ? "\r\n" : "") + line;
}

// A channel open for reading on the bytes.
struct OpenRead {
  velotrak::MemoryFileHost files;
  velotrak::RideFile file{files};
  explicit OpenRead(const std::string& bytes) : files(bytes, g_chunk) {
    file.open_file(kFileName, velotrak::OpenMode::read);
  }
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
  }
}

template <typename T>
bool same_outcome(const std::variant<T, ErrorCode>& a, const std::variant<T, ErrorCode>& b) {
  if (a.index() != b.index()) return false;
  if (a.index() == 1) return std::get<1>(a) == std::get<1>(b);
  if constexpr (std::is_same_v<T, RideRecord>) {
    return same(std::get<0>(a), std::get<0>(b));
  } else {
    return std::get<0>(a) == std::get<0>(b);
  }
}

// Lines and records in turn, each against the plain reading.
void check_reading(const std::string& bytes, std::uint8_t how) {
  OpenRead read(bytes);
  velotrak::MemoryRideBytes memory(bytes);
  velotrak::PlainRideReader model(memory);
  std::string line = "stale";  // read_line must replace what it held
  for (std::size_t step = 0;; ++step) {
    // Every read consumes at least one byte, so the count is bounded.
    if (step > bytes.size()) std::abort();
    const bool end = read.file.at_end();
    if (end != model.at_end()) std::abort();
    if (end) break;
    const bool record = ((how & 1) != 0) != ((((how >> 2) >> (step % 6)) & 1) != 0);
    bool failed = false;
    if (record) {
      const auto got = outcome<RideRecord>([&] { return read.file.read_record(); });
      const auto want = outcome<RideRecord>([&] {
        RideRecord r;
        model.read_record(r);
        return r;
      });
      if (!same_outcome(got, want)) std::abort();
      failed = got.index() == 1;
    } else {
      const auto got = outcome<std::string>([&] {
        read.file.read_line(line);
        return line;
      });
      const auto want = outcome<std::string>([&] {
        std::string l;
        model.read_line(l);
        return l;
      });
      if (!same_outcome(got, want)) std::abort();
      failed = got.index() == 1;
    }
    if (failed) break;
  }
  read.file.close_file();
}

// The count of option T: the lines read_line returns before at_end.
void check_count(const std::string& bytes) {
  OpenRead read(bytes);
  const auto got = outcome<std::uint64_t>([&] { return read.file.count_lines(); });
  const auto want = outcome<std::uint64_t>([&] {
    velotrak::MemoryRideBytes memory(bytes);
    velotrak::PlainRideReader model(memory);
    std::uint64_t lines = 0;
    std::string l;
    for (; !model.at_end(); ++lines) model.read_line(l);
    return lines;
  });
  if (!same_outcome(got, want)) std::abort();
  read.file.close_file();
}

// The search of option S for the first record's date or one of its
// numbers: the records that match, in order, and the same failure.
void check_search(const std::string& bytes, std::uint8_t how) {
  velotrak::MemoryRideBytes memory(bytes);
  velotrak::PlainRideReader model(memory);
  RideRecord first;
  if (outcome<bool>([&] {
        if (!model.at_end()) model.read_record(first);
        return true;
      }).index() == 0) {
    velotrak::RideQuery query;
    query.field = static_cast<velotrak::RideField>((how >> 2) % 6);
    query.date = first.date;
    const velotrak::RecordField& field =
        velotrak::kRideFields[static_cast<std::size_t>(query.field)];
    if (!field.is_text()) query.value = first.*field.number;
    OpenRead read(bytes);
    std::vector<RideRecord> got;
    const auto got_end = outcome<bool>([&] {
      RideRecord r;
      while (read.file.find_record(query, r)) got.push_back(r);
      return true;
    });
    velotrak::MemoryRideBytes again(bytes);
    velotrak::PlainRideReader plain(again);
    std::vector<RideRecord> want;
    const auto want_end = outcome<bool>([&] {
      RideRecord r;
      while (!plain.at_end()) {
        plain.read_record(r);
        if (query.matches(r)) want.push_back(r);
      }
      return true;
    });
    if (!same_outcome(got_end, want_end) || got.size() != want.size()) std::abort();
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (!same(got[i], want[i])) std::abort();
    }
    read.file.close_file();
  }
}

// A ride per line, as the subcommands read: every line of the file as the
// plain splitting finds it, each judged as the plain reader reads its
// fields (the quick reading of the usual line against it).
void check_ride_lines(const std::string& bytes) {
  const std::vector<velotrak::PlainLine> want = velotrak::plain_lines(bytes);
  OpenRead read(bytes);
  velotrak::RideLines lines = read.file.lines();
  velotrak::FileLine line;
  std::size_t n = 0;
  for (; lines.next(line); ++n) {
    if (n >= want.size() || line.number != n + 1 || line.offset != want[n].offset ||
        line.bytes != want[n].bytes || line.end != want[n].end) {
      std::abort();
    }
    RideRecord ride;
    if (line.damage != velotrak::parse_ride_line_plain(line.bytes, ride)) std::abort();
    if (line.is_ride() && !same(line.ride, ride)) std::abort();
  }
  if (n != want.size()) std::abort();
  read.file.close_file();
}

// Whether bytes after the first 0x1A hold more than padding (0x1A, 0x00,
// blanks, tabs, line ends): data that an append at the mark would write
// over.
bool data_after_mark(std::string_view bytes) {
  const std::size_t mark = bytes.find('\x1a');
  if (mark == std::string_view::npos) return false;
  return bytes.substr(mark + 1).find_first_not_of(std::string_view("\x1a\0 \t\r\n", 6)) !=
         std::string_view::npos;
}

// Appending to the same bytes puts the record at the end of the data, with
// a line end before it where the last line lacks one; where data follows
// the end mark, the append is refused and the file left as it was.
void check_append(const std::string& bytes) {
  velotrak::MemoryFileHost files(g_chunk);
  files.put(kFileName, bytes);
  velotrak::RideFile out{files};
  out.open_file(kFileName, velotrak::OpenMode::append);
  const RideRecord ride{"d", 1, 2, 3, 4, 5, "c"};
  const auto written = outcome<bool>([&] {
    out.write_record(ride);
    return true;
  });
  out.close_file();
  if (data_after_mark(bytes)) {
    if (written.index() != 1 || std::get<1>(written) != ErrorCode::PathFileAccessError ||
        files.bytes(kFileName) != bytes) {
      std::abort();
    }
  } else if (written.index() != 0 ||
             files.bytes(kFileName) != appended(bytes, "\"d\",1,2,3,4,5,\"c\"\r\n")) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Byte 0: bit 0 the first reader, bits 2 to 7 the pattern in which the
  // readers then take turns (and the field searched); bit 1 makes the file
  // hand out 1 + byte 1 + 256 * (byte 2 % 4) bytes per read instead of
  // 64 KiB.
  const std::uint8_t how = data[0];
  g_chunk = (how & 2) ? 1 + std::size_t{data[1]} + 256 * std::size_t{data[2] % 4u}
                      : std::size_t{64} << 10;
  const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  check_reading(bytes, how);
  check_count(bytes);
  check_search(bytes, how);
  check_ride_lines(bytes);
  check_append(bytes);
  return 0;
}
