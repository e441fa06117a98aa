#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tools/recordings/recorded_ride.h"

namespace velotrak {

// What went wrong, and where: line 0 when no line applies.
struct ReadError {
  std::size_t line = 0;
  std::string reason;
  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// Why a part of a recording (or all of it) was left out: its sport
// ("running"), or another reason ("not an activity (settings)").
struct SkipReason {
  std::string text;
  bool is_sport = true;
  std::size_t count = 1;  // how many parts of the recording it left out
  friend bool operator==(const SkipReason& a, const SkipReason& b) {
    return a.text == b.text && a.is_sport == b.is_sport;
  }
};

// What one recording gives the import: its rides, why parts of it were
// left out, or why it was refused as a whole (then nothing of it is
// imported).
// The formats of recordings, the one with the device's own figures first.
enum class RecordingFormat : unsigned char { fit, tcx, gpx };

struct RecordingOutcome {
  std::deque<RecordedRide> rides;   // grown without copying: a dump of years is many
  std::vector<SkipReason> skipped;  // each reason once, in the order met
  std::optional<ReadError> error;
  // What was read in spite of damage: "cut short at 10:32: the ride up to
  // there".
  std::vector<std::string> warnings;
  RecordingFormat format = RecordingFormat::gpx;

  void skip(const SkipReason& reason);
};

inline RecordingOutcome refused(std::size_t line, std::string reason) {
  RecordingOutcome outcome;
  outcome.error = ReadError{line, std::move(reason)};
  return outcome;
}

inline void RecordingOutcome::skip(const SkipReason& reason) {
  for (SkipReason& known : skipped) {
    if (known == reason) {
      known.count += reason.count;
      return;
    }
  }
  skipped.push_back(reason);
}

// The two refusals of a recording without a ride in it.
inline constexpr const char* no_recorded_ride = "no recorded ride: a route or waypoints only";
inline constexpr const char* no_times = "no times in the track";

// The skips of recordings that hold no ride.
inline const SkipReason route_not_ride{"a route, not a ride", true};
inline const SkipReason empty_recording{"empty", true};

}  // namespace velotrak
