// Arbitrary bytes read as a FIT file, whole and again in pieces of sizes
// the first byte chooses. The reader must never crash, hang or grow: both
// readings hand over the same messages and end the same way; an error is
// "FIT file cut short" or "damaged FIT file: ..."; a success has read at
// least one whole file; every time, position, distance and speed handed
// over is finite, positions within their ranges.
//
// Byte 0: bits 0-5 the piece size minus one; bit 6 writes the right
// header and file checks into the rest first, file after file of the
// chain as far as the headers' sizes reach, so that mutations get past
// the checks to the chained files and the file's end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/recordings/fit_crc.h"
#include "tools/recordings/fit_reader.h"

namespace {

using namespace velotrak;

void require(bool condition) {
  if (!condition) std::abort();
}

// What the reader handed over, as bytes to compare.
struct Log : FitSink {
  std::string bytes;

  void put(char tag) { bytes += tag; }
  void put(const std::optional<double>& value) {
    if (!value) return put('-');
    require(std::isfinite(*value));
    bytes.append(reinterpret_cast<const char*>(&*value), sizeof(double));
  }
  template <typename T>
  void put_int(const std::optional<T>& value) {
    put(value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt);
  }
  void put(const std::optional<FitTime>& time) {
    if (!time) return put('-');
    const std::uint32_t raw = time->raw();
    require(time->unix_seconds == std::int64_t{raw} + fit_epoch);
    require(time->device_seconds == (raw < 0x10000000));
    put_int(std::optional<std::uint32_t>(raw));
  }

  void file_id(const FitFileId& m) override {
    put('F');
    put_int(m.type);
    put_int(m.manufacturer);
    put_int(m.product);
    put_int(m.serial_number);
    put(m.time_created);
  }
  void session(const FitSession& m) override {
    put('S');
    put(m.timestamp);
    put(m.start_time);
    put_int(m.sport);
    put_int(m.sub_sport);
    for (const auto& v :
         {m.total_elapsed_time, m.total_timer_time, m.total_distance, m.avg_speed, m.max_speed}) {
      put(v);
    }
  }
  void lap(const FitLap& m) override {
    put('L');
    put(m.timestamp);
    put(m.start_time);
    put_int(m.sport);
    for (const auto& v :
         {m.total_elapsed_time, m.total_timer_time, m.total_distance, m.avg_speed, m.max_speed}) {
      put(v);
    }
  }
  void record(const FitRecord& m) override {
    put('R');
    put(m.timestamp);
    require(m.latitude.has_value() == m.longitude.has_value());
    if (m.latitude) require(std::abs(*m.latitude) <= 90.0 && std::abs(*m.longitude) <= 180.0);
    put(m.latitude);
    put(m.longitude);
    put(m.distance);
    put(m.speed);
    const TrackPoint point = m.track_point();
    require(point.has_position == m.latitude.has_value());
    require(point.has_distance == m.distance.has_value());
  }
  void event(const FitEvent& m) override {
    put('E');
    put(m.timestamp);
    put_int(m.event);
    put_int(m.event_type);
  }
  void activity(const FitActivity& m) override {
    put('A');
    put(m.timestamp);
    put(m.total_timer_time);
    put_int(m.num_sessions);
    put(m.local_timestamp);
  }
  void file_end() override { put('/'); }
};

struct Outcome {
  bool ok;
  std::string error;
  std::size_t files;
  std::string log;
};

Outcome read(std::string_view bytes, std::size_t piece) {
  Log log;
  FitReader reader(log);
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size(); at += piece) {
    ok = reader.feed(bytes.substr(at, piece));
  }
  ok = ok && reader.finish();
  require(ok == !reader.failed());
  return {ok, reader.error().reason, reader.files(), std::move(log.bytes)};
}

// Writes the right checks into each file of the chain that the bytes hold.
void fix_checks(std::string& bytes) {
  std::size_t at = 0;
  while (at + 12 <= bytes.size()) {
    const auto header_size = static_cast<unsigned char>(bytes[at]);
    if (header_size < 12) return;
    std::uint32_t data_size = 0;
    for (std::size_t i = 4; i-- > 0;) {
      data_size = data_size << 8 | static_cast<unsigned char>(bytes[at + 4 + i]);
    }
    if (header_size >= 14 && at + 14 <= bytes.size()) {
      const std::uint16_t check = fit_crc(0, std::string_view(bytes).substr(at, 12));
      bytes[at + 12] = static_cast<char>(check & 0xFF);
      bytes[at + 13] = static_cast<char>(check >> 8);
    }
    const std::size_t end = at + header_size + std::size_t{data_size};
    if (end + 2 > bytes.size()) return;
    const std::uint16_t check = fit_crc(0, std::string_view(bytes).substr(at, end - at));
    bytes[end] = static_cast<char>(check & 0xFF);
    bytes[end + 1] = static_cast<char>(check >> 8);
    at = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = (data[0] & 0x3F) + 1;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 0x40) fix_checks(bytes);

  const Outcome whole = read(bytes, bytes.size() + 1);
  const Outcome pieces = read(bytes, piece);
  require(whole.ok == pieces.ok && whole.error == pieces.error && whole.files == pieces.files &&
          whole.log == pieces.log);
  if (whole.ok) {
    require(whole.files >= 1 && whole.error.empty());
  } else {
    require(whole.error == "FIT file cut short" || whole.error.starts_with("damaged FIT file: "));
  }
  return 0;
}
