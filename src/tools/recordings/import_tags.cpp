/*
 * Builds the tag text of an imported ride and joins it to the ride's name within max_comment_size
 * bytes. The tags come first when space is short: the name is cut to the room they leave. A
 * separate check brings a tag given by hand into the form in which it is stored.
 */
#include "tools/recordings/import_tags.h"

#include <cmath>

#include "tools/recordings/comment_text.h"
#include "tools/ride_tags.h"

namespace velotrak {

namespace {

constexpr double metres_per_foot = 0.3048;

void add_word(std::string& text, std::string_view word) {
  if (!text.empty()) text += ' ';
  text += word;
}

}  // namespace

std::string import_tags(const RecordedRide& ride, DistanceUnit unit,
                        const std::vector<std::string>& extra) {
  std::string tags;
  if (ride.climb_m && std::isfinite(*ride.climb_m)) {
    const bool feet = unit == DistanceUnit::miles;
    const double height = std::round(feet ? *ride.climb_m / metres_per_foot : *ride.climb_m);
    // Tested after rounding, so 0.4 m gives no tag while 0.5 m gives "climb:1m"; the upper bound
    // keeps the cast to long in range.
    if (height >= 1.0 && height < 1e7) {
      add_word(tags, "climb:" + std::to_string(static_cast<long>(height)) + (feet ? "ft" : "m"));
    }
  }
  if (ride.indoor) add_word(tags, "#indoor");
  if (ride.virtual_ride) add_word(tags, "#virtual");
  if (ride.ebike) add_word(tags, "#ebike");
  for (const std::string& tag : extra) add_word(tags, tag);
  return tags;
}

std::string comment_with_tags(std::string name, std::string_view tags) {
  // Drops whole tags from the end, cutting at the last blank; a single tag that is too long leaves
  // none.
  while (tags.size() > max_comment_size) {
    const std::size_t blank = tags.rfind(' ');
    tags = blank == std::string_view::npos ? std::string_view() : tags.substr(0, blank);
  }
  if (tags.empty()) return name;
  // The 1 is the blank between name and tags. The sizes are unsigned, so without the comparison
  // the subtraction could wrap round.
  const std::size_t room =
      tags.size() + 1 < max_comment_size ? max_comment_size - tags.size() - 1 : 0;
  if (name.size() > room) name.resize(room);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return std::string(tags);
  return name + ' ' + std::string(tags);
}

std::optional<std::string> import_tag_text(std::string_view text) {
  std::string tag(text);
  if (is_tag_name(tag)) tag = '#' + tag;
  const std::vector<RideTag> read = read_tags(tag);
  if (read.size() != 1 || tag.find(' ') != std::string::npos) return std::nullopt;
  // Punctuation at its end would be read as the sentence's, not the tag's.
  if (std::string_view(".,;!?").find(tag.back()) != std::string_view::npos) return std::nullopt;
  if (tag.size() >= max_comment_size) return std::nullopt;
  return tag;
}

}  // namespace velotrak
