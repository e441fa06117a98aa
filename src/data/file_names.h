#pragma once

#include <string>
#include <string_view>

namespace velotrak {

// True when `name` may name a data file: no byte below 0x20, none of
// " + , ; < = > [ ] | * ?, a colon only as the second byte (after a drive
// letter), and at most one dot in the part after the last separator.
// The empty name is checked separately by the caller.
bool is_valid_file_name(std::string_view name);

// True when `a` and `b` are equal once ASCII letters are folded to one case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The host path of a data file name: a drive prefix ("C:") is dropped, since
// the host has a single file tree, and both "/" and "\" separate directories.
// Each part is matched against the existing entries without regard to
// letter case: the exact entry when it exists, else the first entry of that
// directory in byte order of names that matches ignoring ASCII case. A part
// with no match (and every part after it) stays as given, so a new file is
// created with the name as typed.
std::string resolve_file_name(std::string_view name);

// The directory part of a host path ("" for a bare name, "/" for the root).
std::string directory_of(std::string_view path);

}  // namespace velotrak
