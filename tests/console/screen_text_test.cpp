/*
 * Checks the plain text taken from a screen image up to its cursor, and the notice for a terminal
 * that is too small. One image serves a table of cursor positions, so the rows differ just in
 * where the text ends.
 */
#include "console/screen_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace velotrak {
namespace {

// Fills rows from the top and sets just the bytes. Nothing is clipped, so the texts must fit the
// 25 rows of 80 columns.
ScreenImage image_with_rows(std::initializer_list<std::string_view> rows) {
  ScreenImage image;
  int row = 0;
  for (std::string_view text : rows) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      image.cells[static_cast<std::size_t>(row)][i].byte = static_cast<std::uint8_t>(text[i]);
    }
    ++row;
  }
  return image;
}

TEST(ScreenText, EndsWhereTheCursorStands) {
  struct Row {
    const char* name;
    int cursor_row, cursor_column;
    std::string expected;
  };
  ScreenImage image = image_with_rows({"Velotrak   ", "", "Enter date? 05-17\x01  x"});
  image.cells[1][79].byte = 0;  // an empty cell at the end of row 2 is a blank
  // The cursor's own column is left out: column 13 takes the 12 characters of "Enter date? ".
  // Blanks at the end are trimmed in rows above the cursor but kept in its own row.
  const Row rows[] = {
      {"home", 1, 1, ""},
      {"inside row 1", 1, 4, "Vel"},
      {"blanks before the cursor stay", 1, 12, "Velotrak   "},
      {"rows above trimmed and joined by CR LF", 3, 13, "Velotrak\r\n\r\nEnter date? "},
      {"control byte as its glyph", 3, 19, "Velotrak\r\n\r\nEnter date? 05-17\xE2\x98\xBA"},
      {"pending-wrap column takes the whole row", 1, 81, "Velotrak" + std::string(72, ' ')},
  };
  for (const auto& row : rows) {
    image.cursor_row = row.cursor_row;
    image.cursor_column = row.cursor_column;
    EXPECT_EQ(screen_text(image), row.expected) << row.name;
  }
}

TEST(ScreenText, TooSmallNoticeNamesTheSizeAndFitsTheWidth) {
  EXPECT_EQ(too_small_notice(79, 24), "Please make the terminal at least 80x25 (it is 79x24).");
  EXPECT_EQ(too_small_notice(20, 25), "Please make the term");
}

}  // namespace
}  // namespace velotrak
