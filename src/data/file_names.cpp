/*
 * Judges and compares names purely as bytes, without looking at the file system;
 * is_valid_file_name first refuses bad bytes and misplaced colons, then counts dots.
 */
#include "data/file_names.h"

#include <cstddef>

namespace velotrak {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_forbidden_name_byte(unsigned char byte) {
  if (byte < 0x20) return true;
  switch (byte) {
    case '"': case '+': case ',': case ';': case '<': case '=': case '>':
    case '[': case ']': case '|':
      return true;
    default:
      return false;
  }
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
  // Ends just past the last separator or drive colon, so dots in directories don't count:
  // "C:a.b/c.dat" gives 6 and one dot.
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
  // Equal lengths keep b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace velotrak
