/*
 * Pads and aligns the cells of text reports, counting characters and not bytes so that text beyond
 * ASCII still lines up. append_table goes over its rows twice, since a column's width is known
 * only after its last cell.
 */
#include "tools/reports/text_table.h"

#include <algorithm>

namespace velotrak {

namespace {

// The width of the labels ("Average speed:" and blanks).
constexpr std::size_t kLabelWidth = 16;

}  // namespace

std::size_t text_columns(std::string_view text) {
  std::size_t columns = 0;
  // Bytes of the form 10xxxxxx continue a character and add nothing: U+2588 is three bytes but one
  // column.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

void append_padded_right(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  const std::size_t columns = text_columns(text);
  // Longer text stays whole; the test also keeps the unsigned difference from wrapping.
  if (columns < width) out.append(width - columns, ' ');
}

void append_padded_left(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t columns = text_columns(text);
  if (columns < width) out.append(width - columns, ' ');
  out += text;
}

void append_labelled(std::string& out, std::string_view label, std::string_view value) {
  append_padded_right(out, label, kLabelWidth);
  out += value;
  out += '\n';
}

void append_table(std::string& out, const std::vector<TableRow>& rows) {
  if (rows.empty()) return;
  // The first row fixes the number of columns: further cells in later rows are dropped, missing
  // ones left blank.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const TableRow& row : rows) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], text_columns(row[i]));
    }
  }
  for (const TableRow& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const std::string_view cell = i < row.size() ? std::string_view(row[i]) : "";
      if (i == 0) {
        append_padded_right(line, cell, widths[i]);
      } else {
        line += "  ";
        append_padded_left(line, cell, widths[i]);
      }
    }
    // No blanks at the end of a line whose last cells are empty.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
}

}  // namespace velotrak
