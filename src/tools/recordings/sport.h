#pragma once

#include <string>
#include <string_view>

namespace velotrak {

// What a recording says about its sport, as the import decides on it: a
// bicycle ride is taken; another sport is skipped (unless every sport is
// asked for) and named in the message; a recording that names no sport is
// taken.
struct Sport {
  bool named = false;    // the recording names a sport
  bool cycling = false;  // ... and it is cycling (e-biking included)
  std::string name;      // what the message calls it, UTF-8: "running"
};

// A GPX trk/type text: "cycling", "Road_Biking", "mountain-biking", "ride"
// and the like are cycling; any other non-blank text names another sport.
Sport gpx_track_sport(std::string_view type);

// The Sport attribute of a TCX Activity: "Biking" is cycling, "Running" and
// "Other" are not; no attribute names none.
Sport tcx_activity_sport(std::string_view sport, bool present);

// A FIT session's sport value: 2 cycling and 21 e-biking are cycling; 0
// (generic: the device was told no sport) names none.
Sport fit_sport(int value);

}  // namespace velotrak
