#pragma once

// Whole expected texts (screens, a subcommand's output) kept as files beside
// the tests, under tests/**/expected/. A test compares what came with its
// file whole and, when they differ, fails with a diff of the two. With
// VELOTRAK_RENEW=1 in the environment it writes what came over the file (a
// missing one is made) and passes: the diff in git is then to be read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace velotrak::testing {

// The file of `name`, a path from tests/ ("e2e/expected/menu.screen").
inline std::filesystem::path expected_file_path(std::string_view name) {
  return std::filesystem::path(VELOTRAK_TESTS_DIR) / name;
}

inline bool renewing_expected_files() {
  const char* renew = std::getenv("VELOTRAK_RENEW");
  return renew != nullptr && std::string_view(renew) == "1";
}

namespace expected_detail {

inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// A line of the diff: its mark and the line, its end shown when it is not
// the usual LF.
inline void add_diff_line(std::string& out, char mark, std::string_view line) {
  out += mark;
  if (line.ends_with("\r\n")) {
    out.append(line.substr(0, line.size() - 2));
    out += "\\r\n";
  } else if (line.ends_with('\n')) {
    out.append(line);
  } else {
    out.append(line);
    out += "\\ (no line end)\n";
  }
}

}  // namespace expected_detail

// The lines that differ between `expected` and `actual`, "-" for a line only
// expected, "+" for one only in what came, and up to three equal lines
// around each change ("@@ line N" where the expected lines resume): a
// longest common subsequence of the lines, quick enough for the few hundred
// lines that an expected file holds.
inline std::string line_diff(std::string_view expected, std::string_view actual) {
  using expected_detail::lines_of;
  const std::vector<std::string_view> a = lines_of(expected), b = lines_of(actual);
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  // Each step: its mark, its line and the expected line's number.
  struct Step {
    char mark;
    std::string_view line;
    std::size_t number;
  };
  std::vector<Step> steps;
  for (std::size_t i = 0, j = 0; i < n || j < m;) {
    if (i < n && j < m && a[i] == b[j]) {
      steps.push_back({' ', a[i], i + 1});
      ++i;
      ++j;
    } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
      steps.push_back({'-', a[i], i + 1});
      ++i;
    } else {
      steps.push_back({'+', b[j], i + 1});
      ++j;
    }
  }
  constexpr std::size_t kContext = 3;
  std::vector<bool> shown(steps.size(), false);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].mark == ' ') continue;
    const std::size_t from = k >= kContext ? k - kContext : 0;
    for (std::size_t c = from; c < steps.size() && c <= k + kContext; ++c) shown[c] = true;
  }
  std::string out;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (!shown[k]) continue;
    if (k == 0 || !shown[k - 1]) out += "@@ line " + std::to_string(steps[k].number) + "\n";
    expected_detail::add_diff_line(out, steps[k].mark, steps[k].line);
  }
  return out;
}

// `actual` is the text of the expected file `name` (from tests/), byte for
// byte; or, with VELOTRAK_RENEW=1, becomes it.
inline ::testing::AssertionResult matches_expected_file(std::string_view actual,
                                                        std::string_view name) {
  const std::filesystem::path path = expected_file_path(name);
  if (renewing_expected_files()) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess() << "renewed " << path.string();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure() << "there is no expected file " << path.string()
                                         << " (VELOTRAK_RENEW=1 makes it from what came):\n"
                                         << actual;
  }
  std::ostringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "what came differs from " << name << " (- expected, + came; VELOTRAK_RENEW=1 "
         << "renews the file):\n"
         << line_diff(expected.str(), actual);
}

}  // namespace velotrak::testing
