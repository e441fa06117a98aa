/*
 * Checks how the sport names and numbers of GPX, TCX and FIT become a Sport: whether the file
 * names one, whether it is cycling, and the name to show. The table calls gpx_track_sport,
 * tcx_activity_sport and fit_sport while it is being built, so each row holds a finished result
 * and the loop only compares.
 */
#include "tools/recordings/sport.h"

#include <gtest/gtest.h>

namespace velotrak {
namespace {

TEST(SportTest, WhatEachFormatCallsASport) {
  struct Row {
    const char* what;
    Sport sport;
    bool named, cycling;
    const char* name;
  };
  // GPX names are trimmed and put in lower case but keep their separators, so "Road_Biking" gives
  // "road_biking". A bare number is read as a Strava type, even with blanks round it, and 99,
  // which has no name, keeps its number. "motorbike" shows that finding "bike" in a name is not
  // enough for cycling. The escape byte becomes "?", so it cannot reach a terminal.
  const Row rows[] = {
      {"GPX cycling", gpx_track_sport("cycling"), true, true, "cycling"},
      {"GPX Road_Biking", gpx_track_sport("Road_Biking"), true, true, "road_biking"},
      {"GPX mountain-biking", gpx_track_sport(" mountain-biking "), true, true, "mountain-biking"},
      {"GPX Strava's ride", gpx_track_sport("1"), true, true, "ride"},
      {"GPX Strava's virtual ride", gpx_track_sport("17"), true, true, "virtual ride"},
      {"GPX Strava's e-bike ride", gpx_track_sport("18"), true, true, "e-bike ride"},
      {"GPX Strava's swim", gpx_track_sport("16"), true, false, "Strava: swim"},
      {"GPX Strava's rowing", gpx_track_sport(" 23 "), true, false, "Strava: rowing"},
      {"GPX Strava's other types", gpx_track_sport("99"), true, false, "Strava: type 99"},
      {"GPX virtual ride", gpx_track_sport("VirtualRide"), true, true, "virtualride"},
      {"GPX e-bike", gpx_track_sport("E-Bike"), true, true, "e-bike"},
      {"GPX running", gpx_track_sport("Running"), true, false, "running"},
      {"GPX motorbike", gpx_track_sport("motorbike"), true, false, "motorbike"},
      {"GPX a name with controls", gpx_track_sport("trail\x1b[2Jrun"), true, false, "trail?[2jrun"},
      {"GPX blank", gpx_track_sport(" \n"), false, false, ""},
      {"TCX Biking", tcx_activity_sport("Biking", true), true, true, "biking"},
      {"TCX Other", tcx_activity_sport("Other", true), true, false, "other"},
      {"TCX none", tcx_activity_sport("", false), false, false, ""},
      {"FIT cycling", fit_sport(2), true, true, "cycling"},
      {"FIT e-biking", fit_sport(21), true, true, "e-biking"},
      {"FIT generic", fit_sport(0), false, false, ""},
      {"FIT running", fit_sport(1), true, false, "running"},
      {"FIT fitness equipment", fit_sport(4), true, false, "fitness equipment"},
      {"FIT swimming", fit_sport(5), true, false, "swimming"},
      {"FIT walking", fit_sport(11), true, false, "walking"},
      {"FIT rowing", fit_sport(15), true, false, "rowing"},
      {"FIT paddleboarding", fit_sport(37), true, false, "stand up paddleboarding"},
      {"FIT other values", fit_sport(99), true, false, "sport 99"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.sport.named, row.named);
    EXPECT_EQ(row.sport.cycling, row.cycling);
    EXPECT_EQ(row.sport.name, row.name);
  }
}

}  // namespace
}  // namespace velotrak
