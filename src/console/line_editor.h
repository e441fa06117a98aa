#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key.h"
#include "console/text_screen.h"

namespace velotrak {

enum class EditResult { Continue, Accept, Break };

// Edits one typed line shown on the text screen: the line buffer (at most
// 255 bytes), the edit position and the insert flag, and the screen copy of
// the line starting at the cell where the cursor stood when editing began.
// Each key is applied at once and the screen brought up to date; the cursor
// is left on the cell of the edit position.
class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  // Starts an empty line at the cursor. A cursor in the pending-wrap column
  // first moves to column 1 of the next row, and that cell is blanked.
  explicit LineEditor(TextScreen& screen);

  // Applies one key. Accept: Enter, the cursor stays on the edit position.
  // Break: Ctrl+C, the cursor has moved to the end of the text.
  EditResult apply(Key key);

  const std::string& line() const { return line_; }
  std::size_t position() const { return position_; }
  bool insert_mode() const { return insert_; }

 private:
  EditResult apply_character(std::uint8_t code);
  void apply_scan(std::uint8_t scan);
  // Types `count` copies of `byte` at the edit position, or rings the bell
  // and changes nothing when they do not all fit.
  void type(std::uint8_t byte, std::size_t count);
  void erase(std::size_t from, std::size_t count);
  void move_to(std::size_t position);
  std::size_t word_left() const;
  std::size_t word_right() const;

  // Redraws the cells of the line from byte `from` up to `to` (exclusive);
  // cells beyond the line's end are blanked.
  void draw(std::size_t from, std::size_t to);
  void place_cursor();
  // Row index (within the line) and column of byte `index`.
  std::size_t row_index(std::size_t index) const;
  int column_of(std::size_t index) const;
  // Moves the recorded rows up by the scrolls of the window since the last
  // look, so that the line is found again after the window has scrolled.
  void follow_scrolls();
  // Takes the next screen row for the line below its last one by the
  // end-of-line rule (the window scrolls when needed).
  void take_next_row();

  static constexpr int kGone = 0;  // a row of the line scrolled out of the window

  TextScreen& screen_;
  std::string line_;
  std::size_t position_ = 0;
  bool insert_ = false;
  int start_column_ = 1;
  // The screen row of each row the line has taken so far; rows scroll with
  // the window, and a row scrolled off its top becomes kGone.
  std::vector<int> rows_;
  std::uint64_t scrolls_seen_ = 0;
};

}  // namespace velotrak
