#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/text_screen.h"

namespace velotrak {

// How colours reach the terminal.
enum class ColorMode {
  Standard16,  // SGR 30-37/90-97 foreground, 40-47 background
  TrueColor,   // the VGA palette as 24-bit SGR 38;2 / 48;2
  None,        // no colour at all (NO_COLOR); blink is still sent, and a cell in
               // any colour but 7 is bold
};

struct RendererOptions {
  ColorMode color_mode = ColorMode::Standard16;

  // From the values of NO_COLOR and COLORTERM (null when unset): NO_COLOR
  // set and not empty wins; COLORTERM truecolor or 24bit gives 24-bit
  // colour; anything else the 16 standard colours.
  static RendererOptions from_settings(const char* no_color, const char* colorterm);
};

// What the terminal is to show: the cells, the cursor and its mark, and the
// bells rung so far. Taken from a TextScreen, or built directly by tests.
struct ScreenImage {
  std::array<std::array<Cell, TextScreen::kColumns>, TextScreen::kRows> cells{};
  int cursor_row = 1;     // 1 to 25
  int cursor_column = 1;  // 1 to 81 (81 is shown at 80)
  CursorMark cursor_mark = CursorMark::Hidden;
  std::uint64_t bell_count = 0;

  static ScreenImage of(const TextScreen& screen);
};

// Turns screen images into terminal output. Keeps a front buffer of what the
// terminal shows (cells, cursor position, cursor shape and visibility, the
// current SGR state) and composes the bytes that bring the terminal to the
// next image: only the cells that changed, the cheapest cursor moves, SGR
// only where the attributes change. Every cell byte goes out as its code
// page 437 glyph in UTF-8, so no raw control byte is ever sent. It touches no
// file descriptor.
//
// The terminal is expected to have auto-wrap off; the output is also correct
// with auto-wrap on, because the cursor is never moved relatively after a
// cell in column 80 has been written, and nothing is written past column 80.
class Renderer {
 public:
  explicit Renderer(RendererOptions options = {});

  // The bytes for the next frame; empty when nothing changed.
  std::string frame(const TextScreen& screen);
  std::string frame(const ScreenImage& image);
  // Appends the frame to `out`.
  void frame_into(const ScreenImage& image, std::string& out);

  // Forget what the terminal shows: the next frame repaints every cell and
  // sets SGR, cursor shape and visibility from scratch. Bells already
  // counted are not rung again.
  void invalidate();

  // The bell count already rung; bells up to it are not sent.
  void set_bells_rung(std::uint64_t count) { bells_rung_ = count; }
  std::uint64_t bells_rung() const { return bells_rung_; }

  const RendererOptions& options() const { return options_; }

  // The escape sequence (and SGR parameters) for one attribute, from a
  // blank SGR state: "\x1b[0;37;40m" for attribute 7 in 16-colour mode.
  std::string full_sgr(std::uint8_t attribute) const;

 private:
  // The part of an attribute that the color mode shows.
  std::uint8_t visible_style(std::uint8_t attribute) const;
  void append_sgr(std::string& out, std::uint8_t attribute);
  void append_move(std::string& out, const ScreenImage& image, int row, int column);
  int rewrite_cost(const ScreenImage& image, int row, int from, int to) const;
  std::string forward_move(const ScreenImage& image, int row, int from, int column) const;
  std::string horizontal_move(const ScreenImage& image, int row, int from, int column) const;

  RendererOptions options_;
  std::array<std::array<Cell, TextScreen::kColumns>, TextScreen::kRows> front_{};
  bool front_valid_ = false;

  // The terminal cursor: row always known once cursor_known_; column
  // unknown (column_known_ false) after a cell in column 80 was written,
  // where terminals differ (pending wrap or not).
  bool cursor_known_ = false;
  bool column_known_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;

  bool sgr_known_ = false;
  std::uint8_t sgr_style_ = 0;  // visible_style of the last SGR sent

  enum class Visibility { Unknown, Hidden, Shown };
  Visibility visibility_ = Visibility::Unknown;
  CursorMark shape_ = CursorMark::Hidden;  // Hidden here: shape unknown

  std::uint64_t bells_rung_ = 0;
};

}  // namespace velotrak
