#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velotrak {

// One entry of a directory as the host reports it.
struct DirectoryEntry {
  std::string name;
  bool is_directory = false;
  bool writable = false;  // the user may write to it
};

// The host access of the listing (host/posix_directory_host.h has the real
// one). Each operation ends the program through fatal_error when it fails.
class DirectoryHost {
 public:
  virtual ~DirectoryHost() = default;
  // The current directory as the host names it, e.g. /home/rider/rides.
  virtual std::string current_directory() = 0;
  // Calls `each` for every entry of `directory`, in the host's order.
  virtual void read_directory(const std::string& directory,
                              const std::function<void(const DirectoryEntry&)>& each) = 0;
  // Bytes free for the user on the file system that holds `directory`.
  virtual std::uint64_t free_bytes(const std::string& directory) = 0;
};

// What a listing pattern names: the directory to search and the last part
// with its wildcards. Ends the program with "Bad file name" for a pattern
// that breaks the name rules, "Device unavailable" for a drive letter.
struct ListingPattern {
  std::string directory;  // "." for the current directory
  std::string name;       // the last part, "*.*" when none is given
};
ListingPattern parse_listing_pattern(std::string_view pattern);

// Whether a host name matches the last part of a pattern: "*" matches the
// rest of its half (name or extension, split at the first "."), "?" one
// character or none at the end; letters match in either case.
bool name_matches(std::string_view pattern, std::string_view name);

// The 18-character field of an entry: the name up to its first "." cut at
// 8, the rest from that "." cut at 4, then "<DIR> " or six blanks.
std::string entry_field(const DirectoryEntry& entry);

// The text window a listing is printed in: app/ hands over the screen's.
class ListingWindow {
 public:
  virtual ~ListingWindow() = default;
  // Every byte of `text` as its glyph at the cursor, control bytes too.
  virtual void show(std::string_view text) = 0;
  // `text` as one printed item, as print_text without a line end does it.
  virtual void print_item(std::string_view text) = 0;
  virtual void end_line() = 0;
  virtual int cursor_column() const = 0;  // from 1
  virtual int columns() const = 0;
};

// Prints the current directory, the matching entries four to a line and
// the free space, through `window`.
void list_files(ListingWindow& window, std::string_view pattern, DirectoryHost& host);

}  // namespace velotrak
