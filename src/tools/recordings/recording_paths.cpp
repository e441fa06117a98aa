/*
 * Expands the import's arguments into one flat list of paths. A file argument goes in unchanged,
 * while a folder is walked depth first through the FolderReader, and only there do names decide
 * what is taken. A folder that cannot be listed is reported through the callback and the walk goes
 * on.
 */
#include "tools/recordings/recording_paths.h"

#include <algorithm>
#include <array>

namespace velotrak {

namespace {

using namespace std::string_view_literals;

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
  // Without this test the subtraction below would wrap for a name shorter than the suffix.
  if (name.size() < suffix.size()) return false;
  name = name.substr(name.size() - suffix.size());
  // Only the name's letters are lowered, so the suffix must be passed in lower case.
  return std::equal(name.begin(), name.end(), suffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::string joined(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

void walk(const std::string& folder, FolderReader& folders, std::vector<std::string>& paths,
          const std::function<void(const std::string&, const std::string&)>& failed) {
  std::vector<FolderEntry> entries;
  std::string error;
  if (!folders.list(folder, entries, error)) {
    failed(folder, error);
    return;
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  for (const FolderEntry& entry : entries) {
    if (entry.name.empty() || entry.name.front() == '.') continue;
    const std::string path = joined(folder, entry.name);
    if (entry.kind == FolderEntry::Kind::folder) {
      walk(path, folders, paths, failed);
    } else if (entry.kind == FolderEntry::Kind::file && has_recording_name(entry.name)) {
      paths.push_back(path);
    }
  }
}

}  // namespace

bool has_recording_name(std::string_view name) {
  // "ride.FIT.gz" is tested as "ride.FIT" and matches; "ride.gz" is tested as "ride" and does not.
  if (ends_with_ignoring_case(name, ".gz")) name.remove_suffix(3);
  for (const std::string_view suffix : {".gpx"sv, ".tcx"sv, ".fit"sv}) {
    if (ends_with_ignoring_case(name, suffix)) return true;
  }
  return false;
}

std::vector<std::string> recording_paths(
    const std::vector<std::string>& arguments, FolderReader& folders,
    const std::function<void(const std::string& path, const std::string& reason)>& failed) {
  std::vector<std::string> paths;
  for (const std::string& argument : arguments) {
    if (folders.is_folder(argument)) {
      walk(argument, folders, paths, failed);
    } else {
      paths.push_back(argument);
    }
  }
  return paths;
}

}  // namespace velotrak
