#include "console/text_screen.h"

#include <algorithm>

#include "base/fatal_error.h"
#include "data/number_text.h"

namespace velotrak {

namespace {

constexpr std::uint8_t kBlank = ' ';

// The control bytes that act instead of being written.
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kRight = 28;
constexpr std::uint8_t kLeft = 29;
constexpr std::uint8_t kUp = 30;
constexpr std::uint8_t kDown = 31;

// The bytes that the output step acts on instead of writing them.
constexpr std::uint32_t kControlBytes =
    (1u << kBell) | (1u << kTab) | (1u << kLineFeed) | (1u << kHome) | (1u << kFormFeed) |
    (1u << kCarriageReturn) | (1u << kRight) | (1u << kLeft) | (1u << kUp) | (1u << kDown);
constexpr bool acts_as_control(std::uint8_t byte) {
  return byte < 32 && ((kControlBytes >> byte) & 1u) != 0;
}

}  // namespace

TextScreen::TextScreen() {
  for (int row = 0; row < kRows; ++row)
    place_[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row);
}

void TextScreen::locate(int row, int column) {
  // Row 25 is always reachable, whatever the window; any other row must lie
  // inside it. Values above 255 or negative fail these tests too.
  const bool row_ok = row == kBottomRow || (row >= window_top_ && row <= window_bottom_);
  const bool column_ok = column >= 1 && column <= kColumns;
  if (!row_ok || !column_ok) fatal_error(ErrorCode::IllegalFunctionCall);
  cursor_row_ = row;
  cursor_column_ = column;
}

void TextScreen::set_color(int foreground) {
  if (foreground < 0 || foreground > 31) fatal_error(ErrorCode::IllegalFunctionCall);
  foreground_ = foreground;
  // The background is always black (0), so only blink and foreground remain.
  attribute_ = static_cast<std::uint8_t>((foreground >= 16 ? 128 : 0) + foreground % 16);
}

void TextScreen::clear_screen(ClearMode mode) {
  for (int row = window_top_; row <= window_bottom_; ++row) blank_row(row);
  if (mode == ClearMode::WindowAndBottomRow) blank_row(kBottomRow);
  cursor_row_ = window_top_;
  cursor_column_ = 1;
}

void TextScreen::set_text_window(int top, int bottom) {
  if (top < 1 || top > bottom || bottom > kRows) fatal_error(ErrorCode::IllegalFunctionCall);
  window_top_ = top;
  window_bottom_ = bottom;
  cursor_row_ = top;
  cursor_column_ = 1;
}

void TextScreen::set_text_window() {
  window_top_ = 1;
  window_bottom_ = kRows;
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void TextScreen::print_item(std::string_view item, bool end_line_after) {
  // An item that does not fit in the rest of the row starts whole on the
  // next row, unless it already starts at column 1 (then it would not fit
  // anywhere and simply continues on the following rows).
  const auto cells_left = static_cast<std::size_t>(kColumns + 1 - cursor_column_);
  if (item.size() > cells_left && cursor_column_ > 1) end_line();
  std::size_t i = 0;
  while (i < item.size()) {
    // A run of bytes that the output step only writes goes straight into
    // the row, as far as the row goes; a control byte, or the end of the
    // row, takes the output step byte by byte.
    if (cursor_column_ <= kColumns) {
      auto& cells = row_cells(cursor_row_);
      const std::size_t room = static_cast<std::size_t>(kColumns + 1 - cursor_column_);
      const std::size_t last = std::min(item.size(), i + room);
      std::size_t j = i;
      while (j < last && !acts_as_control(static_cast<std::uint8_t>(item[j]))) {
        cells[static_cast<std::size_t>(cursor_column_ - 1) + (j - i)] =
            Cell{static_cast<std::uint8_t>(item[j]), attribute_};
        ++j;
      }
      cursor_column_ += static_cast<int>(j - i);
      if (j != i) {
        i = j;
        continue;
      }
    }
    output_byte(static_cast<std::uint8_t>(item[i++]));
  }
  if (end_line_after) end_line();
}

void TextScreen::print_text(std::string_view text, bool end_line_after) {
  print_item(text, end_line_after);
}

void TextScreen::print_number(float value, bool end_line_after) {
  print_item(DisplayForm(value).view(), end_line_after);
}

void TextScreen::output_byte(std::uint8_t byte) {
  switch (byte) {
    case kBell:
      ring_bell();
      return;
    case kTab:
      // Blanks up to the next tab stop at columns 9, 17, ..., 81; at least one.
      do {
        output_glyph(kBlank);
      } while ((cursor_column_ - 1) % 8 != 0);
      return;
    case kLineFeed:
    case kCarriageReturn:
      end_line();
      return;
    case kHome:
      cursor_row_ = window_top_;
      cursor_column_ = 1;
      return;
    case kFormFeed:
      for (int row = window_top_; row <= window_bottom_; ++row) blank_row(row);
      cursor_row_ = window_top_;
      cursor_column_ = 1;
      return;
    case kRight:
      // The pending-wrap column 81 counts as column 80 here, so the cursor
      // never goes past the pending-wrap column.
      if (cursor_column_ < kColumns) {
        ++cursor_column_;
      } else if (in_window(cursor_row_) && cursor_row_ < window_bottom_) {
        ++cursor_row_;
        cursor_column_ = 1;
      }
      return;
    case kLeft:
      if (cursor_column_ > 1) {
        --cursor_column_;
      } else if (in_window(cursor_row_) && cursor_row_ > window_top_) {
        --cursor_row_;
        cursor_column_ = kColumns;
      }
      return;
    case kUp:
      if (in_window(cursor_row_) && cursor_row_ > window_top_) --cursor_row_;
      return;
    case kDown:
      if (in_window(cursor_row_) && cursor_row_ < window_bottom_) ++cursor_row_;
      return;
    default:
      output_glyph(byte);
      return;
  }
}

void TextScreen::output_glyph(std::uint8_t byte) {
  if (cursor_column_ > kColumns) end_line();
  row_cells(cursor_row_)[place_of(cursor_column_)] = Cell{byte, attribute_};
  ++cursor_column_;
}

void TextScreen::end_line() {
  cursor_column_ = 1;
  // Row 25 below a window that ends higher counts as the window's bottom
  // row: the cursor goes back into the window and row 25 stays as it is.
  if (cursor_row_ == kBottomRow) cursor_row_ = window_bottom_;
  if (cursor_row_ != window_bottom_) {
    ++cursor_row_;
    return;
  }
  // Only the rows of the window move; a window of one row is just blanked.
  // The top row's cells become the new bottom row, blanked.
  const auto first = place_.begin() + (window_top_ - 1);
  const auto last = place_.begin() + window_bottom_;
  std::rotate(first, first + 1, last);
  blank_row(window_bottom_);
  ++scroll_count_;
}

void TextScreen::ring_bell() { ++bell_count_; }

void TextScreen::move_cursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

void TextScreen::write_cell(int row, int column, std::uint8_t byte) {
  row_cells(row)[place_of(column)] = Cell{byte, attribute_};
}

void TextScreen::put_cell(int row, int column, Cell cell) {
  row_cells(row)[place_of(column)] = cell;
}

const Cell& TextScreen::cell(int row, int column) const { return row_cells(row)[place_of(column)]; }

std::string TextScreen::row_text(int row) const {
  std::string text(kColumns, ' ');
  const auto& cells = row_cells(row);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    text[column] = static_cast<char>(cells[column].byte);
  }
  return text;
}

void TextScreen::blank_row(int row) { row_cells(row).fill(Cell{kBlank, attribute_}); }

bool TextScreen::in_window(int row) const { return row >= window_top_ && row <= window_bottom_; }

}  // namespace velotrak
