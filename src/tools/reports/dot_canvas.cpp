/*
 * Draws lines of dots into a grid of character cells and writes the grid out as text, row by row.
 * The constructor fixes how many dots a cell holds, line() draws through set(), which gathers dots
 * as bits, and append_row() turns the bits of a cell into one glyph. A cell keeps just the number
 * of its series, so the looks given to append_row() need an entry for each series drawn.
 */
#include "tools/reports/dot_canvas.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace velotrak {

namespace {

// The braille bit of the dot at (x, y) of a cell.
constexpr std::uint8_t kBrailleBits[4][2] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

}  // namespace

// Members are initialised in the order they are declared, and the later ones need it: markers_
// decides the dots of a cell, and columns_ and rows_, at least 1 each, give the size of cells_.
DotCanvas::DotCanvas(int columns, int rows, ChartGlyphs glyphs, bool colour)
    : markers_(glyphs == ChartGlyphs::ascii || !colour),
      colour_(colour),
      glyphs_(glyphs),
      columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      dots_across_(!markers_ && glyphs == ChartGlyphs::braille ? 2 : 1),
      dots_down_(markers_                         ? 1
                 : glyphs == ChartGlyphs::braille ? 4
                                                  : 2),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

void DotCanvas::set(int x, int y, int series) {
  if (x < 0 || y < 0 || x >= dot_columns() || y >= dot_rows()) return;
  Cell& cell =
      cells_[static_cast<std::size_t>(y / dots_down_) * static_cast<std::size_t>(columns_) +
             static_cast<std::size_t>(x / dots_across_)];
  const int dx = x % dots_across_;
  const int dy = y % dots_down_;
  // Four dots down means braille. Otherwise bit 0 is the upper half and bit 1 the lower, and a
  // marker cell has bit 0 alone.
  if (dots_down_ == 4) {
    cell.dots = static_cast<std::uint8_t>(cell.dots | kBrailleBits[dy][dx]);
  } else {
    cell.dots = static_cast<std::uint8_t>(cell.dots | (1 << dy));
  }
  cell.series = series;
}

void DotCanvas::line(int x0, int y0, int x1, int y1, int series) {
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int span = x1 - x0;
  int previous = y0;
  for (int x = x0; x <= x1; ++x) {
    const int y =
        span == 0
            ? y1
            : y0 + static_cast<int>(std::lround(static_cast<double>(y1 - y0) * (x - x0) / span));
    // From (0, 0) to (2, 6), y is 0, 3 and 6: column 1 fills rows 0 to 3 and column 2 rows 3 to 6,
    // which leaves no gap. When both ends share a column, y is y1 at once and this loop draws the
    // whole upright.
    for (int fill = std::min(previous, y); fill <= std::max(previous, y); ++fill) {
      // The rows of a step go in the column where the step is.
      set(x, fill, series);
    }
    previous = y;
  }
}

void DotCanvas::append_row(std::string& out, int row, const std::vector<SeriesLook>& looks) const {
  std::string_view open;  // the colour that the text has at this point
  for (int column = 0; column < columns_; ++column) {
    const Cell& cell = cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                              static_cast<std::size_t>(column)];
    const std::string_view colour =
        colour_ && cell.series >= 0 ? looks[static_cast<std::size_t>(cell.series)].colour : "";
    // Neighbours of one colour share a single code; a blank cell has no colour and so closes the
    // open one.
    if (colour != open) {
      out += open.empty() ? "" : "\x1b[0m";
      if (!colour.empty()) out += "\x1b[" + std::string(colour) + "m";
      open = colour;
    }
    if (cell.series < 0) {
      out += ' ';
    } else if (markers_) {
      out += looks[static_cast<std::size_t>(cell.series)].marker;
    } else if (glyphs_ == ChartGlyphs::braille) {
      append_utf8(out, static_cast<char32_t>(0x2800 + cell.dots));
    } else {
      append_utf8(out, cell.dots == 1 ? U'\u2580' : cell.dots == 2 ? U'\u2584' : U'\u2588');
    }
  }
  // Closed here so that the colour does not run on into the text appended after the row.
  if (!open.empty()) out += "\x1b[0m";
}

void append_coloured(std::string& out, std::string_view text, std::string_view sgr, bool colour) {
  if (!colour || sgr.empty()) {
    out += text;
    return;
  }
  out += "\x1b[" + std::string(sgr) + "m";
  out += text;
  out += "\x1b[0m";
}

}  // namespace velotrak
