#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ride_lines.h"

namespace velotrak {

// The reference for RideLines' splitting, as plain as it can be written: a
// line as the line rules find it byte by byte. The data ends at the first
// 0x1A; a line ends at CR LF, LF or CR; a rest of the data of 0x00 bytes
// only is the end, and the 0x00 bytes that begin a line are not part of it. The tests and the
// reader's fuzz target compare with it.
struct PlainLine {
  std::uint64_t offset = 0;
  std::string bytes;
  LineEnd end = LineEnd::none;
  friend bool operator==(const PlainLine&, const PlainLine&) = default;
};

inline std::vector<PlainLine> plain_lines(std::string_view file) {
  const std::string_view data = file.substr(0, file.find('\x1a'));
  std::vector<PlainLine> lines;
  std::size_t i = 0;
  while (data.find_first_not_of('\0', i) != std::string_view::npos) {
    std::size_t j = i;
    while (j < data.size() && data[j] != '\r' && data[j] != '\n') ++j;
    PlainLine line{i, std::string(data.substr(i, j - i)), LineEnd::none};
    if (j == data.size()) {
      line.bytes.erase(line.bytes.find_last_not_of('\0') + 1);
      i = j;
    } else if (data[j] == '\n') {
      line.end = LineEnd::lf;
      i = j + 1;
    } else if (j + 1 < data.size() && data[j + 1] == '\n') {
      line.end = LineEnd::cr_lf;
      i = j + 2;
    } else {
      line.end = LineEnd::cr;
      i = j + 1;
    }
    line.bytes.erase(0, line.bytes.find_first_not_of('\0'));
    lines.push_back(line);
  }
  return lines;
}

}  // namespace velotrak
