#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velotrak {

// The pieces of the subcommands' text reports, for a terminal: labelled
// lines and aligned tables. Texts are UTF-8 made printable by the caller;
// widths are counted in characters.

// The columns a UTF-8 text takes (one per character).
std::size_t text_columns(std::string_view text);

// "Distance:       6636.24 km": the label padded to the width of the
// report's labels, the value, a line end.
void append_labelled(std::string& out, std::string_view label, std::string_view value);

// A table: its first column on the left, the others right-aligned, two
// blanks between columns, a line per row. Every row has the columns of the
// first.
using TableRow = std::vector<std::string>;
void append_table(std::string& out, const std::vector<TableRow>& rows);

// `text` and blanks up to `width` columns; `text` after blanks.
void append_padded_right(std::string& out, std::string_view text, std::size_t width);
void append_padded_left(std::string& out, std::string_view text, std::size_t width);

}  // namespace velotrak
