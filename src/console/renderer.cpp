#include "console/renderer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/cp437.h"

namespace velotrak {

namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;

// PC colour numbers (blue is 1, red is 4) in the ANSI order of SGR 30-37
// (red is 1, blue is 4).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
// The VGA text mode palette.
constexpr Rgb kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

constexpr std::uint8_t kBlinkBit = 0x80;
// In the style of a cell without colours (NO_COLOR), where the colour bits
// are free: drawn bold.
constexpr std::uint8_t kBoldBit = 0x01;

int foreground_of(std::uint8_t attribute) { return attribute & 0x0F; }
int background_of(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

void append_number(std::string& out, int value) { out += std::to_string(value); }

// "38;2;r;g;b" (foreground) or "48;2;r;g;b" (background).
std::string rgb_parameters(int selector, const Rgb& c) {
  std::string out;
  for (int value : {selector, 2, c.r, c.g, c.b}) {
    if (!out.empty()) out.push_back(';');
    append_number(out, value);
  }
  return out;
}

void append_csi(std::string& out, int count, char final_byte) {
  out += "\x1b[";
  if (count != 1) append_number(out, count);
  out.push_back(final_byte);
}

std::string cup(int row, int column) {
  std::string out = "\x1b[";
  if (row != 1 || column != 1) append_number(out, row);
  if (column != 1) {
    out.push_back(';');
    append_number(out, column);
  }
  out.push_back('H');
  return out;
}

std::size_t glyph_length(std::uint8_t byte) {
  char32_t c = cp437_to_unicode(byte);
  return c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
}

}  // namespace

RendererOptions RendererOptions::from_settings(const char* no_color, const char* colorterm) {
  RendererOptions options;
  if (no_color != nullptr && no_color[0] != '\0') {
    options.color_mode = ColorMode::None;
  } else if (colorterm != nullptr && (std::string_view(colorterm) == "truecolor" ||
                                      std::string_view(colorterm) == "24bit")) {
    options.color_mode = ColorMode::TrueColor;
  }
  return options;
}

ScreenImage ScreenImage::of(const TextScreen& screen) {
  ScreenImage image;
  for (int row = 1; row <= kRows; ++row) image.cells[place_of(row)] = screen.row_cells(row);
  image.cursor_row = screen.cursor_row();
  image.cursor_column = screen.cursor_column();
  image.cursor_mark = screen.cursor_mark();
  image.bell_count = screen.bell_count();
  return image;
}

Renderer::Renderer(RendererOptions options) : options_(options) {}

void Renderer::invalidate() {
  front_valid_ = false;
  cursor_known_ = false;
  column_known_ = false;
  sgr_known_ = false;
  visibility_ = Visibility::Unknown;
  shape_ = CursorMark::Hidden;
}

std::uint8_t Renderer::visible_style(std::uint8_t attribute) const {
  // Without colours a cell in any colour but 7 is bold, so that the
  // highlighted letters and the header still stand out.
  if (options_.color_mode == ColorMode::None) {
    return static_cast<std::uint8_t>((attribute & kBlinkBit) |
                                     (foreground_of(attribute) != 7 ? kBoldBit : 0));
  }
  return attribute;
}

std::string Renderer::full_sgr(std::uint8_t attribute) const {
  Renderer blank(options_);
  std::string out;
  blank.append_sgr(out, attribute);
  return out;
}

void Renderer::append_sgr(std::string& out, std::uint8_t attribute) {
  std::uint8_t style = visible_style(attribute);
  if (sgr_known_ && style == sgr_style_) return;
  // SGR 0 is needed only when an attribute must turn off (blink, or bold
  // without colours; the colours are always replaced by another colour).
  const auto turns_off = [&](std::uint8_t bit) {
    return (sgr_style_ & bit) != 0 && (style & bit) == 0;
  };
  const bool no_colour = options_.color_mode == ColorMode::None;
  bool reset = !sgr_known_ || turns_off(kBlinkBit) || (no_colour && turns_off(kBoldBit));
  std::string params;
  auto add = [&params](std::string_view p) {
    if (!params.empty()) params.push_back(';');
    params += p;
  };
  if (reset) add("0");
  if (no_colour && (style & kBoldBit) != 0 && (reset || (sgr_style_ & kBoldBit) == 0)) add("1");
  if ((style & kBlinkBit) != 0 && (reset || (sgr_style_ & kBlinkBit) == 0)) add("5");
  if (!no_colour) {
    int fg = foreground_of(style);
    int bg = background_of(style);
    if (reset || fg != foreground_of(sgr_style_)) {
      if (options_.color_mode == ColorMode::TrueColor) {
        const Rgb& c = kVgaPalette[fg];
        add(rgb_parameters(38, c));
      } else {
        add(std::to_string((fg < 8 ? 30 : 90) + kAnsiOfPc[fg & 7]));
      }
    }
    if (reset || bg != background_of(sgr_style_)) {
      if (options_.color_mode == ColorMode::TrueColor) {
        const Rgb& c = kVgaPalette[bg];
        add(rgb_parameters(48, c));
      } else {
        add(std::to_string(40 + kAnsiOfPc[bg]));
      }
    }
  }
  out += "\x1b[";
  out += params;
  out.push_back('m');
  sgr_known_ = true;
  sgr_style_ = style;
}

// Bytes needed to reach `to` from `from` on `row` by writing the cells in
// between again; -1 when that would need an SGR change or a cell differs
// from what the terminal will show.
int Renderer::rewrite_cost(const ScreenImage& image, int row, int from, int to) const {
  if (!sgr_known_ || to - from > 8) return -1;
  int cost = 0;
  for (int column = from; column < to; ++column) {
    const Cell& cell = image.cells[place_of(row)][place_of(column)];
    if (visible_style(cell.attribute) != sgr_style_) return -1;
    cost += static_cast<int>(glyph_length(cell.byte));
  }
  return cost;
}

// Forward on one row from column `from` to `column`: CUF, or writing the
// cells in between again where that is shorter.
std::string Renderer::forward_move(const ScreenImage& image, int row, int from, int column) const {
  std::string s;
  if (from == column) return s;
  append_csi(s, column - from, 'C');
  const int rewrite = rewrite_cost(image, row, from, column);
  if (rewrite >= 0 && static_cast<std::size_t>(rewrite) <= s.size()) {
    s.clear();
    for (int c = from; c < column; ++c)
      append_glyph_utf8(s, image.cells[place_of(row)][place_of(c)].byte);
  }
  return s;
}

// Along one row from column `from` to `column`, either way: backspaces,
// CUB, or CR and forward.
std::string Renderer::horizontal_move(const ScreenImage& image, int row, int from,
                                      int column) const {
  if (column >= from) return forward_move(image, row, from, column);
  const int n = from - column;
  std::string s(static_cast<std::size_t>(n), '\b');
  std::string csi;
  append_csi(csi, n, 'D');
  if (csi.size() < s.size()) s = csi;
  std::string cr = "\r";
  cr += forward_move(image, row, 1, column);
  if (cr.size() < s.size()) s = cr;
  return s;
}

namespace {

// Up or down by `rows`; with `at_column_one`, LF may move straight down
// (after CR the column is 1, even where the terminal turns LF into CR LF).
std::string vertical_move(int rows, bool at_column_one) {
  std::string csi;
  if (rows > 0) append_csi(csi, rows, 'B');
  if (rows < 0) append_csi(csi, -rows, 'A');
  if (rows > 0 && at_column_one && static_cast<std::size_t>(rows) <= csi.size()) {
    return std::string(static_cast<std::size_t>(rows), '\n');
  }
  return csi;
}

}  // namespace

void Renderer::append_move(std::string& out, const ScreenImage& image, int row, int column) {
  if (cursor_known_ && column_known_ && row == cursor_row_ && column == cursor_column_) return;

  std::string best = cup(row, column);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursor_known_) {
    const int dr = row - cursor_row_;
    consider("\r" + vertical_move(dr, true) + forward_move(image, row, 1, column));
    if (column_known_) {
      consider(vertical_move(dr, false) + horizontal_move(image, row, cursor_column_, column));
    }
  }

  // A move that writes cells again writes only cells that already show the
  // same glyph and style (cells behind the cursor are done for this frame,
  // cells before the next change are unchanged), so the front stays right.
  out += best;
  cursor_known_ = true;
  column_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void Renderer::frame_into(const ScreenImage& image, std::string& out) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& want = image.cells[place_of(row)][place_of(column)];
      Cell& shown = front_[place_of(row)][place_of(column)];
      if (front_valid_ && shown.byte == want.byte &&
          visible_style(shown.attribute) == visible_style(want.attribute)) {
        continue;
      }
      append_move(out, image, row, column);
      append_sgr(out, want.attribute);
      append_glyph_utf8(out, want.byte);
      shown = want;
      cursor_row_ = row;
      if (column == kColumns) {
        // Terminals differ here (pending wrap or not): only CR or an
        // absolute move may follow.
        column_known_ = false;
      } else {
        cursor_column_ = column + 1;
      }
    }
  }
  front_valid_ = true;

  if (image.cursor_mark == CursorMark::Hidden) {
    if (visibility_ != Visibility::Hidden) out += "\x1b[?25l";
    visibility_ = Visibility::Hidden;
  } else {
    if (shape_ != image.cursor_mark) {
      // DECSCUSR: 4 steady underline, 2 steady block.
      out += image.cursor_mark == CursorMark::Underline ? "\x1b[4 q" : "\x1b[2 q";
      shape_ = image.cursor_mark;
    }
    int row = std::clamp(image.cursor_row, 1, kRows);
    int column = std::clamp(image.cursor_column, 1, kColumns);
    append_move(out, image, row, column);
    if (visibility_ != Visibility::Shown) out += "\x1b[?25h";
    visibility_ = Visibility::Shown;
  }

  if (image.bell_count < bells_rung_) bells_rung_ = image.bell_count;
  for (; bells_rung_ < image.bell_count; ++bells_rung_) out.push_back('\a');
}

std::string Renderer::frame(const ScreenImage& image) {
  std::string out;
  frame_into(image, out);
  return out;
}

std::string Renderer::frame(const TextScreen& screen) { return frame(ScreenImage::of(screen)); }

}  // namespace velotrak
