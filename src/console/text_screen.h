#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velotrak {

enum class ClearMode { WindowAndBottomRow, WindowOnly };

// How the cursor mark is shown: hidden while the program writes or waits
// for single keys, an underline or a half-height block while a line is typed.
enum class CursorMark { Hidden, Underline, HalfBlock };

// One character cell: the byte (shown as its code page 437 glyph) and the
// attribute (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t byte = ' ';
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The place in an array of a row or a column, which count from 1.
constexpr std::size_t place_of(int row_or_column) {
  return static_cast<std::size_t>(row_or_column - 1);
}

// The 80x25 text screen as a pure model: cells, cursor, current colour and
// the scrolling text window, with every placement rule. It knows nothing of
// the host terminal; a renderer shows it. Rows and columns count from 1.
// Arguments out of range end the program with "Illegal function call".
class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kBottomRow = 25;

  // Start state: window rows 1 to 24, colour 7 on black, cursor (1, 1),
  // every cell a blank with attribute 7, cursor mark hidden.
  TextScreen();

  // --- the screen operations ---
  void locate(int row, int column);
  void set_color(int foreground);
  void clear_screen(ClearMode mode = ClearMode::WindowAndBottomRow);
  void set_text_window(int top, int bottom);
  void set_text_window();  // reset form: rows 1 to 25, cursor (1, 1)
  void print_text(std::string_view text, bool end_line);
  void print_number(float value, bool end_line);

  // --- the steps below the operations, used by the line editor, the
  // listing and the run-time error report ---

  // The output step for one byte: control bytes of the table act, every
  // other byte is written at the cursor (after ending the line first when
  // the cursor stands in the pending-wrap column 81).
  void output_byte(std::uint8_t byte);
  // The output step with control bytes shown as glyphs (the echo of a line
  // being typed).
  void output_glyph(std::uint8_t byte);
  // The end-of-line rule (may scroll the window). A scroll, and the blanking
  // of a window of one row that takes its place, each add one to
  // scroll_count().
  void end_line();
  // Sounds the bell (counted; the renderer sends one BEL per ring).
  void ring_bell();
  // Moves the cursor without the checks of locate; column may be 81. Used by
  // the line editor to go back over the rows its own line has taken.
  void move_cursor(int row, int column);
  // Writes one cell directly, with the current attribute; the cursor does
  // not move.
  void write_cell(int row, int column, std::uint8_t byte);
  // Writes one cell as it is given, its attribute included; the cursor does
  // not move. Used to put back cells that a passing sign covered.
  void put_cell(int row, int column, Cell cell);

  // --- state ---
  const Cell& cell(int row, int column) const;
  // The 80 cells of one row.
  const std::array<Cell, kColumns>& row_cells(int row) const {
    return cells_[place_[place_of(row)]];
  }
  // The bytes of one row, 80 of them.
  std::string row_text(int row) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }  // 1 to 81
  int window_top() const { return window_top_; }
  int window_bottom() const { return window_bottom_; }
  int foreground() const { return foreground_; }
  std::uint8_t attribute() const { return attribute_; }
  CursorMark cursor_mark() const { return cursor_mark_; }
  void set_cursor_mark(CursorMark mark) { cursor_mark_ = mark; }
  // Counts that only grow: bells rung, and scrolls of the window (the line
  // editor uses it to follow its line when the window scrolls).
  std::uint64_t bell_count() const { return bell_count_; }
  std::uint64_t scroll_count() const { return scroll_count_; }

 private:
  // The fit rule, the output step for each byte, and the optional end of line.
  void print_item(std::string_view item, bool end_line_after);
  void blank_row(int row);
  bool in_window(int row) const;

  // The rows' cells, and where each screen row's cells are kept: a scroll
  // of the window moves the rows' places, not their cells.
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  std::array<std::uint8_t, kRows> place_{};
  std::array<Cell, kColumns>& row_cells(int row) { return cells_[place_[place_of(row)]]; }
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int window_top_ = 1;
  int window_bottom_ = 24;
  int foreground_ = 7;
  std::uint8_t attribute_ = 7;
  CursorMark cursor_mark_ = CursorMark::Hidden;
  std::uint64_t bell_count_ = 0;
  std::uint64_t scroll_count_ = 0;
};

}  // namespace velotrak
