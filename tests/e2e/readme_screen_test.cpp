// README.md shows the main menu screen as a text capture of all 25 rows.
// This test compares that capture row by row with the screen of the running
// program, so the README cannot drift from what the program draws. When they
// differ, the failure message holds the live screen in the README's form.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

// The line that introduces the capture; the first fenced block after it is
// the screen.
const char kMarker[] = "## The main menu screen";
// Row 3, columns 70 to 79: today's date, which differs from day to day.
constexpr int kDateRow = 3;
constexpr std::size_t kDateColumn = 70;
constexpr std::size_t kDateLength = 10;

std::filesystem::path readme_path() {
  // This file lies in tests/e2e/ of the source tree.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md";
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows of the fenced block after the marker; empty when there is none.
std::vector<std::string> readme_capture(std::string& problem) {
  std::ifstream in(readme_path());
  if (!in) {
    problem = "cannot read " + readme_path().string();
    return {};
  }
  std::vector<std::string> rows;
  std::string line;
  bool marker = false, inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!marker) {
      marker = line == kMarker;
    } else if (!inside) {
      inside = line.rfind("```", 0) == 0;
    } else if (line == "```") {
      return rows;
    } else {
      rows.push_back(trim_right(line));
    }
  }
  problem = marker ? "the fenced block after the marker line is not closed"
                   : std::string("no line \"") + kMarker + "\" in README.md";
  return {};
}

bool is_date(const std::string& text) {
  if (text.size() != kDateLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if ((i == 2 || i == 5) ? text[i] != '-' : !digit) return false;
  }
  return true;
}

TEST_F(VelotrakTest, ReadmeShowsTheMainMenuScreenAsDrawn) {
  std::string problem;
  const std::vector<std::string> readme = readme_capture(problem);
  ASSERT_TRUE(problem.empty()) << problem;

  start_at_menu();
  std::vector<std::string> live;
  std::string live_block;
  for (int row = 1; row <= s.rows(); ++row) {
    live.push_back(trim_right(s.row_text(row)));
    live_block += live.back() + "\n";
  }
  ASSERT_EQ(readme.size(), live.size()) << "the screen as drawn:\n```text\n" << live_block << "```";

  // The README shows some date in the header; the live screen shows today's.
  const std::string& readme_date_row = readme[kDateRow - 1];
  std::string& live_date_row = live[kDateRow - 1];
  ASSERT_GE(live_date_row.size(), kDateColumn - 1 + kDateLength);
  ASSERT_TRUE(is_date(live_date_row.substr(kDateColumn - 1, kDateLength))) << live_date_row;
  if (readme_date_row.size() >= kDateColumn - 1 + kDateLength &&
      is_date(readme_date_row.substr(kDateColumn - 1, kDateLength))) {
    live_date_row.replace(kDateColumn - 1, kDateLength, readme_date_row, kDateColumn - 1,
                          kDateLength);
  }

  for (std::size_t i = 0; i < live.size(); ++i) {
    EXPECT_EQ(readme[i], live[i]) << "row " << i + 1;
  }
  if (HasFailure()) std::cout << "the screen as drawn:\n```text\n" << live_block << "```\n";
}

}  // namespace
}  // namespace velotrak::e2e
