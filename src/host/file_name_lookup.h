#pragma once

#include <string>
#include <string_view>

namespace velotrak {

// The host path of a data file name: a drive prefix ("C:") is dropped, since
// the host has a single file tree, and both "/" and "\\" separate directories.
// Each part is matched against the existing entries without regard to
// letter case: the exact entry when it exists, else the first entry of that
// directory in byte order of names that matches ignoring ASCII case. A part
// with no match (and every part after it) stays as given, so a new file is
// created with the name as typed.
std::string resolve_file_name(std::string_view name);

// The directory part of a host path ("" for a bare name, "/" for the root).
std::string directory_of(std::string_view path);

}  // namespace velotrak
