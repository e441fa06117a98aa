/*
 * Overwrites row 25 of the screen model and presents the display after each change.
 */
#include "console/wait_sign.h"

#include <utility>

namespace velotrak {

void WaitSign::show(std::string_view text) {
  constexpr int row = TextScreen::kBottomRow;
  // Saved only on the first show, or a second text would save the sign itself; as_const picks the
  // public row_cells, the other being private.
  if (!shown_) covered_ = std::as_const(screen_).row_cells(row);
  shown_ = true;
  for (int column = 1; column <= TextScreen::kColumns; ++column) {
    const auto at = place_of(column);
    const auto byte = at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '};
    screen_.put_cell(row, column, Cell{byte, 7});
  }
  display_.present();
}

void WaitSign::remove() {
  if (!shown_) return;
  shown_ = false;
  for (int column = 1; column <= TextScreen::kColumns; ++column) {
    screen_.put_cell(TextScreen::kBottomRow, column, covered_[place_of(column)]);
  }
  display_.present();
}

}  // namespace velotrak
