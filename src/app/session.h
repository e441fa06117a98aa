#pragma once

#include <string>

#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/text_screen.h"
#include "data/ride_file.h"
#include "devices/printer.h"

namespace velotrak {

// What the ride options work with: the console, the line input, the data
// file channel, the printer and the name of the current data file.
struct Session {
  TextScreen& screen;
  Keyboard& keyboard;
  LineInput& line_input;
  RideFile& ride_file;
  Printer& printer;
  std::string current_file = "RideInfo.dat";
};

}  // namespace velotrak
