#pragma once

#include <string>
#include <string_view>

namespace velotrak {

// The text helpers that the ride screens apply to typed values. Texts are
// byte strings; only the ASCII letters a-z change case, only byte 32 is a
// blank for trimming. Out-of-range arguments end the program with
// "Illegal function call".
std::string to_upper(std::string_view text);
std::string trim_left(std::string_view text);
std::string trim_right(std::string_view text);
std::string left_part(std::string_view text, int count);
std::string repeat_char(int count, std::string_view text);
std::string char_of(int code);

}  // namespace velotrak
