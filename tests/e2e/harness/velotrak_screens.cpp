#include "harness/velotrak_screens.h"

#include <ctime>
#include <sstream>
#include <tuple>

namespace velotrak::e2e {

std::string today_utc() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return text;
}

namespace {

std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Row 3: "Current File:  " at 1, the file at 16, "Current Date:" at 55, the
// date at 70 (when the name is short enough not to reach them).
std::string header_row3(const std::string& current_file, const std::string& date) {
  std::string row = "Current File:  " + current_file;
  row += spaces(54 - static_cast<int>(row.size()));
  row += "Current Date:  " + date;
  return row;
}

::testing::AssertionResult colour_is(const TerminalSession& s, int row, int col, int length,
                                     int fg) {
  for (int c = col; c < col + length; ++c) {
    Cell cell = s.cell(row, c);
    if (cell.fg != fg || cell.blink) {
      return ::testing::AssertionFailure()
             << "cell " << row << "," << c << " (\"" << cell.glyph << "\") has colour " << cell.fg
             << (cell.blink ? " blinking" : "") << ", expected " << fg << "\n"
             << s.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult header_shown(const TerminalSession& s, const std::string& current_file) {
  std::string date = s.text(3, 70, 10);
  if (auto r = s.row_is(1, spaces(36) + "VELOTRAK"); !r) return r;
  if (auto r = s.row_is(2, ""); !r) return r;
  if (auto r = s.row_is(3, header_row3(current_file, date)); !r) return r;
  if (auto r = s.row_is(4, std::string(80, '-')); !r) return r;
  int name_length = static_cast<int>(current_file.size());
  for (auto [row, col, length, fg] : std::vector<std::tuple<int, int, int, int>>{
           {1, 37, 8, 2}, {3, 1, 13, 2}, {3, 16, name_length, 15}, {3, 55, 13, 2},
           {3, 70, 10, 15}, {4, 1, 80, 2}}) {
    if (auto r = colour_is(s, row, col, length, fg); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

const std::vector<std::pair<int, std::string>>& menu_rows() {
  static const std::vector<std::pair<int, std::string>> rows = {
      {5, ""},
      {6, ""},
      {7, ""},
      {8, spaces(14) + "SELECT an option:"},
      {9, ""},
      {10, spaces(19) + "ADD a ride"},
      {11, spaces(19) + "VIEW past rides."},
      {12, spaces(19) + "PRINT all rides to printer"},
      {13, spaces(19) + "SEARCH for a specific ride(s)"},
      {14, spaces(19) + "CHANGE velotrak filename"},
      {15, spaces(19) + "COUNT number of rides entered so far"},
      {16, spaces(19) + "EXIT temporarily to DOS (type 'exit' to return)"},
      {17, spaces(19) + "Help"},
      {18, ""},
      {19, spaces(19) + "QUIT Velotrak program"},
      {20, ""},
      {21, ""},
      {22, "Choice?:"},
      {23, ""},
      {24, ""},
      {25, "Press the highlighted letter..."},
  };
  return rows;
}

::testing::AssertionResult menu_shown(const TerminalSession& s) {
  for (const auto& [row, text] : menu_rows()) {
    if (auto r = s.row_is(row, text); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

const std::vector<std::pair<int, std::string>>& help_rows() {
  static const std::vector<std::pair<int, std::string>> rows = {
      {5, ""},
      {6, "All catagory selection are made by pressing the highlighted letter."},
      {7, ""},
      {8, "          'A' to add ride information."},
      {9, "          'V' to view all of the rides in the selected file."},
      {10, "          'P' to print all of the rides in a selected file."},
      {11, "          'S' search a file by 1 of 6 catagories."},
      {12, "          'C' to change the file name of the file you are working"},
      {13, "              with or to create a new file name (i.e. Bike.91 for all"},
      {14, "              rides in 1991)."},
      {15, "          'T' to count the number of rides in a file."},
      {16, "          'E' to shell to DOS (type EXIT to return to the log)."},
      {17, "          'H' gets this screen."},
      {18, "          'Q' to quit."},
      {19, ""},
      {20, ""},
      {21, ""},
      {22, ""},
      {23, ""},
      {24, "Press any key to continue..."},
      {25, ""},
  };
  return rows;
}

::testing::AssertionResult left_alternate_screen_blank(const TerminalSession& s) {
  const auto& rows = s.last_alternate_screen();
  if (rows.empty()) return ::testing::AssertionFailure() << "the alternate screen was never left";
  std::ostringstream shown;
  bool blank = true;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r] != spaces(static_cast<int>(rows[r].size()))) blank = false;
    shown << (r + 1 < 10 ? "   " : "  ") << r + 1 << " |" << rows[r] << "|\n";
  }
  if (blank) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the alternate screen was not blank when left:\n"
                                       << shown.str();
}

std::string report_text_above(const TerminalSession& s, int row) {
  // Walk up over rows that a longer text filled to column 80 before it.
  int first = row - 1;
  while (first > 1 && s.cell(first - 1, s.cols()).glyph != " ") --first;
  std::string text;
  for (int r = first; r < row; ++r) text += s.row_text(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

VelotrakTest::VelotrakTest() { s.set_env("TZ", "UTC"); }

void VelotrakTest::TearDown() {
  s.pump();
  EXPECT_TRUE(only_harmless_control_bytes(s.raw_output()));
}

void VelotrakTest::start_at_title() {
  s.start();
  ASSERT_TRUE(s.wait_for_text(11, "Velotrak", 35));
  ASSERT_TRUE(s.wait_for_text(13, "Version 1.0", 34));
}

void VelotrakTest::start_at_menu() {
  start_at_title();
  s.send("x");
  ASSERT_TRUE(wait_for_menu());
}

::testing::AssertionResult VelotrakTest::wait_for_menu() {
  auto drawn = s.wait_until(
      [&] {
        return s.text(22, 1, 8) == "Choice?:" &&
               s.row_text(25).rfind("Press the highlighted letter...", 0) == 0 &&
               s.row_text(1).find("VELOTRAK") != std::string::npos;
      },
      kDefaultTimeout, "the menu");
  if (!drawn) return drawn;
  if (auto quiet = s.settle(); !quiet) return quiet;
  return menu_shown(s);
}

}  // namespace velotrak::e2e
