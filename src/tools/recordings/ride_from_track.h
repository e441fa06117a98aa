#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/ride_record.h"
#include "tools/recordings/track_metrics.h"

namespace velotrak {

enum class DistanceUnit { kilometres, miles };

// "km" or "mi" (the --units option and VELOTRAK_UNITS); nothing otherwise.
std::optional<DistanceUnit> parse_distance_unit(std::string_view text);
// "km" or "mi".
const char* unit_name(DistanceUnit unit);
// Metres per unit of distance.
double metres_per_unit(DistanceUnit unit);

// The longest comment made from a track's name, in bytes.
inline constexpr std::size_t max_comment_size = 69;

// A comment from a UTF-8 name: invalid sequences as '?', runs of white
// space as one blank and none at the ends, each character as its code page
// 437 byte or '?', a double quote as an apostrophe, cut to max_comment_size
// bytes. Characters whose byte would be a control byte (below 0x20, or 0x7F)
// become '?' too, so that no line end or end-of-file byte enters the file.
std::string comment_from_name(std::string_view utf8_name);

// The last part of a path, after its last '/' or '\'.
std::string_view base_name(std::string_view path);

// The local date of a time (seconds since 1970 UTC) as MM-DD-YYYY, in the
// zone that TZ names (re-read on each call).
std::string local_date_text(double time);

// A ride from a track's figures: the date of its first point, distances in
// `unit` and its speeds per hour, total time the moving time in hours,
// the odometer `previous_odometer` plus the trip.
RideRecord ride_from_track(const TrackSummary& summary, DistanceUnit unit, Single previous_odometer,
                           std::string comments);

// Whether two rides are the same recording: equal date text and equal
// trip distance and total time as the data file writes them.
bool same_recording(const RideRecord& a, const RideRecord& b);

// The report line of a ride without its line end:
// "06-12-2026  42.31 km  1.52 h  Morning ride", the comment in UTF-8.
std::string ride_summary(const RideRecord& ride, DistanceUnit unit);

}  // namespace velotrak
