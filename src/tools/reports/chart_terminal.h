#pragma once

#include "tools/command_host.h"

namespace velotrak {

// What a chart can draw with on the terminal it is shown on.
enum class ChartGlyphs {
  braille,  // U+2800 to U+28FF, 2x4 dots a cell
  blocks,   // half blocks (the Linux console's fonts have no braille)
  ascii,    // the locale is not UTF-8 (LC_ALL=C)
};

struct ChartTerminal {
  int columns = 80;
  int rows = 24;
  ChartGlyphs glyphs = ChartGlyphs::braille;
  bool colour = false;
};

// The chart's terminal: its size from COLUMNS and LINES, else the
// terminal's, else 80x24; braille in a UTF-8 locale, blocks on the Linux
// console (TERM=linux), ASCII otherwise; colour on a terminal (standard
// output is one) unless NO_COLOR is set or TERM is dumb.
ChartTerminal chart_terminal(const CommandHost& host);

// A size from the environment variable `name` (COLUMNS, LINES); 0 when it
// is not set or not a number from 1 to 9999.
int size_variable(const CommandHost& host, const char* name);

}  // namespace velotrak
