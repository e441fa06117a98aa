/*
 * Works out what a chart can draw on: its size from the environment or the host, its glyphs from
 * the locale and TERM, and whether it has colour. Nothing is kept between calls.
 */
#include "tools/reports/chart_terminal.h"

#include <charconv>

namespace velotrak {

int size_variable(const CommandHost& host, const char* name) {
  const auto text = host.environment(name);
  if (!text) return 0;
  int value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  // The check of the stop position turns down trailing text: "80x" parses as 80 but stops before
  // the end, so it gives 0.
  if (error != std::errc() || stop != end || value < 1 || value > 9999) return 0;
  return value;
}

ChartTerminal chart_terminal(const CommandHost& host) {
  ChartTerminal terminal;
  const int columns = size_variable(host, "COLUMNS");
  const int rows = size_variable(host, "LINES");
  // Each size falls back by itself: COLUMNS=100 without LINES gives 100 columns and the terminal's
  // rows, or 24.
  terminal.columns = columns > 0 ? columns : host.output_columns() > 0 ? host.output_columns() : 80;
  terminal.rows = rows > 0 ? rows : host.output_rows() > 0 ? host.output_rows() : 24;
  const std::string term = host.environment("TERM").value_or("");
  if (!host.locale_is_utf8() || term == "dumb") {
    terminal.glyphs = ChartGlyphs::ascii;
  } else if (term == "linux") {
    terminal.glyphs = ChartGlyphs::blocks;
  }
  // A NO_COLOR that is set but empty does not turn colour off.
  const auto no_colour = host.environment("NO_COLOR");
  terminal.colour =
      host.output_columns() > 0 && term != "dumb" && !(no_colour && !no_colour->empty());
  return terminal;
}

}  // namespace velotrak
