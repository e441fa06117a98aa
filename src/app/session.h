#pragma once

#include <string>

#include "console/clock.h"
#include "console/command_interpreter.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/text_screen.h"
#include "data/file_names.h"
#include "data/ride_file.h"
#include "devices/directory_listing.h"
#include "devices/printer.h"

namespace velotrak {

// What the ride options work with: the console (screen, keys, line input,
// clock, command interpreter), the data file channel, the printer, the
// directory listing's host, the program's version for the title screen and
// the name of the current data file.
struct Session {
  TextScreen& screen;
  Keyboard& keyboard;
  LineInput& line_input;
  const Clock& clock;
  CommandInterpreter& interpreter;
  RideFile& ride_file;
  Printer& printer;
  DirectoryHost& directory;
  std::string version;  // "1.0"
  std::string current_file{kDefaultFileName};
};

}  // namespace velotrak
