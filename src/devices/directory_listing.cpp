#include "devices/directory_listing.h"

#include <algorithm>
#include <limits>

#include "base/fatal_error.h"
#include "data/file_names.h"
#include "data/number_text.h"

namespace velotrak {

namespace {

constexpr int kFieldWidth = 18;

unsigned char fold(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// One half (name or extension) against its pattern half. Both are taken as
// padded to the same length: "?" matches a character or the padding, any
// other byte only itself, and "*" everything from there on.
bool half_matches(std::string_view pattern, std::string_view name) {
  const std::size_t length = std::max(pattern.size(), name.size());
  for (std::size_t i = 0; i < length; ++i) {
    if (i >= pattern.size()) return false;  // the name goes on past the pattern
    const auto wanted = static_cast<unsigned char>(pattern[i]);
    if (wanted == '*') return true;
    if (wanted == '?') continue;
    if (i >= name.size()) return false;
    if (fold(wanted) != fold(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Splits at the first "." into the name and what follows the dot. The
// entries "." and ".." are all name.
std::pair<std::string_view, std::string_view> split_name(std::string_view name, bool keep_dots) {
  if (keep_dots && (name == "." || name == "..")) return {name, {}};
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool hidden(std::string_view name) {
  return name.empty() || (name.front() == '.' && name != "." && name != "..");
}

}  // namespace

ListingPattern parse_listing_pattern(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto byte = static_cast<unsigned char>(pattern[i]);
    if (is_forbidden_name_byte(byte) || (byte == ':' && i != 1))
      fatal_error(ErrorCode::BadFileName);
  }
  // The host has no drive letters: a named drive does not exist.
  if (pattern.size() >= 2 && pattern[1] == ':') fatal_error(ErrorCode::DeviceUnavailable);

  std::string path(pattern);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  ListingPattern result;
  const std::size_t separator = path.rfind('/');
  if (separator == std::string::npos) {
    result.directory = ".";
    result.name = path;
  } else {
    result.directory = separator == 0 ? "/" : path.substr(0, separator);
    result.name = path.substr(separator + 1);
  }
  if (result.name.empty()) result.name = "*.*";
  const std::size_t dot = result.name.find('.');
  if (dot != std::string::npos && result.name.find('.', dot + 1) != std::string::npos) {
    fatal_error(ErrorCode::BadFileName);
  }
  return result;
}

bool name_matches(std::string_view pattern, std::string_view name) {
  const auto [pattern_name, pattern_extension] = split_name(pattern, false);
  const auto [entry_name, entry_extension] = split_name(name, true);
  return half_matches(pattern_name, entry_name) && half_matches(pattern_extension, entry_extension);
}

std::string entry_field(const DirectoryEntry& entry) {
  const std::string_view name = entry.name;
  const std::size_t dot = std::min(name.find('.'), name.size());
  std::string field(name.substr(0, std::min<std::size_t>(dot, 8)));
  field.resize(8, ' ');
  std::string rest(name.substr(dot, 4));
  rest.resize(4, ' ');
  field += rest;
  field += (entry.is_directory && entry.writable) ? "<DIR> " : "      ";
  return field;
}

// The listing shows host names and paths as they are: every byte as its
// glyph (ListingWindow::show), so that a control byte in a name cannot move
// the cursor, clear the window or break the columns.
void list_files(ListingWindow& window, std::string_view pattern, DirectoryHost& host) {
  const ListingPattern search = parse_listing_pattern(pattern);

  window.show(host.current_directory());
  window.end_line();

  int found = 0;
  host.read_directory(search.directory, [&](const DirectoryEntry& entry) {
    if (hidden(entry.name) || !name_matches(search.name, entry.name)) return;
    ++found;
    window.show(entry_field(entry));
    if ((window.cursor_column() - 1) + kFieldWidth >= window.columns()) window.end_line();
  });
  if (found == 0) fatal_error(ErrorCode::FileNotFound);
  window.end_line();

  const std::uint64_t free = host.free_bytes(search.directory);
  const auto shown = static_cast<std::int64_t>(std::min<std::uint64_t>(
      free, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  // The figure and one blank, as one item.
  std::string figure = format_integer(shown);
  figure.push_back(' ');
  window.print_item(figure);
  window.show("Bytes free");
  window.end_line();
}

}  // namespace velotrak
