#include "tools/recordings/sport.h"

#include <array>

#include "base/cp437.h"
#include "tools/recordings/comment_text.h"
#include "tools/recordings/fit_reader.h"

namespace velotrak {

namespace {

using namespace std::string_view_literals;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text trimmed and lower-cased (ASCII), blanks and hyphens as '_'.
std::string normalized(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  std::string result;
  for (const char c : text) result += c == ' ' || c == '-' ? '_' : lower(c);
  return result;
}

// A name for the message: the text as a comment would hold it (no control
// bytes, at most a comment's length), lower-cased, back in UTF-8.
std::string message_name(std::string_view text) {
  std::string name;
  for (const char byte : comment_from_name(text)) {
    append_glyph_utf8(name, static_cast<unsigned char>(lower(byte)));
  }
  return name;
}

// Words that make a type a bicycle ride wherever they stand in it
// ("road_biking", "indoor_cycling", "e_bike_ride").
constexpr std::array cycling_words = {"cycling"sv,   "biking"sv, "bike"sv,       "bicycle"sv,
                                      "bicycling"sv, "ebike"sv,  "ebiking"sv,    "cyclocross"sv,
                                      "mtb"sv,       "bmx"sv,    "velomobile"sv, "handcycle"sv};
// Whole types that are bicycle rides: Strava's names, and its number for a
// ride.
constexpr std::array cycling_types = {"ride"sv, "virtual_ride"sv, "virtualride"sv, "ebikeride"sv,
                                      "1"sv};

bool is_cycling_type(const std::string& type) {
  for (const std::string_view whole : cycling_types) {
    if (type == whole) return true;
  }
  std::size_t start = 0;
  while (start <= type.size()) {
    std::size_t end = type.find('_', start);
    if (end == std::string::npos) end = type.size();
    const std::string_view word = std::string_view(type).substr(start, end - start);
    for (const std::string_view cycling : cycling_words) {
      if (word == cycling) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

Sport gpx_track_sport(std::string_view type) {
  Sport sport;
  const std::string key = normalized(type);
  if (key.empty()) return sport;
  sport.named = true;
  sport.cycling = is_cycling_type(key);
  sport.name = message_name(type);
  return sport;
}

Sport tcx_activity_sport(std::string_view value, bool present) {
  Sport sport;
  if (!present) return sport;
  sport.named = true;
  sport.cycling = normalized(value) == "biking";
  sport.name = message_name(value);
  return sport;
}

Sport fit_sport(int value) {
  Sport sport;
  if (value == 0) return sport;
  sport.named = true;
  sport.cycling = value == 2 || value == 21;
  sport.name = fit_sport_name(static_cast<FitSport>(value));
  return sport;
}

}  // namespace velotrak
