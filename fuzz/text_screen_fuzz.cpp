// Drives the text screen with arbitrary operations and bytes and checks that
// the cursor always stays on the grid: its row inside the window or row 25,
// its column 1 to 81. Refused arguments must leave the state unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/text_screen.h"
#include "devices/run_time_error.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TextScreen screen;
  std::size_t i = 0;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  // A signed argument with room on both sides of every valid range.
  auto argument = [&]() -> int { return next() - 64; };
  while (i < size) {
    const int op = next() % 10;
    try {
      switch (op) {
        case 0: {
          const int row = argument();
          screen.locate(row, argument());
          break;
        }
        case 1:
          screen.set_color(argument());
          break;
        case 2:
          screen.clear_screen(next() % 2 ? ClearMode::WindowOnly : ClearMode::WindowAndBottomRow);
          break;
        case 3: {
          const int top = argument();
          screen.set_text_window(top, argument());
          break;
        }
        case 4:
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
    } catch (const FatalError&) {
      // A refused argument: the state must still hold.
    }
    check(screen);
  }
  return 0;
}
