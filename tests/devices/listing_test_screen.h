#pragma once

#include <string>
#include <string_view>

#include "app/screen_listing_window.h"
#include "console/text_screen.h"
#include "devices/directory_listing.h"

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

// The listing printed on `screen`, as option C prints it.
inline void list_files(TextScreen& screen, std::string_view pattern, DirectoryHost& host) {
  ScreenListingWindow window(screen);
  list_files(window, pattern, host);
}

}  // namespace velotrak
