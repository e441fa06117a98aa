#pragma once

#include <string>

#include "console/renderer.h"

namespace velotrak {

// The text of the image from row 1 up to the cell before the cursor: rows
// with trailing blanks trimmed, joined by CR LF, glyphs in UTF-8. What is
// left on the normal screen after a report or a break, so that a message
// written next stands where the cursor was.
std::string screen_text(const ScreenImage& image);

// The one-line notice shown instead of the grid on a terminal smaller than
// 80x25, cut to the terminal's width.
std::string too_small_notice(int columns, int rows);

}  // namespace velotrak
