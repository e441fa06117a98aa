/*
 * Passes listing text to the screen glyph by glyph, as unsigned bytes.
 */
#include "app/screen_listing_window.h"

#include <cstdint>

namespace velotrak {

void ScreenListingWindow::show(std::string_view text) {
  for (char c : text) screen_.output_glyph(static_cast<std::uint8_t>(c));
}

}  // namespace velotrak
