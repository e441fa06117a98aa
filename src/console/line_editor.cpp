#include "console/line_editor.h"

#include <algorithm>

namespace velotrak {

namespace {

constexpr int kWidth = TextScreen::kColumns;

// Words for the word moves are runs of ASCII letters and digits.
bool is_word_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Control bytes that are typed into the line like printable ones.
bool is_typed_control(std::uint8_t code) {
  // clang-format off
  switch (code) {
    case 1: case 4: case 15: case 16: case 17: case 19:
    case 22: case 23: case 24: case 25: case 26:
      return true;
    default:
      return false;
  }
  // clang-format on
}

// Keys without a character that answer with the bell.
bool is_bell_scan(std::uint8_t s) {
  if (s >= 16 && s <= 25) return true;    // Alt+Q to Alt+P
  if (s >= 30 && s <= 38) return true;    // Alt+A to Alt+L
  if (s >= 44 && s <= 50) return true;    // Alt+Z to Alt+M
  if (s >= 84 && s <= 113) return true;   // Shift/Ctrl/Alt+F1 to F10
  if (s >= 120 && s <= 131) return true;  // Alt+digits, minus, equals
  if (s >= 135 && s <= 140) return true;  // Shift/Ctrl/Alt+F11, F12
  // clang-format off
  switch (s) {
    case scan::kUp: case scan::kDown: case scan::kPgUp: case scan::kPgDn:
    case scan::kCtrlHome: case scan::kCtrlPgUp: case scan::kCtrlPgDn:
    case scan::kShiftTab: case scan::kCtrlPrtSc: case scan::kCtrl2:
      return true;
    default:
      return false;
  }
  // clang-format on
}

}  // namespace

LineEditor::LineEditor(TextScreen& screen) : screen_(screen) {
  if (screen_.cursor_column() > kWidth) {
    screen_.end_line();
    screen_.write_cell(screen_.cursor_row(), 1, ' ');
  }
  start_column_ = screen_.cursor_column();
  rows_.push_back(screen_.cursor_row());
  scrolls_seen_ = screen_.scroll_count();
}

EditResult LineEditor::apply(Key key) {
  if (key.is_character()) return apply_character(key.code);
  apply_scan(key.scan);
  return EditResult::Continue;
}

EditResult LineEditor::apply_character(std::uint8_t code) {
  if (code >= 32 || is_typed_control(code)) {
    type(code, 1);
    return EditResult::Continue;
  }
  // clang-format off
  switch (code) {
    case 13:  // Enter
      insert_ = false;
      return EditResult::Accept;
    case 3:  // Ctrl+C: the cursor goes to the end of the text first
      position_ = line_.size();
      place_cursor();
      return EditResult::Break;
    case 8:  // Backspace; at the start it takes the byte under the cursor
      if (position_ > 0) {
        erase(position_ - 1, 1);
      } else if (!line_.empty()) {
        erase(0, 1);
      }
      break;
    case 9:  // Tab: blanks up to the next multiple of 8
      type(' ', 8 - position_ % 8);
      break;
    case 29: apply_scan(scan::kLeft); break;       // Ctrl+]
    case 28: apply_scan(scan::kRight); break;      // Ctrl+backslash
    case 11: apply_scan(scan::kHome); break;       // Ctrl+K
    case 14: apply_scan(scan::kEnd); break;        // Ctrl+N
    case 2: apply_scan(scan::kCtrlLeft); break;    // Ctrl+B
    case 6: apply_scan(scan::kCtrlRight); break;   // Ctrl+F
    case 5: apply_scan(scan::kCtrlEnd); break;     // Ctrl+E
    case 18: apply_scan(scan::kIns); break;        // Ctrl+R
    case 27:  // Esc
    case 21:  // Ctrl+U
      insert_ = false;
      erase(0, line_.size());
      break;
    case 10:  // Ctrl+J
      insert_ = false;
      break;
    case 7: case 12: case 30: case 31:  // Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_
      screen_.ring_bell();
      break;
    default:  // Ctrl+T and anything else: no effect
      break;
  }
  // clang-format on
  return EditResult::Continue;
}

void LineEditor::apply_scan(std::uint8_t s) {
  switch (s) {
    case scan::kLeft:
      insert_ = false;
      if (position_ > 0) move_to(position_ - 1);
      return;
    case scan::kRight:
      insert_ = false;
      if (position_ < line_.size()) {
        move_to(position_ + 1);
      } else {
        type(' ', 1);
      }
      return;
    case scan::kHome:
      insert_ = false;
      move_to(0);
      return;
    case scan::kEnd:
      insert_ = false;
      move_to(line_.size());
      return;
    case scan::kCtrlLeft:
      insert_ = false;
      move_to(word_left());
      return;
    case scan::kCtrlRight:
      insert_ = false;
      move_to(word_right());
      return;
    case scan::kCtrlEnd:
      insert_ = false;
      erase(position_, line_.size() - position_);
      return;
    case scan::kIns:
      insert_ = !insert_;
      return;
    case scan::kDel:
      if (position_ < line_.size()) erase(position_, 1);
      return;
    default:
      if (is_bell_scan(s)) screen_.ring_bell();
      return;  // F1 to F12 and unlisted keys are ignored
  }
}

void LineEditor::type(std::uint8_t byte, std::size_t count) {
  const std::size_t old_length = line_.size();
  const std::size_t new_length =
      insert_ ? old_length + count : std::max(old_length, position_ + count);
  if (new_length > kMaxLength) {
    screen_.ring_bell();
    return;
  }
  const std::size_t from = position_;
  if (insert_) {
    line_.insert(position_, count, static_cast<char>(byte));
  } else {
    line_.resize(new_length);
    std::fill_n(line_.begin() + static_cast<std::ptrdiff_t>(position_), count,
                static_cast<char>(byte));
  }
  position_ += count;
  // Replacing or appending changes only the typed cells; inserting shifts
  // the rest of the line.
  draw(from, insert_ ? line_.size() : position_);
  place_cursor();
}

void LineEditor::erase(std::size_t from, std::size_t count) {
  if (count == 0) {
    move_to(std::min(position_, from));
    return;
  }
  const std::size_t old_length = line_.size();
  line_.erase(from, count);
  position_ = from;
  draw(from, old_length);
  place_cursor();
}

void LineEditor::move_to(std::size_t position) {
  position_ = position;
  place_cursor();
}

std::size_t LineEditor::word_left() const {
  std::size_t p = position_;
  while (p > 0 && !is_word_byte(static_cast<unsigned char>(line_[p - 1]))) --p;
  while (p > 0 && is_word_byte(static_cast<unsigned char>(line_[p - 1]))) --p;
  return p;
}

std::size_t LineEditor::word_right() const {
  std::size_t p = position_;
  while (p < line_.size() && is_word_byte(static_cast<unsigned char>(line_[p]))) ++p;
  while (p < line_.size() && !is_word_byte(static_cast<unsigned char>(line_[p]))) ++p;
  return p;
}

std::size_t LineEditor::row_index(std::size_t index) const {
  return (static_cast<std::size_t>(start_column_) - 1 + index) / kWidth;
}

int LineEditor::column_of(std::size_t index) const {
  return static_cast<int>((static_cast<std::size_t>(start_column_) - 1 + index) % kWidth) + 1;
}

void LineEditor::follow_scrolls() {
  const std::uint64_t scrolls = screen_.scroll_count();
  if (scrolls == scrolls_seen_) return;
  const std::uint64_t delta = scrolls - scrolls_seen_;
  scrolls_seen_ = scrolls;
  const int top = screen_.window_top();
  const int bottom = screen_.window_bottom();
  for (int& row : rows_) {
    if (row < top || row > bottom) continue;  // gone, or row 25 below the window
    row = delta > static_cast<std::uint64_t>(row - top) ? kGone : row - static_cast<int>(delta);
  }
}

void LineEditor::take_next_row() {
  int last = rows_.back();
  if (last == kGone) last = screen_.window_top();
  screen_.move_cursor(last, kWidth + 1);
  screen_.end_line();
  follow_scrolls();
  rows_.push_back(screen_.cursor_row());
}

void LineEditor::draw(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t j = row_index(i);
    const int column = column_of(i);
    while (rows_.size() <= j) take_next_row();
    const int row = rows_[j];
    if (row == kGone) continue;
    if (screen_.cursor_row() != row || screen_.cursor_column() != column) {
      screen_.move_cursor(row, column);
    }
    screen_.output_glyph(i < line_.size() ? static_cast<std::uint8_t>(line_[i]) : ' ');
  }
}

void LineEditor::place_cursor() {
  const std::size_t j = row_index(position_);
  const int column = column_of(position_);
  if (j >= rows_.size()) {
    // The text ends in column 80: the cursor stands on a blanked cell at
    // the start of the next row.
    while (rows_.size() <= j) take_next_row();
    screen_.write_cell(rows_[j], 1, ' ');
  }
  const int row = rows_[j] == kGone ? screen_.window_top() : rows_[j];
  screen_.move_cursor(row, column);
}

}  // namespace velotrak
