#include "console/text_ops.h"
// STUB
namespace velotrak {
std::string to_upper(std::string_view t) { return std::string(t); }
std::string trim_left(std::string_view t) { return std::string(t); }
std::string trim_right(std::string_view t) { return std::string(t); }
std::string left_part(std::string_view t, int) { return std::string(t); }
std::string repeat_char(int n, std::string_view t) { return std::string(n, t[0]); }
std::string char_of(int c) { return std::string(1, static_cast<char>(c)); }
}  // namespace velotrak
