// Arbitrary bytes read as the import reads a recording (read_recording: a
// FIT file, or whatever the content is), whole and again in pieces of the
// size that the first byte chooses, with and without every sport. It must
// never crash, hang or grow, and both readings end the same way. An
// outcome is a refusal with nothing else, or what the recording gives: its
// rides, each of finite figures that are not negative, or why nothing of it
// is taken; a warning goes only with what a damaged file still gives.
//
// Byte 0: bits 0-5 the piece size minus one, bit 6 every sport; the seed
// corpus is fit_reader's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/recordings/recording_reader.h"

namespace {

using namespace velotrak;

void require(bool condition) {
  if (!condition) std::abort();
}

// One file held in memory, handed out in pieces of `piece` bytes.
class MemoryRecording final : public ChunkReader {
 public:
  MemoryRecording(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  bool open(const std::string&, std::string&) override {
    at_ = 0;
    return true;
  }
  bool next(std::string_view& chunk, std::string&) override {
    chunk = bytes_.substr(at_, piece_);
    at_ += chunk.size();
    return true;
  }
  void close() override {}

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

class Utc final : public LocalZone {
 public:
  std::int64_t utc_offset(std::int64_t) const override { return 0; }
};

void check(const RecordingOutcome& outcome) {
  if (outcome.error) {
    require(outcome.rides.empty() && outcome.skipped.empty() && outcome.warnings.empty());
    require(!outcome.error->reason.empty());
    return;
  }
  require(!outcome.rides.empty() || !outcome.skipped.empty());
  for (const RecordedRide& ride : outcome.rides) {
    for (const double value : {ride.distance_m, ride.time_s, ride.max_speed}) {
      require(!std::isnan(value) && value >= 0.0);
    }
    require(std::isfinite(ride.start_time));
    if (ride.climb_m) require(std::isfinite(*ride.climb_m) && *ride.climb_m >= 0.0);
  }
}

bool same(const RecordingOutcome& a, const RecordingOutcome& b) {
  if (a.error.has_value() != b.error.has_value()) return false;
  if (a.error) return *a.error == *b.error;
  if (a.skipped != b.skipped || a.warnings != b.warnings || a.rides.size() != b.rides.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.rides.size(); ++i) {
    const RecordedRide &x = a.rides[i], &y = b.rides[i];
    if (x.start_time != y.start_time || x.distance_m != y.distance_m || x.time_s != y.time_s ||
        x.max_speed != y.max_speed || x.left_out != y.left_out) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = (data[0] & 0x3F) + 1u;
  const bool all_sports = (data[0] & 0x40) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Utc zone;
  MemoryRecording whole(bytes, bytes.size() + 1), pieces(bytes, piece);
  const RecordingOutcome a = read_recording("ride.fit", whole, zone, all_sports);
  const RecordingOutcome b = read_recording("ride.fit", pieces, zone, all_sports);
  check(a);
  check(b);
  require(same(a, b));
  return 0;
}
