#include "data/number_text.h"
// STUB
namespace velotrak {
std::string format_number(Single) { return " 0"; }
std::string display_form(Single v) { return format_number(v) + " "; }
std::string file_form(Single) { return "0"; }
std::string format_integer(std::int64_t) { return " 0"; }
ParsedNumber parse_number(std::string_view, std::size_t start) { return ParsedNumber{0.0f, 0.0, start}; }
}  // namespace velotrak
