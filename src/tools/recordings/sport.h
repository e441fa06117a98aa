#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velotrak {

// What a recording says about its sport, as the import decides on it: a
// bicycle ride is taken; another sport is skipped (unless every sport is
// asked for) and named in the message; a recording that names no sport is
// taken.
struct Sport {
  bool named = false;         // the recording names a sport
  bool cycling = false;       // ... and it is cycling (e-biking included)
  std::string name;           // what the message calls it, UTF-8: "running"
  bool virtual_ride = false;  // a ride of a game (Zwift and the like)
  bool ebike = false;         // a ride of an e-bike
};

// A GPX trk/type text: "cycling", "Road_Biking", "mountain-biking", "ride"
// and the like are cycling; a number is Strava's activity type (1 Ride, 17
// VirtualRide and 18 EBikeRide are cycling; 9 is "Strava: run", 16 "Strava:
// swim"); any other non-blank text names another sport.
Sport gpx_track_sport(std::string_view type);

// The Sport attribute of a TCX Activity: "Biking" is cycling, "Running" and
// "Other" are not; no attribute names none.
Sport tcx_activity_sport(std::string_view sport, bool present);

// A FIT session's sport value: 2 cycling and 21 e-biking are cycling; 0
// (generic: the device was told no sport) names none.
Sport fit_sport(int value);

// What a recording's line says of the parts of other sports left out, each
// sport with the number of its parts, in the order met: "its swim, run and
// transitions left out" (transitions last); empty for none.
std::string left_out_note(std::vector<std::pair<std::string, std::size_t>> sports);

}  // namespace velotrak
