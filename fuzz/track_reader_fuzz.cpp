// Arbitrary bytes as a GPX or TCX document, read by TrackReader.
//
// The first byte chooses where the document is split into two chunks (and
// whether every sport is taken); the rest is the document. The reading
// never crashes, hangs or takes more than its bounded memory, and gives
// the same outcome however the document is split (read in one chunk, in
// the two chunks, and byte by byte): the same rides, or a refusal. An outcome is a refusal, or
// rides and reasons for what was left out (never neither); every ride's figures are numbers and not
// negative (a sum may overflow to infinity), its comment at most a comment's length and free of
// control bytes, and ride_record_of either makes a ride of finite numbers of them or says which
// number the data file cannot hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/recordings/comment_text.h"
#include "tools/recordings/ride_from_track.h"
#include "tools/recordings/track_reader.h"

namespace {

using namespace velotrak;

class Utc final : public LocalZone {
 public:
  std::int64_t utc_offset(std::int64_t) const override { return 0; }
};

void check(bool condition) {
  if (!condition) std::abort();
}

// The outcome of the document fed in pieces of `piece` bytes (0: whole).
RecordingOutcome read(std::string_view document, std::size_t split, std::size_t piece,
                      bool all_sports) {
  static const Utc zone;
  TrackReader reader(zone, all_sports);
  bool ok = true;
  if (piece == 0) {
    ok = reader.feed(document.substr(0, split)) && reader.feed(document.substr(split));
  } else {
    for (std::size_t at = 0; ok && at < document.size(); at += piece) {
      ok = reader.feed(document.substr(at, piece));
    }
  }
  if (ok) reader.finish();
  return reader.take_outcome();
}

// The same rides and reasons, or both refused. (Which words expat finds for
// malformed XML may depend on where its input was cut, and so may the line
// it names.)
bool same(const RecordingOutcome& a, const RecordingOutcome& b) {
  if (a.error.has_value() != b.error.has_value()) return false;
  if (a.error) return true;
  if (a.skipped != b.skipped || a.rides.size() != b.rides.size()) return false;
  for (std::size_t i = 0; i < a.rides.size(); ++i) {
    const RecordedRide &x = a.rides[i], &y = b.rides[i];
    if (x.start_time != y.start_time || x.distance_m != y.distance_m || x.time_s != y.time_s ||
        x.max_speed != y.max_speed || x.comment != y.comment) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool all_sports = (data[0] & 0x80) != 0;
  const std::string_view document(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = document.empty() ? 0 : (data[0] & 0x7F) % (document.size() + 1);

  const RecordingOutcome whole = read(document, document.size(), 0, all_sports);
  check(same(whole, read(document, split, 0, all_sports)));
  if (document.size() <= 4096) check(same(whole, read(document, 0, 1, all_sports)));

  if (whole.error) {
    check(whole.rides.empty());
    check(!whole.error->reason.empty());
    return 0;
  }
  check(!whole.rides.empty() || !whole.skipped.empty());
  static const Utc zone;
  for (const RecordedRide& ride : whole.rides) {
    // Sums of a device's figures may overflow to infinity: ride_record_of
    // then refuses the ride.
    check(std::isfinite(ride.start_time));
    for (const double value : {ride.distance_m, ride.time_s, ride.max_speed}) {
      check(!std::isnan(value) && value >= 0.0);
    }
    check(ride.comment.size() <= max_comment_size);
    for (const char c : ride.comment) {
      check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != '"');
    }
    std::string why;
    const auto record = ride_record_of(ride, DistanceUnit::kilometres, zone, ride.comment, why);
    check(record.has_value() != !why.empty());
    if (record) {
      for (const Single value :
           {record->trip_distance, record->total_time, record->average_speed, record->max_speed}) {
        check(std::isfinite(value) && value >= 0.0f);
      }
    }
  }
  return 0;
}
