#include "tools/recordings/sport.h"

#include <algorithm>
#include <array>
#include <optional>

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
// Whole types that are bicycle rides: Strava's names.
constexpr std::array cycling_types = {"ride"sv, "virtual_ride"sv, "virtualride"sv, "ebikeride"sv};

// Strava writes a GPX track's type as the number of its activity type.
struct StravaType {
  std::string_view number;
  bool cycling;
  std::string_view name;
};
constexpr std::string_view strava_virtual_ride = "17", strava_ebike_ride = "18";
// clang-format off
constexpr StravaType strava_types[] = {
    {"1", true, "ride"},        {"17", true, "virtual ride"},   {"18", true, "e-bike ride"},
    {"2", false, "alpine ski"}, {"4", false, "hike"},           {"7", false, "nordic ski"},
    {"9", false, "run"},        {"10", false, "walk"},          {"16", false, "swim"},
    {"23", false, "rowing"},    {"53", false, "virtual run"},
};
// clang-format on

// A type of digits only: Strava's number of an activity type.
std::optional<Sport> strava_sport(const std::string& type) {
  if (type.empty() || type.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  for (const StravaType& known : strava_types) {
    if (known.number == type) {
      return Sport{true, known.cycling, std::string(known.name), type == strava_virtual_ride,
                   type == strava_ebike_ride};
    }
  }
  return Sport{true, false, "Strava: type " + type};
}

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

// What a rider calls a session of a sport, once and more than once:
// "swim", "runs", "transitions".
std::string session_words(const std::string& sport, std::size_t count) {
  const bool several = count > 1;
  if (sport == "swimming" || sport == "lap swimming" || sport == "open water swimming") {
    return several ? "swims" : "swim";
  }
  if (sport == "running") return several ? "runs" : "run";
  if (sport == "walking") return several ? "walks" : "walk";
  if (sport == "transition") return several ? "transitions" : "transition";
  return sport + (several ? " sessions" : " session");
}

}  // namespace

std::string left_out_note(std::vector<std::pair<std::string, std::size_t>> sports) {
  std::stable_partition(sports.begin(), sports.end(),
                        [](const auto& sport) { return sport.first != "transition"; });
  std::string text;
  for (std::size_t i = 0; i < sports.size(); ++i) {
    if (i > 0) text += i + 1 == sports.size() ? " and " : ", ";
    text += session_words(sports[i].first, sports[i].second);
  }
  return text.empty() ? text : "its " + text + " left out";
}

Sport gpx_track_sport(std::string_view type) {
  Sport sport;
  const std::string key = normalized(type);
  if (key.empty()) return sport;
  if (const auto strava = strava_sport(key)) {
    sport = *strava;
    if (!sport.cycling && !sport.name.starts_with("Strava")) sport.name = "Strava: " + sport.name;
    return sport;
  }
  sport.named = true;
  sport.cycling = is_cycling_type(key);
  sport.name = message_name(type);
  sport.virtual_ride = sport.cycling && key.find("virtual") != std::string::npos;
  sport.ebike = sport.cycling &&
                (key.find("ebike") != std::string::npos || key.find("e_bik") != std::string::npos);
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
  sport.ebike = value == 21;
  sport.name = fit_sport_name(static_cast<FitSport>(value));
  return sport;
}

}  // namespace velotrak
