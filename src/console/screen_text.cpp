/*
 * Flattens a screen image into plain UTF-8 text, without colours or cursor moves, and words the
 * notice for a small terminal.
 */
#include "console/screen_text.h"

#include <algorithm>

#include "base/cp437.h"

namespace velotrak {

std::string screen_text(const ScreenImage& image) {
  auto byte_at = [&image](int row, int column) {
    return image.cells[place_of(row)][place_of(column)].byte;
  };
  std::string out;
  int cursor_row = std::clamp(image.cursor_row, 1, TextScreen::kRows);
  for (int row = 1; row < cursor_row; ++row) {
    int end = TextScreen::kColumns;
    while (end > 0 && (byte_at(row, end) == ' ' || byte_at(row, end) == 0)) --end;
    for (int column = 1; column <= end; ++column) append_glyph_utf8(out, byte_at(row, column));
    out += "\r\n";
  }
  // Blanks before the cursor are kept here, unlike in the rows above: column 1 gives 0 cells,
  // column 81 all 80.
  int end = std::clamp(image.cursor_column - 1, 0, TextScreen::kColumns);
  for (int column = 1; column <= end; ++column) append_glyph_utf8(out, byte_at(cursor_row, column));
  return out;
}

std::string too_small_notice(int columns, int rows) {
  std::string text = "Please make the terminal at least 80x25 (it is ";
  text += std::to_string(columns);
  text += 'x';
  text += std::to_string(rows);
  text += ").";
  // The text is ASCII, so bytes equal columns: a width of 20 leaves "Please make the term".
  if (text.size() > static_cast<std::size_t>(columns))
    text.resize(static_cast<std::size_t>(columns));
  return text;
}

}  // namespace velotrak
