#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/recordings/recorded_ride.h"
#include "tools/recordings/ride_from_track.h"

namespace velotrak {

// The tags an import writes after a ride's name, as the comment's tags are
// read (tools/ride_tags.h): "climb:650m" (whole metres; feet, "climb:2133ft",
// when the log is kept in miles; none for no climbing), "#indoor",
// "#virtual", "#ebike", then `extra` (the import's --tag values) as given;
// blank-separated, empty for none.
std::string import_tags(const RecordedRide& ride, DistanceUnit unit,
                        const std::vector<std::string>& extra);

// The comment of a ride: its name, cut so that a blank and the tags still
// fit max_comment_size bytes (tags that do not fit even so are left out,
// the last first), then the tags.
std::string comment_with_tags(std::string name, std::string_view tags);

// An import --tag value as the comment holds it: "bike:gravel", "#commute",
// a bare name as a flag ("commute" is "#commute"); nothing when the text is
// no single tag.
std::optional<std::string> import_tag_text(std::string_view text);

}  // namespace velotrak
