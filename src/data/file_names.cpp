/*
 * Checks the spelling of data file names and compares two of them, working on the text alone
 * without asking the file system. same_file_name drops the drive, then walks both names in step
 * with next_part and compares the parts under ASCII case folding, so neither name is copied or
 * rewritten.
 */
#include "data/file_names.h"

#include <cstddef>

namespace velotrak {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Folds A to Z only, whatever the locale; bytes outside ASCII have to match exactly.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The next folder or file part of a name, from `at`; empty and "." parts
// are skipped. Empty at the end.
std::string_view next_part(std::string_view name, std::size_t& at) {
  while (at < name.size()) {
    std::size_t end = at;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view part = name.substr(at, end - at);
    // Steps over the separator; after the last part this lands one past the size, which the loop
    // condition catches.
    at = end + 1;
    if (!part.empty() && part != ".") return part;
  }
  return {};
}

std::string_view without_drive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  return name;
}

}  // namespace

bool is_forbidden_name_byte(unsigned char byte) {
  if (byte < 0x20) return true;
  // clang-format off
  switch (byte) {
    case '"': case '+': case ',': case ';': case '<': case '=': case '>':
    case '[': case ']': case '|':
      return true;
    default:
      return false;
  }
  // clang-format on
}

bool is_valid_file_name(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ':') {
      if (i != 1) return false;
      continue;
    }
    if (is_forbidden_name_byte(static_cast<unsigned char>(c)) || c == '*' || c == '?') return false;
  }
  // Dots in folders do not count: "a.b/ride.dat" has one in its last part and passes,
  // "ride.old.dat" has two and fails.
  std::size_t last_start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (is_separator(name[i]) || (i == 1 && name[i] == ':')) last_start = i + 1;
  }
  std::size_t dots = 0;
  for (std::size_t i = last_start; i < name.size(); ++i) {
    if (name[i] == '.') ++dots;
  }
  return dots <= 1;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool same_file_name(std::string_view a, std::string_view b) {
  a = without_drive(a);
  b = without_drive(b);
  // "/x" is another file than "x".
  const bool a_rooted = !a.empty() && is_separator(a.front());
  const bool b_rooted = !b.empty() && is_separator(b.front());
  if (a_rooted != b_rooted) return false;
  std::size_t at_a = 0, at_b = 0;
  for (;;) {
    const std::string_view part_a = next_part(a, at_a);
    const std::string_view part_b = next_part(b, at_b);
    // If one name runs out first, its empty part differs from the other's, so an empty part that
    // matches means both have ended.
    if (!equal_ignoring_case(part_a, part_b)) return false;
    if (part_a.empty()) return true;
  }
}

}  // namespace velotrak
