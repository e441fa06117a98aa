/*
 * Checks, waits and a fixture for end-to-end tests, built on the emulated screen of a
 * TerminalSession. Screen checks compare rows and colours with the tables of app/screen_rows.h or
 * with a stored file. The report helpers find the closing prompt on the normal screen and work
 * upwards from it. Helpers that take a const session judge only output already read, so a wait has
 * to come first. A separate scanner checks the raw bytes against the escape sequences the program
 * may write.
 */
#include "harness/velotrak_screens.h"

#include <cstdio>
#include <ctime>
#include <regex>
#include <sstream>
#include <string_view>
#include <thread>
#include <tuple>

#include "app/screen_rows.h"
#include "base/cp437.h"
#include "expected_file.h"

namespace velotrak::e2e {

// UTC rather than local time, so that the day agrees with the child, which the fixture runs with
// TZ=UTC. The form is MM-DD-YYYY: tm_mon 0 and tm_year 125 give 01 and 2025.
std::string today_utc() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return text;
}

namespace {

::testing::AssertionResult colour_is(const TerminalSession& s, int row, int col, int length,
                                     int fg) {
  // Blinking fails a cell even when its colour is right. A length of 0, as for an empty file name,
  // passes without looking at a cell.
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

std::string screen_text(const TerminalSession& s) {
  static const std::regex date("[0-9]{2}-[0-9]{2}-[0-9]{4}");
  std::string text;
  for (int row = 1; row <= s.rows(); ++row) {
    std::string line = s.row_text(row);
    // The date changes from day to day, so a fixed text of the same ten columns takes its place;
    // columns 1-69 and those from 80 on stay as shown.
    if (row == 3 && line.starts_with("Current File:") &&
        std::regex_match(s.text(3, 70, 10), date)) {
      line = s.text(3, 1, 69) + "MM-DD-YYYY" + s.text(3, 80, s.cols() - 79);
    }
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

::testing::AssertionResult screen_is(const TerminalSession& s, const std::string& name) {
  return testing::matches_expected_file(screen_text(s), "e2e/expected/" + name + ".screen");
}

::testing::AssertionResult header_shown(const TerminalSession& s, const std::string& current_file) {
  // Taken from the screen itself, so this check does not tell whether the date is today's.
  const std::string date = s.text(3, 70, 10);
  for (const auto& [row, text] : screens::header_rows(current_file, date)) {
    if (auto r = s.row_is(row, text); !r) return r;
  }
  // A size in bytes used as a number of columns: right as long as each byte of the name fills one
  // cell.
  int name_length = static_cast<int>(current_file.size());
  // Row, first column, length and colour: {3, 70, 10, 15} covers the date in columns 70 to 79.
  for (auto [row, col, length, fg] :
       std::vector<std::tuple<int, int, int, int>>{{1, 37, 8, 2},
                                                   {3, 1, 13, 2},
                                                   {3, 16, name_length, 15},
                                                   {3, 55, 13, 2},
                                                   {3, 70, 10, 15},
                                                   {4, 1, 80, 2}}) {
    if (auto r = colour_is(s, row, col, length, fg); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

const std::vector<std::pair<int, std::string>>& menu_rows() { return screens::menu_rows(); }

::testing::AssertionResult menu_shown(const TerminalSession& s) {
  // Only the listed rows are compared; other rows may hold anything.
  for (const auto& [row, text] : menu_rows()) {
    if (auto r = s.row_is(row, text); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

const std::vector<std::pair<int, std::string>>& help_rows() { return screens::help_rows(); }

::testing::AssertionResult help_shown(const TerminalSession& s) {
  for (const auto& [row, text] : help_rows()) {
    if (auto r = s.row_is(row, text); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult left_alternate_screen_blank(const TerminalSession& s) {
  const auto& rows = s.last_alternate_screen();
  // Without this test an empty list would skip the loop below and pass as blank.
  if (rows.empty()) return ::testing::AssertionFailure() << "the alternate screen was never left";
  std::ostringstream shown;
  bool blank = true;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r] != screens::spaces(static_cast<int>(rows[r].size()))) blank = false;
    shown << (r + 1 < 10 ? "   " : "  ") << r + 1 << " |" << rows[r] << "|\n";
  }
  if (blank) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the alternate screen was not blank when left:\n"
                                       << shown.str();
}

// Joins the rows of one wrapped text that ends just above row; row must be at least 2. With row
// 10, row 9 is taken, and row 8 too if its last column is filled. Only the end is trimmed, so
// spaces inside the text survive.
std::string report_text_above(const TerminalSession& s, int row) {
  // Walk up over rows that a longer text filled to column 80 before it.
  int first = row - 1;
  while (first > 1 && s.cell(first - 1, s.cols()).glyph != " ") --first;
  std::string text;
  for (int r = first; r < row; ++r) text += s.row_text(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Searches from the bottom, so the lowest match wins. Rows count from 1, which leaves 0 free for
// "not found".
int row_starting_with(const TerminalSession& s, const std::string& text) {
  for (int row = s.rows(); row >= 1; --row) {
    if (s.row_text(row).rfind(text, 0) == 0) return row;
  }
  return 0;
}

const char kClosingPrompt[] = "Hit any key to return to system";

// Returns 0 when the prompt did not show. EXPECT_TRUE is used because ASSERT_TRUE cannot return
// from a function with a value. The row is looked up again after settling, since later output may
// have moved it.
int wait_for_closing_prompt(TerminalSession& s) {
  EXPECT_TRUE(
      s.wait_until([&] { return !s.alt_screen() && row_starting_with(s, kClosingPrompt) > 0; },
                   kDefaultTimeout, "the closing prompt on the normal screen"));
  // The prompt drops the keys typed in its first 100 ms.
  EXPECT_TRUE(s.settle());
  return row_starting_with(s, kClosingPrompt);
}

// Returns the part before " in line", or an empty string when the text is not a report in full.
// The row directly above the prompt is skipped: with the prompt at 12, the report ends in row 10.
std::string report_message_above(const TerminalSession& s, int prompt) {
  static const std::regex report(
      "(.+) in line No line number in module VELODATA at address [0-9A-F]{4}:[0-9A-F]{4}");
  // Covers the 0 of a missing prompt and keeps the row passed on at 2 or more.
  if (prompt < 3) return "";
  // Needs a named variable, because match points into this string until the return.
  const std::string text = report_text_above(s, prompt - 1);
  std::smatch match;
  if (!std::regex_match(text, match, report)) return "";
  return match[1];
}

std::string wait_for_report_message(TerminalSession& s) {
  return report_message_above(s, wait_for_closing_prompt(s));
}

::testing::AssertionResult terminal_given_back(TerminalSession& s) {
  // Meant for after wait_exit(), since a running program can still change the modes and settings
  // read here.
  if (s.alt_screen()) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (!s.cursor_visible()) return ::testing::AssertionFailure() << "cursor left hidden";
  auto after = s.terminal_settings();
  if (!after) return ::testing::AssertionFailure() << "no terminal settings";
  return same_terminal_settings(s.initial_settings(), *after);
}

// Alt sends ESC before the key's own byte, here a second ESC. The 5 ms gap lets the program read
// the first one alone.
void send_alt_esc(TerminalSession& s, bool in_two_writes) {
  if (in_two_writes) {
    s.send("\x1b");
    std::this_thread::sleep_for(Millis(5));
    s.send("\x1b");
  } else {
    s.send("\x1b\x1b");
  }
}

std::string glyphs(const std::string& bytes) {
  std::string out;
  for (char c : bytes) append_glyph_utf8(out, static_cast<std::uint8_t>(c));
  return out;
}

namespace {

// The bytes around offset `at`, printable ones as they are, others in hex.
std::string bytes_around(const std::string& out, size_t at) {
  std::string context;
  // The test on 24 keeps the unsigned subtraction from wrapping near the start.
  for (size_t j = at > 24 ? at - 24 : 0; j < std::min(out.size(), at + 24); ++j) {
    unsigned char d = static_cast<unsigned char>(out[j]);
    char hex[8];
    std::snprintf(hex, sizeof hex, d >= 0x20 && d < 0x7f ? "%c" : "\\x%02X", d);
    context += hex;
  }
  return context;
}

}  // namespace

::testing::AssertionResult only_own_sequences(const std::string& out) {
  auto fail = [&](size_t at, const std::string& why) {
    return ::testing::AssertionFailure()
           << why << " at byte " << at << " of " << out.size() << ": " << bytes_around(out, at);
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  // At each turn i stands at the start of a sequence or character; each branch fails or moves i
  // past it.
  while (i < out.size()) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b) {
      if (i + 1 >= out.size() || out[i + 1] != '[') return fail(i, "escape that is not CSI");
      size_t j = i + 2;
      const bool private_mode = j < out.size() && out[j] == '?';
      if (private_mode) ++j;
      const size_t params = j;
      while (j < out.size() && (digit(out[j]) || out[j] == ';')) ++j;
      const std::string p = out.substr(params, j - params);
      if (j >= out.size()) return fail(i, "unfinished CSI");
      const char final_byte = out[j];
      bool own = false;
      if (private_mode) {
        // The parameters are compared as a whole, so two modes set in one sequence are refused.
        own = (p == "25" || p == "1049" || p == "7") && (final_byte == 'h' || final_byte == 'l');
      } else if (final_byte == ' ') {
        own = p.size() == 1 && j + 1 < out.size() && out[j + 1] == 'q';
        // Steps from the space to the q, so that the common i = j + 1 passes the whole sequence:
        // in ESC [ 2 space q, j goes from 3 to 4 and i to 5.
        ++j;
      } else {
        own = std::string_view("HmABCDJ").find(final_byte) != std::string_view::npos;
      }
      if (!own) return fail(i, "sequence the program does not write");
      i = j + 1;
    } else if (c == '\r' || c == '\n' || c == '\b' || c == 0x07) {
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      return fail(i, "raw control byte");
    } else if (c < 0x80) {
      ++i;
    } else {
      // The first byte gives the length; stray continuation bytes, C0, C1 and F5 upwards give 0.
      const size_t length = c >= 0xF0 && c <= 0xF4   ? 4
                            : c >= 0xE0 && c <= 0xEF ? 3
                            : c >= 0xC2 && c <= 0xDF ? 2
                                                     : 0;
      if (length == 0 || i + length > out.size()) return fail(i, "byte outside UTF-8 (C1?)");
      // The mask keeps the payload bits of the first byte. For C3 A9 it is 0x1f, leaving 3, and
      // the loop makes (3 << 6) | 0x29 = U+00E9.
      char32_t cp = c & (0x7f >> length);
      for (size_t k = 1; k < length; ++k) {
        const unsigned char d = static_cast<unsigned char>(out[i + k]);
        if ((d & 0xC0) != 0x80) return fail(i, "broken UTF-8");
        cp = (cp << 6) | (d & 0x3f);
      }
      // Valid UTF-8 can still carry a control: C2 9B is U+009B, the one-character form of CSI.
      if (cp >= 0x80 && cp <= 0x9f) return fail(i, "C1 control as UTF-8");
      i += length;
    }
  }
  return ::testing::AssertionSuccess();
}

VelotrakTest::VelotrakTest() { s.set_env("TZ", "UTC"); }

void VelotrakTest::TearDown() {
  // Reads output still waiting, so that the check covers it too.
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
  // Sent only once the title is up, so that the title screen gets the key.
  s.send("x");
  ASSERT_TRUE(wait_for_menu());
}

::testing::AssertionResult VelotrakTest::wait_for_menu() {
  // The menu hides the cursor, which comes last in its frame.
  return s.wait_for([&]() -> ::testing::AssertionResult {
    if (s.row_text(1).find("VELOTRAK") == std::string::npos) {
      return ::testing::AssertionFailure() << "no header\n" << s.dump();
    }
    if (s.cursor_visible()) return ::testing::AssertionFailure() << "cursor shown\n" << s.dump();
    // A failure here only means "not yet": wait_for tries again until its timeout and then reports
    // the last difference.
    return menu_shown(s);
  });
}

}  // namespace velotrak::e2e
