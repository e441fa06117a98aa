#pragma once

#include <string>
#include <string_view>

#include "data/number_text.h"

namespace velotrak {

// Texts and numbers for the command-line reports and exports, appended to
// the caller's buffer.

// A ride's text in UTF-8: the bytes 128-255 as their code page 437
// characters (0x82 as é), the bytes below 128 as they are.
void append_ride_text_utf8(std::string& out, std::string_view bytes);

// A name handed over by the host (a file name from the command line) in
// valid UTF-8: its valid UTF-8 sequences as they are, every other byte as
// its code page 437 character (the program itself names files in code page
// 437 when they are typed on its screen).
void append_name_utf8(std::string& out, std::string_view name);

// UTF-8 text made fit for a terminal: no control character is left that
// could act on it. With `utf8`, the C0 controls and DEL become their code
// page 437 symbols (as on the program's screen) and the C1 controls U+FFFD;
// without it the output is plain ASCII, every other character '?'.
void append_printable(std::string& out, std::string_view text, bool utf8);

// A JSON string of UTF-8 text, in quotes: quote and backslash escaped, the
// bytes below 32 as \u00XX.
void append_json_string(std::string& out, std::string_view text);

// A CSV field (RFC 4180) of UTF-8 text: quoted, with its quotes doubled,
// when it holds a comma, quote, CR or LF, and also when it begins or ends
// with a blank or tab, which many CSV readers would otherwise trim.
void append_csv_text(std::string& out, std::string_view text);

// The shortest text that reads back as the same Single ("25.5", "1e-05",
// "-0", "inf", "nan").
void append_shortest(std::string& out, Single value);

// A Single as a JSON number: its shortest text, but "-0.0" for negative
// zero (JSON readers take "-0" for the integer 0) and null for infinities
// and NaN, which JSON has no number for.
void append_json_number(std::string& out, Single value);

// The value rounded to two decimals ("20.25", "-0.50", "inf").
void append_two_decimals(std::string& out, double value);

}  // namespace velotrak
