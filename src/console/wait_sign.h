#pragma once

#include <array>
#include <string_view>

#include "console/display.h"
#include "console/text_screen.h"

namespace velotrak {

// A sign on the bottom row while the program waits for something outside
// it (another program holding the data file's lock), so that the rider
// sees why nothing moves. The row's cells are put back as they were once
// the wait is over; nothing else of the screen changes, the cursor neither.
class WaitSign {
 public:
  WaitSign(TextScreen& screen, Display& display) : screen_(screen), display_(display) {}

  // Shows `text` (cut to the row) over the bottom row, and the screen at once.
  void show(std::string_view text);
  // Puts back what the sign covered, if it is shown.
  void remove();

 private:
  TextScreen& screen_;
  Display& display_;
  std::array<Cell, TextScreen::kColumns> covered_{};
  bool shown_ = false;
};

}  // namespace velotrak
