#include "console/text_screen.h"
// STUB: to be replaced by the real model.
namespace velotrak {
TextScreen::TextScreen() {}
void TextScreen::locate(int, int) {}
void TextScreen::set_color(int) {}
void TextScreen::clear_screen(ClearMode) {}
void TextScreen::set_text_window(int, int) {}
void TextScreen::set_text_window() {}
void TextScreen::print_text(std::string_view, bool) {}
void TextScreen::print_number(float, bool) {}
void TextScreen::output_byte(std::uint8_t) {}
void TextScreen::output_glyph(std::uint8_t) {}
void TextScreen::end_line() {}
void TextScreen::ring_bell() {}
void TextScreen::move_cursor(int, int) {}
void TextScreen::write_cell(int, int, std::uint8_t) {}
const Cell& TextScreen::cell(int row, int column) const { return cells_[row - 1][column - 1]; }
std::string TextScreen::row_text(int) const { return std::string(80, ' '); }
}  // namespace velotrak
