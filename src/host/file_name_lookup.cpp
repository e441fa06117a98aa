/*
 * Maps a typed name to a host path in two steps: the name is split at its separators, then the
 * path is rebuilt from left to right. Each part is looked up in the directory the earlier parts
 * resolved to, so their order matters. Nothing is created or reserved here, and the entries may
 * change before the path is used.
 */
#include "host/file_name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "data/file_names.h"

namespace velotrak {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// lstat does not follow links, so a symbolic link counts as an entry even when its target is
// missing.
bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The first entry of `directory` (in byte order) that equals `part` ignoring
// ASCII case, if any.
std::optional<std::string> find_ignoring_case(const std::string& directory, std::string_view part) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.empty() ? "." : directory.c_str()));
  // A directory that cannot be opened counts as one without a match, and the part stays as typed.
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entry_name(entry->d_name);
    if (!equal_ignoring_case(entry_name, part)) continue;
    // std::string compares as unsigned bytes, which is byte order of names.
    if (!best || entry_name < std::string_view(*best)) best = std::string(entry_name);
  }
  return best;
}

}  // namespace

std::string resolve_file_name(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The index runs one past the end to push the last part too: "\RIDES\a.dat" gives "", "RIDES"
  // and "a.dat".
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || is_separator(name[i])) {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }

  std::string path;
  bool matching = true;  // false once a part has no entry: the rest is new
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const std::string directory = path;
    if (i > 0) path += '/';
    if (part.empty() || part == "." || part == "..") {
      path += part;
      continue;
    }
    if (matching) {
      const std::string exact = path + std::string(part);
      if (entry_exists(exact)) {
        path = exact;
        continue;
      }
      // For "/rides" the first part is empty, so the directory before "rides" is "" but means the
      // root. For a bare name i is 0, the directory stays "" and the lookup lists "." instead.
      const std::string dir_path = (i > 0 && directory.empty()) ? "/" : directory;
      if (const auto found = find_ignoring_case(dir_path, part)) {
        path += *found;
        continue;
      }
      matching = false;
    }
    path += part;
  }
  return path;
}

std::string directory_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace velotrak
