// Arbitrary keys applied to the line editor in an arbitrary window and start
// cell, then the line converted as text, number and integer.
//
// After every key the line holds at most 255 bytes, the edit position lies
// inside it, and the screen copy is right: the line's bytes stand on the
// screen from the start cell on (rows scrolled out of the window apart),
// the cells that a longer earlier text took are blank again, and the cursor
// stands on the cell of the edit position. The line's rows are followed
// through the window's scrolls independently of the editor: the rows after
// the first one each take the row below the one before, so after `s`
// scrolls row j of the line stands `s` rows higher than it was drawn.
// Conversion refuses a line but never ends the run; an accepted integer
// lies within a half of the line's number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/line_editor.h"
#include "console/line_item.h"
#include "console/text_screen.h"

namespace {

using velotrak::EditResult;
using velotrak::Key;
using velotrak::LineEditor;
using velotrak::TextScreen;

struct Start {
  int row;
  int column;
  std::uint64_t scrolls;
};

// The screen row of row j of the line, or 0 when it has scrolled away.
int screen_row(const TextScreen& screen, const Start& start, std::size_t j) {
  const auto scrolled = static_cast<long long>(screen.scroll_count() - start.scrolls);
  const int top = screen.window_top();
  const int bottom = screen.window_bottom();
  long long row = 0;
  if (start.row == TextScreen::kBottomRow && bottom < TextScreen::kBottomRow) {
    // A line begun on row 25 below the window: row 25 never scrolls, and
    // the next row is the window's bottom row, taken by a scroll.
    if (j == 0) return start.row;
    row = bottom + static_cast<long long>(j) - scrolled;
  } else {
    row = start.row + static_cast<long long>(j) - scrolled;
  }
  return row >= top && row <= bottom ? static_cast<int>(row) : 0;
}

void check(const TextScreen& screen, const LineEditor& editor, const Start& start,
           std::size_t longest) {
  const std::string& line = editor.line();
  if (line.size() > LineEditor::kMaxLength) std::abort();
  if (editor.position() > line.size()) std::abort();
  const int row = screen.cursor_row();
  const bool row_ok = row == TextScreen::kBottomRow ||
                      (row >= screen.window_top() && row <= screen.window_bottom());
  if (!row_ok) std::abort();
  for (std::size_t i = 0; i < longest; ++i) {
    const std::size_t cell = static_cast<std::size_t>(start.column) - 1 + i;
    const int r = screen_row(screen, start, cell / TextScreen::kColumns);
    if (r == 0) continue;
    const auto byte = static_cast<std::uint8_t>(i < line.size() ? line[i] : ' ');
    if (screen.cell(r, static_cast<int>(cell % TextScreen::kColumns) + 1).byte != byte) {
      std::abort();
    }
  }
  const std::size_t at = static_cast<std::size_t>(start.column) - 1 + editor.position();
  if (screen.cursor_column() != static_cast<int>(at % TextScreen::kColumns) + 1) std::abort();
  const int r = screen_row(screen, start, at / TextScreen::kColumns);
  if (r != 0 && screen.cursor_row() != r) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  TextScreen screen;
  const int top = 1 + data[0] % 25;
  const int bottom = top + data[1] % (26 - top);
  screen.set_text_window(top, bottom);
  const bool row25 = (data[2] & 0x80) != 0;
  const int row = row25 ? 25 : top + (data[2] & 0x7f) % (bottom - top + 1);
  screen.locate(row, 1);
  // Start anywhere on the row, the pending-wrap column included.
  for (int i = 0; i < data[2] % 81; ++i) screen.output_glyph('p');
  LineEditor editor(screen);
  const Start start{screen.cursor_row(), screen.cursor_column(), screen.scroll_count()};
  if (start.column > TextScreen::kColumns) std::abort();
  std::size_t longest = 0;
  check(screen, editor, start, longest);
  // Each key is two bytes: a character code, or 0 and a scan code.
  for (std::size_t i = 3; i + 1 < size; i += 2) {
    const Key key{data[i], data[i] == 0 ? data[i + 1] : std::uint8_t{0}};
    const EditResult result = editor.apply(key);
    if (result == EditResult::Break) {
      // Ctrl+C: the cursor has moved to the end of the text.
      if (editor.position() != editor.line().size()) std::abort();
    }
    if (editor.line().size() > longest) longest = editor.line().size();
    check(screen, editor, start, longest);
    if (result != EditResult::Continue) break;
  }
  const std::string& line = editor.line();
  const velotrak::TextItem text = velotrak::text_item(line);
  if (text.value.size() > line.size()) std::abort();
  if (text.refusal != velotrak::Refusal::None && !text.value.empty()) std::abort();
  const velotrak::NumberItem number = velotrak::number_item(line);
  if (!std::isfinite(number.value)) std::abort();
  const velotrak::IntegerItem integer = velotrak::integer_item(line);
  if (integer.refusal == velotrak::Refusal::None) {
    // Accepted: the line's number, within a half of the integer.
    if (number.refusal != velotrak::Refusal::None) std::abort();
    const double exact = velotrak::parse_number(line).exact;
    if (std::fabs(exact - integer.value) > 0.5) std::abort();
  }
  return 0;
}
