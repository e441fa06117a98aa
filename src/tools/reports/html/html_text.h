#pragma once

#include <string>
#include <string_view>

namespace velotrak {

// Text for an HTML page, escaped so that nothing of it can act as markup:
// & < > " and ' as references, control characters (which XML does not
// allow) as their code page 437 symbols, C1 controls and noncharacters as
// U+FFFD. Every text of the log reaches the page through one of these.

// Text the program made, in UTF-8.
void append_html_text(std::string& out, std::string_view utf8);

// Text of a ride (a comment, a tag's value, a date as typed): code page 437
// bytes, é as 0x82.
void append_html_ride_text(std::string& out, std::string_view cp437);

// A name from the host (a file name): its valid UTF-8 as it is, other bytes
// as their code page 437 characters.
void append_html_name(std::string& out, std::string_view name);

}  // namespace velotrak
