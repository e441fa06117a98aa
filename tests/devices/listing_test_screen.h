#pragma once

#include <string>

#include "console/text_screen.h"

namespace velotrak {

// A screen with the whole of it as the text window, cleared: where the
// listing tests print.
inline TextScreen blank_screen() {
  TextScreen screen;
  screen.set_text_window();
  screen.clear_screen();
  return screen;
}

// A row of the screen as row_text gives it: text padded to 80 columns.
inline std::string row(std::string text) {
  text.resize(80, ' ');
  return text;
}

}  // namespace velotrak
