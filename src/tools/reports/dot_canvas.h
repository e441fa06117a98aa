#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/reports/chart_terminal.h"

namespace velotrak {

// How one line of a chart is shown: its colour (an SGR parameter, "1;31")
// where the terminal has colour, and its glyph where a cell shows one line
// only (ASCII, or no colour).
struct SeriesLook {
  std::string_view colour;
  char marker = '*';
};

// A grid of character cells for a chart of lines, each cell a few dots:
// braille 2x4, half blocks 1x2, or a marker 1x1 (ASCII, and whenever there
// is no colour to tell the lines apart: then each line has its own glyph).
// A cell that several lines cross shows the last one drawn.
class DotCanvas {
 public:
  DotCanvas(int columns, int rows, ChartGlyphs glyphs, bool colour);

  int dot_columns() const { return columns_ * dots_across_; }
  int dot_rows() const { return rows_ * dots_down_; }

  // A dot of line `series`, `y` counted from the top; one outside is left out.
  void set(int x, int y, int series);
  // The dots from (x0, y0) to (x1, y1), every column between them and every
  // row of the step, so that a steep rise shows as a line.
  void line(int x0, int y0, int x1, int y1, int series);

  // The text of a row of cells, with the looks of the lines by series.
  void append_row(std::string& out, int row, const std::vector<SeriesLook>& looks) const;

 private:
  struct Cell {
    std::uint8_t dots = 0;
    int series = -1;
  };
  bool markers_;
  bool colour_;
  ChartGlyphs glyphs_;
  int columns_;
  int rows_;
  int dots_across_;
  int dots_down_;
  std::vector<Cell> cells_;
};

// Appends `text` in the colour `sgr` (and back to the plain look), or as it
// is without colour or an empty `sgr`.
void append_coloured(std::string& out, std::string_view text, std::string_view sgr, bool colour);

}  // namespace velotrak
