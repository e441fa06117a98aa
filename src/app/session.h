#pragma once

#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "data/ride_file.h"

namespace velotrak {

// What the ride options work with: the console, the data file channel and
// the name of the current data file.
struct Session {
  TextScreen& screen;
  Keyboard& keyboard;
  RideFile& ride_file;
  std::string current_file = "RideInfo.dat";
};

}  // namespace velotrak
