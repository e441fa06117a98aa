// Arbitrary keys applied to the line editor in an arbitrary window and start
// cell, then the line converted as text, number and integer. The editor must
// keep the line within 255 bytes, the edit position inside it and the
// cursor on the screen; conversion refuses a line but never ends the run.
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

void check(const TextScreen& screen, const LineEditor& editor) {
  if (editor.line().size() > LineEditor::kMaxLength) std::abort();
  if (editor.position() > editor.line().size()) std::abort();
  if (screen.cursor_row() < 1 || screen.cursor_row() > 25) std::abort();
  if (screen.cursor_column() < 1 || screen.cursor_column() > 81) std::abort();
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
  check(screen, editor);
  // Each key is two bytes: a character code, or 0 and a scan code.
  for (std::size_t i = 3; i + 1 < size; i += 2) {
    const Key key{data[i], data[i] == 0 ? data[i + 1] : std::uint8_t{0}};
    if (editor.apply(key) != EditResult::Continue) break;
    check(screen, editor);
  }
  (void)velotrak::text_item(editor.line());
  (void)velotrak::number_item(editor.line());
  (void)velotrak::integer_item(editor.line());
  return 0;
}
