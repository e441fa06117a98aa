#include "data/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace velotrak {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_forbidden(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '"': case '+': case ',': case ';': case '<': case '=': case '>':
    case '[': case ']': case '|': case '*': case '?':
      return true;
    default:
      return false;
  }
}

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The first entry of `directory` (in byte order) that equals `part` ignoring
// ASCII case, if any.
std::optional<std::string> find_ignoring_case(const std::string& directory,
                                              std::string_view part) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (!equal_ignoring_case(entry_name, part)) continue;
    // std::string compares as unsigned bytes, which is byte order of names.
    if (!best || entry_name < std::string_view(*best)) best = std::string(entry_name);
  }
  ::closedir(dir);
  return best;
}

}  // namespace

bool is_valid_file_name(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ':') {
      if (i != 1) return false;
      continue;
    }
    if (is_forbidden(static_cast<unsigned char>(c))) return false;
  }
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

std::string resolve_file_name(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);

  std::vector<std::string_view> parts;
  std::size_t start = 0;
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
