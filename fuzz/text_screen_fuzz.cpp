// Drives the text screen with arbitrary operations and bytes and checks that
// the cursor always stays on the grid: its row inside the window or row 25,
// its column 1 to 81. An operation is refused (with "Illegal function call"
// and nothing changed) exactly when its arguments lie outside their ranges.
// No operation changes a cell of a row outside the window other than row
// 25, and moving the cursor, the colour or the window changes no cell.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/fatal_error.h"
#include "console/text_screen.h"

namespace {

using velotrak::ClearMode;
using velotrak::FatalError;
using velotrak::TextScreen;

void check(const TextScreen& screen) {
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  const bool row_ok = row == TextScreen::kBottomRow ||
                      (row >= screen.window_top() && row <= screen.window_bottom());
  if (!row_ok || column < 1 || column > TextScreen::kColumns + 1) std::abort();
  if (screen.window_top() < 1 || screen.window_top() > screen.window_bottom() ||
      screen.window_bottom() > TextScreen::kRows) {
    std::abort();
  }
}

// Everything an operation may change.
struct State {
  std::array<std::array<velotrak::Cell, TextScreen::kColumns>, TextScreen::kRows> cells;
  int row, column, top, bottom, foreground;
  std::uint8_t attribute;

  explicit State(const TextScreen& screen)
      : row(screen.cursor_row()),
        column(screen.cursor_column()),
        top(screen.window_top()),
        bottom(screen.window_bottom()),
        foreground(screen.foreground()),
        attribute(screen.attribute()) {
    // A row's cells are one array, so each row is copied whole.
    for (int r = 1; r <= TextScreen::kRows; ++r) {
      std::memcpy(cells[r - 1].data(), &screen.cell(r, 1), sizeof cells[r - 1]);
    }
  }
  bool same_row(const State& other, int r) const {
    return std::memcmp(cells[r - 1].data(), other.cells[r - 1].data(), sizeof cells[r - 1]) == 0;
  }
  bool operator==(const State& other) const {
    for (int r = 1; r <= TextScreen::kRows; ++r) {
      if (!same_row(other, r)) return false;
    }
    return row == other.row && column == other.column && top == other.top &&
           bottom == other.bottom && foreground == other.foreground && attribute == other.attribute;
  }
};

// Only the window's rows and row 25 may change, and only when the
// operation writes or clears.
void check_rows(const State& before, const State& after, bool cells_may_change) {
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    const bool inside = r == TextScreen::kBottomRow || (r >= before.top && r <= before.bottom);
    if (cells_may_change && inside) continue;
    if (!before.same_row(after, r)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TextScreen screen;
  std::size_t i = 0;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  // A signed argument with room on both sides of every valid range.
  auto argument = [&]() -> int { return next() - 64; };
  while (i < size) {
    const int op = next() % 10;
    const State before(screen);
    bool valid = true;  // the arguments lie inside their ranges
    bool cells_may_change = true;
    try {
      switch (op) {
        case 0: {
          const int row = argument();
          const int column = argument();
          valid = (row == 25 || (row >= before.top && row <= before.bottom)) && column >= 1 &&
                  column <= 80;
          cells_may_change = false;
          screen.locate(row, column);
          break;
        }
        case 1: {
          const int colour = argument();
          valid = colour >= 0 && colour <= 31;
          cells_may_change = false;
          screen.set_color(colour);
          break;
        }
        case 2:
          screen.clear_screen(next() % 2 ? ClearMode::WindowOnly : ClearMode::WindowAndBottomRow);
          break;
        case 3: {
          const int top = argument();
          const int bottom = argument();
          valid = top >= 1 && top <= bottom && bottom <= 25;
          cells_may_change = false;
          screen.set_text_window(top, bottom);
          break;
        }
        case 4:
          cells_may_change = false;
          screen.set_text_window();
          break;
        case 5: {
          const bool end_line = next() % 2;
          const std::size_t length = static_cast<std::size_t>(next()) % 200;
          const std::size_t take = length < size - i ? length : size - i;
          screen.print_text(std::string_view(reinterpret_cast<const char*>(data + i), take),
                            end_line);
          i += take;
          break;
        }
        case 6:
          screen.print_number(static_cast<float>(argument()) * 1.5f, next() % 2);
          break;
        case 7:
          screen.output_byte(static_cast<std::uint8_t>(next()));
          break;
        case 8:
          screen.output_glyph(static_cast<std::uint8_t>(next()));
          break;
        default:
          screen.end_line();
          break;
      }
      if (!valid) std::abort();  // accepted out of range
    } catch (const FatalError& e) {
      if (valid || e.code() != velotrak::ErrorCode::IllegalFunctionCall) std::abort();
      if (!(State(screen) == before)) std::abort();
    }
    check(screen);
    check_rows(before, State(screen), cells_may_change);
  }
  return 0;
}
