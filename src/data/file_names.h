#pragma once

#include <string>
#include <string_view>

namespace velotrak {

// The data file that the program and its subcommands use when no other is
// named, in the current directory.
inline constexpr std::string_view kDefaultFileName = "RideInfo.dat";

// True when `name` may name a data file: no forbidden byte, no wildcard, a
// colon only as the second byte (after a drive letter), and at most one dot
// in the part after the last separator.
// The empty name is checked separately by the caller.
bool is_valid_file_name(std::string_view name);

// The bytes that no name may hold: those below 0x20 and " + , ; < = > [ ] |.
// (The wildcards * and ? are refused in a data file name too, but are the
// point of a listing pattern.)
bool is_forbidden_name_byte(unsigned char byte);

// True when `a` and `b` are equal once ASCII letters are folded to one case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// True when `a` and `b` name the same data file as the names are matched
// here: a drive prefix ("C:") aside, with "/" and "\\" alike, empty and "."
// folders left out ("./RideInfo.dat", "bikes//BIKE.91"), and letters
// without regard to case. Other routes to one file (links, "..") are not
// seen from the names.
bool same_file_name(std::string_view a, std::string_view b);

}  // namespace velotrak
