// The S option: the category menu, exact date and number matches, the
// pauses after number matches, the not-found line, refused entries and a
// data file that ends inside a ride.

#include <string>
#include <utility>
#include <vector>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

using Rows = std::vector<std::pair<int, std::string>>;

// Rides 1, 4 and 6 carry the date 6-Jun-91; ride 2 differs in case and
// ride 3 by a trailing blank. Rides 1, 2 and 5 have a maximum speed of
// 12.5; ride 3 has 25.01; ride 1's odometer has seven significant digits.
const char kRides[] =
    "\"6-Jun-91\",12.5,1234.567,20.25,15,1.5,\"first\"\r\n"
    "\"6-jun-91\",12.5,1000,10,14,1,\"lower case\"\r\n"
    "\"6-Jun-91 \",25.01,1001,11,13,2,\"trailing blank\"\r\n"
    "\"6-Jun-91\",31,1002,12,12.5,3,\"second\"\r\n"
    "\"7-Jun-91\",12.5,1003,13,11,4,\"third speed\"\r\n"
    "\"6-Jun-91\",18,1004,14,10,5,\"third date\"\r\n";

const char kFinalHint[] = "Press any key to return to main menu...";
const char kPause[] = "Press any key to continue...";

::testing::AssertionResult rows_are(const TerminalSession& s, const Rows& rows) {
  for (const auto& [row, text] : rows) {
    if (auto r = s.row_is(row, text); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

// Every non-blank cell of the row from column `first` to `last` has colour fg.
::testing::AssertionResult row_colour(const TerminalSession& s, int row, int fg, int first = 1,
                                      int last = 80) {
  for (int col = first; col <= last; ++col) {
    const Cell cell = s.cell(row, col);
    if (cell.glyph != " " && cell.fg != fg) {
      return ::testing::AssertionFailure() << "cell " << row << "," << col << " \"" << cell.glyph
                                           << "\" has colour " << cell.fg << ", not " << fg << "\n"
                                           << s.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

class SearchTest : public VelotrakTest {
 protected:
  // Starts with the rides above (or the given bytes) and chooses S.
  void start_search(const std::string& rides = kRides) {
    s.dir().write_file("RideInfo.dat", rides);
    start_at_menu();
    s.send("s");
    ASSERT_TRUE(s.wait_for_text(16, "Category (1-6):? ", 1));
    ASSERT_TRUE(s.wait_for_cursor(16, 18));
  }
  // The hint and the pause hide the cursor, which comes last in a frame.
  ::testing::AssertionResult wait_for_final_hint() {
    return s.wait_until([&] { return s.text(24, 1, 39) == kFinalHint && !s.cursor_visible(); },
                        kDefaultTimeout, "the final hint");
  }
  ::testing::AssertionResult wait_for_pause() {
    return s.wait_until([&] { return row_starting_with(s, kPause) > 0 && !s.cursor_visible(); },
                        kDefaultTimeout, "the pause after a match");
  }
  // The final key: back at the menu with the header, the file unchanged.
  void back_to_menu() {
    s.send("k");
    ASSERT_TRUE(wait_for_menu());
    EXPECT_TRUE(header_shown(s));
    EXPECT_EQ(s.dir().read_file("RideInfo.dat"), kRides);
    s.send("q");
    EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
  }
};

TEST_F(SearchTest, CategoryMenuAsDrawn) {
  start_search();
  EXPECT_TRUE(screen_is(s, "search_category_menu"));
  for (int row = 5; row <= 16; ++row) EXPECT_TRUE(row_colour(s, row, 7));
  EXPECT_EQ(s.cursor_row(), 16);
  EXPECT_EQ(s.cursor_col(), 18);
  EXPECT_TRUE(s.cursor_visible());
}

// Three rides of the date, 21 lines from row 22 on: the first two lines
// scroll off the work area, the header stays, and the hint's line end
// scrolls once more, so the hint stands on row 24.
TEST_F(SearchTest, DateMatchesFollowEachOtherAndScroll) {
  start_search();
  s.send("1\r6-Jun-91\r");
  ASSERT_TRUE(wait_for_final_hint());
  EXPECT_TRUE(screen_is(s, "search_three_dates_scrolled"));
  for (int row = 5; row <= 24; ++row) {
    EXPECT_TRUE(row_colour(s, row, row == 10 || row == 17 ? 2 : 7)) << "row " << row;
  }
  EXPECT_FALSE(s.cursor_visible());
  back_to_menu();
}

// A date kept with its trailing blank is found only by that blank, typed
// inside quotes; the same date without it matches the three other rides.
TEST_F(SearchTest, DateWithTrailingBlankMatchesOnlyItself) {
  start_search();
  s.send("1\r\"6-Jun-91 \"\r");
  ASSERT_TRUE(wait_for_final_hint());
  EXPECT_TRUE(screen_is(s, "search_date_with_trailing_blank"));
  back_to_menu();
}

// Number matches: one screen each, the searched field's line in colour 2,
// a pause after each; 12.5 is found however it is typed.
class NumberMatches : public SearchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NumberMatches, OneScreenPerMatchWithAPause) {
  start_search();
  s.send(std::string("2\r") + GetParam() + "\r");
  ASSERT_TRUE(wait_for_pause());
  // The first match follows the entries and scrolls the work area.
  // clang-format off
  EXPECT_TRUE(rows_are(s, {
      {5, "      3) Odometer Reading"},
      {10, std::string("Category (1-6):? 2")},
      {12, std::string("Enter the number to search for:? ") + GetParam()},
      {14, "Search results:"},
      {15, ""},
      {16, "Date:               6-Jun-91"},
      {17, "Maximum Speed:      12.5"},
      {18, "Odometer Reading:   1234.567"},
      {19, "Trip Distance:      20.25"},
      {20, "Average Speed:      15"},
      {21, "Total Time:         1.5"},
      {22, "Comment:            first"},
      {23, ""},
      {24, kPause},
      {25, ""},
  }));
  // clang-format on
  for (int row = 16; row <= 24; ++row) {
    EXPECT_TRUE(row_colour(s, row, row == 17 ? 2 : 7)) << "row " << row;
  }

  // Each further match stands alone from row 5.
  const std::pair<const char*, const char*> later[] = {
      {"Date:               6-jun-91", "Comment:            lower case"},
      {"Date:               7-Jun-91", "Comment:            third speed"},
  };
  for (const auto& [date, comment] : later) {
    s.send(" ");
    Rows rows = {{5, date}, {6, "Maximum Speed:      12.5"}, {11, comment}, {12, ""}, {13, kPause}};
    for (int row = 14; row <= 25; ++row) rows.push_back({row, ""});
    ASSERT_TRUE(s.wait_for([&] { return rows_are(s, rows); }));
    for (int row = 5; row <= 13; ++row) {
      EXPECT_TRUE(row_colour(s, row, row == 6 ? 2 : 7)) << "row " << row;
    }
  }

  // After the last pause: no not-found line, only the hint.
  s.send(" ");
  ASSERT_TRUE(wait_for_final_hint());
  for (int row = 5; row <= 23; ++row) EXPECT_TRUE(s.row_is(row, ""));
  EXPECT_TRUE(s.row_is(25, ""));
  back_to_menu();
}

INSTANTIATE_TEST_SUITE_P(TypedAs, NumberMatches, ::testing::Values("12.5", "12.50", "12.5E0"));

// The searched field's line is the one in colour 2, for every number field.
struct FieldCase {
  const char* name;
  const char* keys;
  int coloured_row;  // the block starts on row 16
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class SearchedField : public SearchTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(SearchedField, ItsLineStandsInColourTwo) {
  start_search();
  s.send(GetParam().keys);
  ASSERT_TRUE(wait_for_pause());
  EXPECT_TRUE(s.row_is(16, "Date:               6-Jun-91"));
  for (int row = 16; row <= 24; ++row) {
    EXPECT_TRUE(row_colour(s, row, row == GetParam().coloured_row ? 2 : 7)) << "row " << row;
  }
  s.send(" ");
  ASSERT_TRUE(wait_for_final_hint());
  back_to_menu();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fields, SearchedField,
    ::testing::Values(FieldCase{"Odometer", "3\r1234.567\r", 18},
                      FieldCase{"TripDistance", "4\r20.25\r", 19},
                      FieldCase{"AverageSpeed", "5\r15\r", 20},
                      FieldCase{"TotalTime", "6\r1.5\r", 21}),
    [](const ::testing::TestParamInfo<FieldCase>& case_info) { return std::string(case_info.param.name); });

// No ride matches: the value (a number in its display form) in colour 2,
// clang-format on
// then the rest of the line in colour 7, two rows above the hint.
struct NotFound {
  const char* name;
  const char* keys;
  std::string shown;  // the value as it stands in the line
};

void PrintTo(const NotFound& c, std::ostream* os) { *os << c.name; }

class NoMatch : public SearchTest, public ::testing::WithParamInterface<NotFound> {};

TEST_P(NoMatch, GivesTheNotFoundLine) {
  start_search();
  s.send(GetParam().keys);
  ASSERT_TRUE(wait_for_final_hint());
  const std::string& shown = GetParam().shown;
  const int length = static_cast<int>(shown.size());
  EXPECT_TRUE(screen_is(s, std::string("search_not_found_") + GetParam().name));
  EXPECT_TRUE(row_colour(s, 21, 2, 1, length));
  EXPECT_TRUE(row_colour(s, 21, 7, length + 1, 80));
  EXPECT_TRUE(row_colour(s, 24, 7));
  back_to_menu();
}

INSTANTIATE_TEST_SUITE_P(Values, NoMatch,
                         ::testing::Values(NotFound{"DateInOtherCase", "1\r6-JUN-91\r", "6-JUN-91"},
                                           NotFound{"NumberNotStoredExactly", "2\r25\r", " 25 "},
                                           NotFound{"SeventhDigitDiffers", "3\r1234.568\r",
                                                    " 1234.568 "},
                                           NotFound{"NegativeNumber", "4\r-20.25\r", "-20.25 "},
                                           NotFound{"EmptyNumberIsZero", "5\r\r", " 0 "}),
                         [](const ::testing::TestParamInfo<NotFound>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST_F(SearchTest, EmptyFileFindsNothing) {
  s.dir().write_file("RideInfo.dat", "");
  start_at_menu();
  s.send("S1\r6-Jun-91\r");
  ASSERT_TRUE(wait_for_final_hint());
  EXPECT_TRUE(s.row_is(21, "6-Jun-91 not found in RideInfo.dat file."));
  s.send("k");
  ASSERT_TRUE(wait_for_menu());
}

// Categories outside 1 to 6 ask again on the next row with no message; 2.5
// rounds to the even 2, 6.6 to 7.
TEST_F(SearchTest, CategoryOutsideTheRangeIsAskedAgain) {
  start_search();
  s.send("0\r7\r-1\r99\r6.6\r2.5\r");
  ASSERT_TRUE(s.wait_for_text(23, "Enter the number to search for:? ", 1));
  ASSERT_TRUE(s.wait_for_cursor(23, 34));
  // clang-format off
  EXPECT_TRUE(rows_are(s, {
      {15, ""},
      {16, "Category (1-6):? 0"},
      {17, "Category (1-6):? 7"},
      {18, "Category (1-6):? -1"},
      {19, "Category (1-6):? 99"},
      {20, "Category (1-6):? 6.6"},
      {21, "Category (1-6):? 2.5"},
      {22, ""},
      {23, "Enter the number to search for:?"},
  }));
  // clang-format on
  // Category 2: the maximum speed is searched.
  s.send("31\r");
  ASSERT_TRUE(wait_for_pause());
  const int pause = row_starting_with(s, kPause);
  ASSERT_EQ(pause, 24) << s.dump();
  EXPECT_TRUE(s.row_is(16, "Date:               6-Jun-91"));
  EXPECT_TRUE(s.row_is(17, "Maximum Speed:      31"));
  EXPECT_TRUE(row_colour(s, 17, 2));
  s.send(" ");
  ASSERT_TRUE(wait_for_final_hint());
  back_to_menu();
}

// Whatever is typed, the answer is "Redo from start" (with the error before
// it where the value is refused) and the prompt again, or a result.
struct Entry {
  const char* name;
  const char* keys;     // the category and the entry, each with its Enter
  const char* message;  // the error line before "Redo from start"; "" none; nullptr: accepted
  const char* retry;    // typed after the refusal
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }

class TypedEntry : public SearchTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(TypedEntry, IsRefusedOrSearched) {
  const Entry& e = GetParam();
  start_search();
  s.send(e.keys);
  // The prompt asked again below "Redo from start", the cursor behind it,
  // or the final hint.
  const auto prompt_again = [&] {
    const int redo = row_starting_with(s, "Redo from start");
    const size_t mark = redo > 0 ? s.row_text(redo + 1).find('?') : std::string::npos;
    return mark != std::string::npos && s.cursor_visible() && s.cursor_row() == redo + 1 &&
           static_cast<size_t>(s.cursor_col()) == mark + 3;
  };
  ASSERT_TRUE(s.wait_until(
      [&] {
        return prompt_again() || (row_starting_with(s, kFinalHint) > 0 && !s.cursor_visible());
      },
      kDefaultTimeout, "a refusal or the result"));
  const int redo = row_starting_with(s, "Redo from start");
  if (e.message == nullptr) {
    EXPECT_EQ(redo, 0) << s.dump();
  } else {
    ASSERT_GT(redo, 3) << s.dump();
    EXPECT_TRUE(s.row_is(redo - 1, e.message[0] ? e.message : ""));
    EXPECT_TRUE(s.row_is(redo - (e.message[0] ? 2 : 1), ""));
    // The prompt again on the next row, with nothing of the refused line.
    EXPECT_EQ(s.cursor_row(), redo + 1);
    EXPECT_EQ(s.row_text(redo + 1).find('?') + 3, static_cast<size_t>(s.cursor_col()));
    s.send(std::string(e.retry) + "\r");
  }
  ASSERT_TRUE(wait_for_final_hint());
  EXPECT_TRUE(s.running());
  back_to_menu();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TypedEntry,
    ::testing::Values(Entry{"LettersAtCategory", "abc\r", "", "2\r99"},
                      Entry{"CommaAtCategory", "1,2\r", "", "3\r99"},
                      Entry{"CategoryTooLarge", "40000\r", "Overflow", "6\r99"},
                      Entry{"LettersAtNumber", "2\rabc\r", "", "99"},
                      Entry{"DigitsThenLetters", "2\r12abc\r", "", "99"},
                      Entry{"TwoNumbers", "2\r12,5\r", "", "99"},
                      Entry{"NumberTooLarge", "2\r1E39\r", "Overflow", "99"},
                      Entry{"WrongSuffix", "2\r1.5%\r", "Type mismatch", "99"},
                      Entry{"CommaInDate", "1\r6,Jun\r", "", "x"},
                      Entry{"QuotedCommaInDate", "1\r\"6,Jun\"\r", nullptr, ""},
                      Entry{"HexNumber", "2\r&HFFFF\r", nullptr, ""},
                      Entry{"BlanksInsideNumber", "2\r- 1 2 . 5\r", nullptr, ""},
                      Entry{"ControlBytes", "1\r\x01\x02\x7f\r", nullptr, ""}),
    [](const ::testing::TestParamInfo<Entry>& case_info) {
      return std::string(case_info.param.name);
    });

// The last ride stops after its third field: reading it ends the program
// with the fatal error report.
TEST_F(SearchTest, ShortLastLineEndsWithInputPastEndOfFile) {
  const std::string rides = "\"6-Jun-91\",12.5,1000,20,15,1.5,\"first\"\r\n\"7-Jun-91\",18,1001";
  s.dir().write_file("RideInfo.dat", rides);
  start_at_menu();
  s.send("S2\r99\r");
  EXPECT_EQ(wait_for_report_message(s), "Input past end of file") << s.dump();
  EXPECT_EQ(row_starting_with(s, kFinalHint), 0) << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1)) << s.dump();
  EXPECT_EQ(s.dir().read_file("RideInfo.dat"), rides);
}

}  // namespace
}  // namespace velotrak::e2e
