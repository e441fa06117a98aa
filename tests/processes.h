#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

namespace velotrak {

// True while `pid` names a process that has not ended; a zombie, which has
// ended and only waits to be reaped, counts as ended.
inline bool process_running(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // "pid (name) state ...": the name may hold blanks and parentheses.
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] != 'Z';
}

// The children of a running process.
inline std::vector<pid_t> child_processes(pid_t parent) {
  const std::string id = std::to_string(parent);
  std::ifstream in("/proc/" + id + "/task/" + id + "/children");
  std::vector<pid_t> children;
  pid_t child = 0;
  while (in >> child) children.push_back(child);
  return children;
}

}  // namespace velotrak
