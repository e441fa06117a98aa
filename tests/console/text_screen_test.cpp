/*
 * Drives a TextScreen of 25 rows by 80 columns through its public calls, then checks cells,
 * cursor, window, colour and the scroll and bell counts. Many tests take one path: set a window,
 * give each row its own letter, place the cursor, make one call, and compare one character per row
 * with an expected string. The window must be set before the cursor is placed, since setting it
 * sends the cursor to its top row. Two positions recur: column 81, where the cursor waits once
 * column 80 is filled, and row 25, which can be written even when the window ends above it.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "failure.h"

namespace velotrak {
namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;

// Fills every row with its own letter: row 1 'a', row 2 'b', ..., row 25 'y'.
void mark_rows(TextScreen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // write_cell leaves the cursor where it is, so filling row 25 up to column 80 neither wraps
      // nor scrolls, and a test may mark the rows without disturbing a window or cursor it has
      // already set.
      screen.write_cell(row, column, static_cast<std::uint8_t>('a' + row - 1));
    }
  }
}

// One character per row: the byte that fills the whole row, or '?' when the
// row is not uniform.
std::string row_marks(const TextScreen& screen) {
  std::string marks;
  for (int row = 1; row <= kRows; ++row) {
    const std::string text = screen.row_text(row);
    // The row is compared with kColumns copies of its own first byte, so a single differing cell
    // turns the mark into '?'. The conditional is evaluated before += appends, which gives one
    // character per row; a blank row adds ' '.
    marks += text == std::string(kColumns, text[0]) ? text[0] : '?';
  }
  return marks;
}

// The letters of rows first to last, as mark_rows wrote them.
std::string letters(int first, int last) {
  std::string text;
  // For example, letters(6, 23) is "fghijklmnopqrstuvw", 18 characters. A first row greater than
  // the last gives an empty string.
  for (int row = first; row <= last; ++row) text += static_cast<char>('a' + row - 1);
  return text;
}

// Serves two kinds of expectation: in a row_marks string each blank stands for a whole blank row,
// in a row_text string for one blank column.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

TEST(TextScreen, StartState) {
  const TextScreen screen;
  EXPECT_EQ(screen.window_top(), 1);
  // Row 25 lies outside the start window. This differs from set_text_window() without arguments,
  // which makes the window 1 to 25.
  EXPECT_EQ(screen.window_bottom(), 24);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.attribute(), 7);
  EXPECT_EQ(screen.cursor_mark(), CursorMark::Hidden);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // The parentheses around Cell{...} are needed: the preprocessor would otherwise split the
      // macro argument at the comma inside the braces. ASSERT stops at the first wrong cell
      // instead of reporting up to 2000 of them.
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 7}));
    }
  }
}

// --- placement of printed items ---

struct FitCase {
  const char* name;
  int prefix;  // bytes printed from (1, 1) before the item
  int length;  // bytes of the item
  bool end_line;
  // Both are 0 for an empty item, which has no first byte to look for.
  int first_row, first_column;  // where the item's first byte lands
  // Column 81 means that column 80 was just filled and the move to the next row is still pending.
  int cursor_row, cursor_column;
};

// GoogleTest finds this overload through the namespace of FitCase and prints the case name in
// messages; without it the parameter would be shown as raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitRuleTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRuleTest, ItemLandsWhereTheRuleSays) {
  const FitCase& c = GetParam();
  TextScreen screen;
  // Prefix and item use different letters so that the start of the item can be told apart from
  // what precedes it. A prefix of 80 brings the cursor to column 81, and a prefix of 0 leaves it
  // at (1, 1).
  screen.print_text(std::string(static_cast<std::size_t>(c.prefix), 'x'), false);
  screen.print_text(std::string(static_cast<std::size_t>(c.length), 'Q'), c.end_line);
  if (c.length > 0) {
    EXPECT_EQ(screen.cell(c.first_row, c.first_column).byte, 'Q');
    // A 'Q' at the expected place alone would also be found if the item had begun further left, so
    // the cell before it must hold something else. Column 1 has no cell before it.
    if (c.first_column > 1) {
      EXPECT_NE(screen.cell(c.first_row, c.first_column - 1).byte, 'Q');
    }
  }
  EXPECT_EQ(screen.cursor_row(), c.cursor_row);
  EXPECT_EQ(screen.cursor_column(), c.cursor_column);
  // The prefix itself is never moved.
  EXPECT_EQ(screen.row_text(1).substr(0, static_cast<std::size_t>(c.prefix)),
            std::string(static_cast<std::size_t>(c.prefix), 'x'));
}

// An item that does not fit in the rest of the row starts on the next one, unless it already
// starts in column 1. After 60 bytes, 20 more occupy columns 61 to 80 and stay; after 61 they
// would need column 81, so they go to row 2 and end with the cursor at column 21. After 10 bytes,
// an item of 90 moves to row 2, fills its 80 columns and puts the last 10 on row 3, leaving the
// cursor at column 11. An empty item without an end of line moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitRuleTest,
    // clang-format off
    ::testing::Values(
        FitCase{"FitsExactlyToColumn80", 60, 20, false, 1, 61, 1, 81},
        FitCase{"OneTooLongStartsNextRow", 61, 20, false, 2, 1, 2, 21},
        FitCase{"TwentyAtColumn70StartsNextRow", 69, 20, false, 2, 1, 2, 21},
        FitCase{"LongItemAtColumn1IsSplit", 0, 100, false, 1, 1, 2, 21},
        FitCase{"EightyFromColumn1LeavesPendingWrap", 0, 80, false, 1, 1, 1, 81},
        FitCase{"EightyWithEndLineFillsOneRow", 0, 80, true, 1, 1, 2, 1},
        FitCase{"ItemAfterPendingWrapStartsNextRow", 80, 5, false, 2, 1, 2, 6},
        FitCase{"EndLineInPendingWrapMovesOneRow", 80, 0, true, 0, 0, 2, 1},
        FitCase{"EmptyItemInPendingWrapStays", 80, 0, false, 0, 0, 1, 81},
        FitCase{"EmptyItemNeverStartsNewRow", 40, 0, false, 0, 0, 1, 41},
        FitCase{"LongItemAfterTextStartsNextRowAndSplits", 10, 90, false, 2, 1, 3, 11}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST(TextScreen, EightyBytesWithEndLineLeaveNoEmptyRow) {
  TextScreen screen;
  // The 80 bytes leave the wrap pending, and the end of line uses up that wrap instead of adding a
  // second one. The cursor therefore lands on (2, 1), not (3, 1).
  screen.print_text(std::string(80, 'x'), true);
  screen.print_text("next", false);
  EXPECT_EQ(screen.row_text(2).substr(0, 4), "next");
}

struct NumberCase {
  const char* name;
  int column;
  float value;
  int row_of_text, column_of_text;
  const char* text;
  int cursor_row, cursor_column;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class PrintNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PrintNumberTest, DisplayFormFollowsTheFitRule) {
  const NumberCase& c = GetParam();
  TextScreen screen;
  // Places the number directly, without a printed prefix, so the rest of row 1 stays blank.
  screen.locate(1, c.column);
  screen.print_number(c.value, false);
  const std::string text = c.text;
  // place_of turns a column counted from 1 into a string index counted from 0.
  EXPECT_EQ(screen.row_text(c.row_of_text).substr(place_of(c.column_of_text), text.size()), text);
  EXPECT_EQ(screen.cursor_row(), c.cursor_row);
  EXPECT_EQ(screen.cursor_column(), c.cursor_column);
}

// A number is printed with a trailing blank, and a non-negative one also with a leading blank, and
// these blanks count for the fit. " 5 " takes three columns: from 78 it ends at 80, from 79 it
// would need column 81 and moves to row 2. "-12.5 " takes six, from column 10 to 15, so the cursor
// stops at 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintNumberTest,
    ::testing::Values(NumberCase{"AtColumn78FillsToColumn80", 78, 5.0f, 1, 78, " 5 ", 1, 81},
                      NumberCase{"AtColumn79MovesToNextRow", 79, 5.0f, 2, 1, " 5 ", 2, 4},
                      NumberCase{"NegativeHasNoLeadingBlank", 10, -12.5f, 1, 10, "-12.5 ", 1, 16}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TextScreen, NumbersSideBySideKeepOneBlankBetween) {
  TextScreen screen;
  screen.print_number(1.0f, false);
  screen.print_number(-2.0f, false);
  screen.print_text("x", true);
  // The pieces are " 1 ", "-2 " and "x". The single blank between 1 and -2 is the trailing one of
  // the first number, because the minus sign takes the place of a leading blank.
  EXPECT_EQ(screen.row_text(1).substr(0, 7), " 1 -2 x");
  EXPECT_EQ(screen.cursor_row(), 2);
}

// --- the end-of-line rule ---

struct EndLineCase {
  const char* name;
  int top, bottom;  // 0, 0: the start window 1 to 24 untouched
  int row;
  // One character per row as row_marks gives it, so the string must be 25 characters long; a blank
  // is a row emptied by the scroll.
  std::string marks;  // row contents afterwards
  int cursor_row;
  std::uint64_t scrolls;
};

void PrintTo(const EndLineCase& c, std::ostream* os) { *os << c.name; }

class EndLineTest : public ::testing::TestWithParam<EndLineCase> {};

TEST_P(EndLineTest, ScrollsOnlyTheWindow) {
  const EndLineCase& c = GetParam();
  TextScreen screen;
  // A top of 0 is itself an illegal argument, so here it only marks the cases that keep the start
  // window.
  if (c.top != 0) screen.set_text_window(c.top, c.bottom);
  mark_rows(screen);
  // Works for row 25 too when the window ends above it, since locate accepts that row whatever the
  // window is.
  screen.locate(c.row, 1);
  screen.end_line();
  EXPECT_EQ(row_marks(screen), c.marks);
  EXPECT_EQ(screen.cursor_row(), c.cursor_row);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.scroll_count(), c.scrolls);
}

// A line ended inside the window only moves the cursor down. On the window's bottom row, or on row
// 25 below the window, the window scrolls by one and the cursor goes to its bottom row. With
// window 5 to 23, rows 6 to 23 move up over row 5 and row 23 becomes blank, while rows 1 to 4, 24
// and 25 keep their letters: 4 + 18 + 3 characters. A window of one row has nothing to move up and
// is just blanked.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndLineTest,
    // clang-format off
    ::testing::Values(
        EndLineCase{"StartWindowBottomRow", 0, 0, 24, letters(2, 24) + " y", 24, 1},
        EndLineCase{"StartWindowInside", 0, 0, 10, letters(1, 25), 11, 0},
        EndLineCase{"Row25BelowWindowScrollsWindow", 5, 23, 25,
                    letters(1, 4) + letters(6, 23) + " xy", 23, 1},
        EndLineCase{"Row25InWindowScrollsIt", 5, 25, 25, letters(1, 4) + letters(6, 25) + " ",
                    25, 1},
        EndLineCase{"FullScreenWindow", 1, 25, 25, letters(2, 25) + " ", 25, 1},
        EndLineCase{"WindowBottomRow", 5, 23, 23, letters(1, 4) + letters(6, 23) + " xy", 23,
                    1},
        EndLineCase{"SingleRowWindowIsBlanked", 10, 10, 10,
                    letters(1, 9) + " " + letters(11, 25), 10, 1},
        EndLineCase{"Row25BelowSingleRowWindow", 10, 10, 25,
                    letters(1, 9) + " " + letters(11, 25), 10, 1}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST(TextScreen, TextPrintedOnRow25MovesUpWithTheWindow) {
  TextScreen screen;
  // Row 25 is the bottom row of this window, so ending its line scrolls the text just printed up
  // to row 24.
  screen.set_text_window(5, 25);
  screen.locate(25, 1);
  screen.print_text("last line", true);
  EXPECT_EQ(screen.row_text(24).substr(0, 9), "last line");
  EXPECT_EQ(screen.row_text(25), blanks(80));
  EXPECT_EQ(screen.cursor_row(), 25);
}

TEST(TextScreen, TextPrintedOnRow25BelowWindowStays) {
  TextScreen screen;
  // Row 25 is now outside the window: the scroll that ends the line passes it by, and the cursor
  // enters the window at row 23.
  screen.set_text_window(5, 23);
  screen.locate(25, 1);
  screen.print_text("hint", true);
  EXPECT_EQ(screen.row_text(25).substr(0, 4), "hint");
  EXPECT_EQ(screen.cursor_row(), 23);
}

TEST(TextScreen, LongTextOnRow25BelowWindowContinuesInWindow) {
  TextScreen screen;
  screen.set_text_window(5, 23);
  mark_rows(screen);
  screen.locate(25, 1);
  // The first 80 bytes fill row 25. The wrap for byte 81 follows the end-of-line rule, so the
  // window scrolls once and the last five bytes land on row 23, leaving the cursor at column 6.
  screen.print_text(std::string(85, 'Z'), false);
  EXPECT_EQ(screen.row_text(25), std::string(80, 'Z'));
  EXPECT_EQ(screen.row_text(23), std::string(5, 'Z') + blanks(75));
  EXPECT_EQ(screen.row_text(22), std::string(80, 'w'));  // row 23 scrolled up
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_column(), 6);
}

// --- clearing ---

struct ClearCase {
  const char* name;
  int top, bottom;
  ClearMode mode;
  std::string marks;
};

void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class ClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearTest, BlanksTheRightRowsAndHomesTheCursor) {
  const ClearCase& c = GetParam();
  TextScreen screen;
  screen.set_text_window(c.top, c.bottom);
  mark_rows(screen);
  // Parks the cursor away from the window's top left corner, so the checks below can tell that
  // clearing moved it there.
  screen.locate(25, 40);
  screen.clear_screen(c.mode);
  EXPECT_EQ(row_marks(screen), c.marks);
  EXPECT_EQ(screen.cursor_row(), c.top);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// With window 5 to 23 both modes blank 19 rows and keep row 24; they differ only in row 25, 'y'.
// Once the window itself reaches row 25 they give the same result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClearTest,
    ::testing::Values(
        ClearCase{"WindowOnlyMenuArea", 5, 23, ClearMode::WindowOnly,
                  letters(1, 4) + blanks(19) + "xy"},
        ClearCase{"WindowAndBottomRowMenuArea", 5, 23, ClearMode::WindowAndBottomRow,
                  letters(1, 4) + blanks(19) + "x "},
        ClearCase{"WindowAndBottomRowWorkArea", 5, 25, ClearMode::WindowAndBottomRow,
                  letters(1, 4) + blanks(21)},
        ClearCase{"WindowOnlyWorkArea", 5, 25, ClearMode::WindowOnly, letters(1, 4) + blanks(21)},
        ClearCase{"WindowAndBottomRowStartWindow", 1, 24, ClearMode::WindowAndBottomRow,
                  blanks(25)},
        ClearCase{"WindowOnlyStartWindow", 1, 24, ClearMode::WindowOnly, blanks(24) + "y"},
        ClearCase{"WindowAndBottomRowFullScreen", 1, 25, ClearMode::WindowAndBottomRow,
                  blanks(25)}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TextScreen, FormFeedBlanksWindowButNotRow25Outside) {
  TextScreen screen;
  screen.set_text_window(5, 23);
  mark_rows(screen);
  screen.locate(25, 10);
  // The form feed clears like WindowOnly even though it is printed from row 25: that row keeps its
  // letter and the cursor goes to the window's top row, not back to row 25.
  screen.print_text("\x0c", false);
  EXPECT_EQ(row_marks(screen), letters(1, 4) + blanks(19) + "xy");
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(TextScreen, SettingTheWindowMovesCursorOnly) {
  TextScreen screen;
  mark_rows(screen);
  screen.set_text_window(5, 25);
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 1);
  // Moves the cursor off the top row first, so that the second window call has something to reset.
  screen.locate(25, 30);
  screen.set_text_window();
  EXPECT_EQ(screen.window_top(), 1);
  EXPECT_EQ(screen.window_bottom(), 25);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(row_marks(screen), letters(1, 25));
}

// --- colour ---

TEST(TextScreen, AttributeOfEachForeground) {
  const struct {
    int foreground;
    std::uint8_t attribute;
  } cases[] = {{0, 0x00}, {7, 0x07}, {15, 0x0F}, {16, 0x80}, {20, 0x84}, {31, 0x8F}};
  for (const auto& c : cases) {
    TextScreen screen;
    screen.set_color(c.foreground);
    EXPECT_EQ(screen.foreground(), c.foreground);
    EXPECT_EQ(screen.attribute(), c.attribute) << "foreground " << c.foreground;
  }
}

TEST(TextScreen, WrittenCellsKeepTheirColour) {
  TextScreen screen;
  // A cell stores the attribute in force when it is written, so a later set_color must not
  // recolour it.
  screen.set_color(20);
  screen.print_text("R", false);
  screen.set_color(7);
  screen.print_text("g", false);
  EXPECT_EQ(screen.cell(1, 1), (Cell{'R', 0x84}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'g', 0x07}));
}

TEST(TextScreen, BlankedCellsTakeTheCurrentColour) {
  TextScreen screen;
  screen.set_color(12);
  // Called without a mode from the start window, this also blanks row 25, as the check of cell
  // (25, 80) shows.
  screen.clear_screen();
  EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 12}));
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 12}));
  screen.set_color(20);
  // Clearing sent the cursor to row 1, where ending a line would only move it down; a scroll needs
  // it on the window's bottom row.
  screen.locate(24, 1);
  screen.end_line();  // scrolls rows 1 to 24
  EXPECT_EQ(screen.cell(24, 80), (Cell{' ', 0x84}));
  // Row 23 now holds what was row 24, still in colour 12: only the row that the scroll uncovers
  // takes the new colour.
  EXPECT_EQ(screen.cell(23, 80), (Cell{' ', 12}));
  screen.set_color(2);
  screen.print_text("\x0c", false);
  EXPECT_EQ(screen.cell(10, 10), (Cell{' ', 2}));
  screen.set_color(3);
  screen.print_text("\t", false);
  // The form feed left the cursor at (1, 1), so the tab writes blanks in columns 1 to 8, and
  // column 8 is the last of them.
  EXPECT_EQ(screen.cell(1, 8), (Cell{' ', 3}));
}

// --- control bytes ---

struct ControlCase {
  const char* name;
  int top, bottom;
  int row, column;  // start, set without checks
  std::uint8_t byte;
  int cursor_row, cursor_column;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlByteTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlByteTest, MovesTheCursorAndWritesNothing) {
  const ControlCase& c = GetParam();
  TextScreen screen;
  screen.set_text_window(c.top, c.bottom);
  mark_rows(screen);
  // move_cursor is used because some cases start at column 81, which locate refuses.
  screen.move_cursor(c.row, c.column);
  screen.output_byte(c.byte);
  EXPECT_EQ(screen.cursor_row(), c.cursor_row);
  EXPECT_EQ(screen.cursor_column(), c.cursor_column);
  // Unchanged marks and a scroll count of 0 show that cursor movement at an edge of the window
  // neither writes nor scrolls.
  EXPECT_EQ(row_marks(screen), letters(1, 25));
  EXPECT_EQ(screen.scroll_count(), 0u);
}

// Inside the window, right and left carry over between rows: column 80 of row 6 leads to (7, 1),
// and column 1 of row 6 to (5, 80). At the window's edges the cursor stays put. On row 25 outside
// the window it can move along the row but not leave it by an arrow byte, whereas home and the
// end-of-line rule do lead back into the window. From column 81, left goes to column 80 and right
// to the next row, if there is one in the window.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlByteTest,
    // clang-format off
    ::testing::Values(
        ControlCase{"HomeToWindowTop", 5, 23, 20, 30, 11, 5, 1},
        ControlCase{"HomeFromRow25", 5, 23, 25, 30, 11, 5, 1},
        ControlCase{"RightOneColumn", 5, 23, 5, 10, 28, 5, 11},
        ControlCase{"RightFromColumn80ToNextRow", 5, 23, 6, 80, 28, 7, 1},
        ControlCase{"RightOnBottomRowStays", 5, 23, 23, 80, 28, 23, 80},
        ControlCase{"RightOnRow25OutsideStays", 5, 23, 25, 80, 28, 25, 80},
        ControlCase{"RightOnRow25OutsideMovesWithinRow", 5, 23, 25, 10, 28, 25, 11},
        ControlCase{"RightFromPendingWrapToNextRow", 5, 23, 6, 81, 28, 7, 1},
        ControlCase{"RightFromPendingWrapOnBottomStays", 5, 23, 23, 81, 28, 23, 81},
        ControlCase{"LeftOneColumn", 5, 23, 5, 10, 29, 5, 9},
        ControlCase{"LeftFromColumn1ToRowAbove", 5, 23, 6, 1, 29, 5, 80},
        ControlCase{"LeftOnTopRowStays", 5, 23, 5, 1, 29, 5, 1},
        ControlCase{"LeftOnRow25OutsideStays", 5, 23, 25, 1, 29, 25, 1},
        ControlCase{"LeftFromPendingWrap", 5, 23, 6, 81, 29, 6, 80},
        ControlCase{"UpOneRow", 5, 23, 6, 7, 30, 5, 7},
        ControlCase{"UpOnTopRowStays", 5, 23, 5, 7, 30, 5, 7},
        ControlCase{"UpOnRow25OutsideStays", 5, 23, 25, 7, 30, 25, 7},
        ControlCase{"UpOnRow25InsideMoves", 5, 25, 25, 7, 30, 24, 7},
        ControlCase{"DownOneRow", 5, 23, 22, 7, 31, 23, 7},
        ControlCase{"DownOnBottomRowStays", 5, 23, 23, 7, 31, 23, 7},
        ControlCase{"DownOnRow25Stays", 5, 23, 25, 7, 31, 25, 7},
        ControlCase{"LineFeedEndsLine", 5, 23, 10, 7, 10, 11, 1},
        ControlCase{"CarriageReturnEndsLine", 5, 23, 10, 7, 13, 11, 1},
        ControlCase{"BellDoesNotMove", 5, 23, 10, 7, 7, 10, 7}),
    [](const auto& case_info) { return std::string(case_info.param.name); });
// clang-format on

TEST(TextScreen, BellIsCounted) {
  TextScreen screen;
  // The literal is split because a hex escape takes every hex digit that follows: "\x07b" would be
  // read as one escape.
  screen.print_text(
      "a\x07"
      "b\x07",
      false);
  EXPECT_EQ(screen.bell_count(), 2u);
  EXPECT_EQ(screen.row_text(1).substr(0, 3), "ab ");
}

TEST(TextScreen, UnlistedControlBytesShowTheirGlyphs) {
  TextScreen screen;
  // The explicit length of 6 is needed because the text contains a zero byte, at which a plain C
  // string would end.
  screen.print_text(std::string("a\x08"
                                "b\x00\x1b\x0e",
                                6),
                    false);
  EXPECT_EQ(screen.row_text(1).substr(0, 7), std::string("a\x08"
                                                         "b\x00\x1b\x0e ",
                                                         7));
  EXPECT_EQ(screen.cursor_column(), 7);
}

struct TabCase {
  int column;
  int cursor_row, cursor_column;
};

TEST(TextScreen, TabWritesBlanksToTheNextStop) {
  // Stops lie every 8 columns: 9, 17, up to 81. From column 73 or 80 the blanks run to the end of
  // the row and leave the wrap pending.
  const TabCase cases[] = {{1, 1, 9}, {2, 1, 9}, {8, 1, 9}, {9, 1, 17}, {73, 1, 81}, {80, 1, 81}};
  for (const TabCase& c : cases) {
    TextScreen screen;
    mark_rows(screen);
    screen.move_cursor(1, c.column);
    screen.output_byte(9);
    EXPECT_EQ(screen.cursor_row(), c.cursor_row) << "from column " << c.column;
    EXPECT_EQ(screen.cursor_column(), c.cursor_column) << "from column " << c.column;
    // The three parts add up to 80. From column 9, for example, 8 letters stay, 8 blanks are
    // written and 64 letters stay.
    const std::string expected = std::string(place_of(c.column), 'a') +
                                 blanks(c.cursor_column - c.column) +
                                 std::string(static_cast<std::size_t>(81 - c.cursor_column), 'a');
    EXPECT_EQ(screen.row_text(1), expected) << "from column " << c.column;
  }
}

TEST(TextScreen, TabInPendingWrapGoesToColumn9OfNextRow) {
  TextScreen screen;
  mark_rows(screen);
  screen.move_cursor(1, 81);
  // The pending wrap is carried out first, so the tab starts at (2, 1) and blanks columns 1 to 8
  // there; row 1 is left as it was.
  screen.output_byte(9);
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 9);
  EXPECT_EQ(screen.row_text(1), std::string(80, 'a'));
  EXPECT_EQ(screen.row_text(2), blanks(8) + std::string(72, 'b'));
}

TEST(TextScreen, GlyphStepShowsControlBytes) {
  TextScreen screen;
  for (const std::uint8_t byte : std::initializer_list<std::uint8_t>{7, 9, 10, 12, 13, 28}) {
    // Unlike output_byte, output_glyph stores these bytes in cells as they are: no bell is
    // counted, no line ends and each one advances the cursor by one column.
    screen.output_glyph(byte);
  }
  EXPECT_EQ(screen.row_text(1).substr(0, 6), "\x07\x09\x0a\x0c\x0d\x1c");
  EXPECT_EQ(screen.bell_count(), 0u);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 7);
}

TEST(TextScreen, GlyphStepWrapsFromPendingWrapColumn) {
  TextScreen screen;
  screen.set_text_window(5, 25);
  // Column 81 on the window's bottom row: the glyph has to wrap before it is written, which
  // scrolls once and puts it at (25, 1).
  screen.move_cursor(25, 81);
  screen.output_glyph('x');
  EXPECT_EQ(screen.scroll_count(), 1u);
  EXPECT_EQ(screen.cell(25, 1).byte, 'x');
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(TextScreen, WriteCellLeavesCursor) {
  TextScreen screen;
  screen.set_color(14);
  screen.locate(3, 4);
  // The last column is chosen here, yet no wrap becomes pending, because the cursor takes no part
  // in write_cell. The cell still gets the current colour, 14.
  screen.write_cell(10, 80, 178);
  EXPECT_EQ(screen.cell(10, 80), (Cell{178, 14}));
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 4);
}

// --- argument checks ---

struct BadCallCase {
  const char* name;
  std::function<void(TextScreen&)> call;
};

void PrintTo(const BadCallCase& c, std::ostream* os) { *os << c.name; }

class IllegalCallTest : public ::testing::TestWithParam<BadCallCase> {};

TEST_P(IllegalCallTest, EndsWithIllegalFunctionCallAndChangesNothing) {
  TextScreen screen;
  // A window and cursor unlike the start state, so that a refused call that reset either of them
  // would be noticed.
  screen.set_text_window(5, 23);
  screen.locate(10, 20);
  EXPECT_EQ(failure_of([&] { GetParam().call(screen); }), ErrorCode::IllegalFunctionCall);
  EXPECT_EQ(screen.cursor_row(), 10);
  EXPECT_EQ(screen.cursor_column(), 20);
  EXPECT_EQ(screen.window_top(), 5);
  EXPECT_EQ(screen.window_bottom(), 23);
  EXPECT_EQ(screen.attribute(), 7);
}

// The limits follow the window 5 to 23 set by the test: rows 4 and 24 exist on the screen but are
// refused, while row 25 is missing here because locate accepts it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IllegalCallTest,
    ::testing::Values(
        BadCallCase{"LocateRow0", [](TextScreen& s) { s.locate(0, 1); }},
        BadCallCase{"LocateRowAboveWindow", [](TextScreen& s) { s.locate(4, 1); }},
        BadCallCase{"LocateRowBelowWindow", [](TextScreen& s) { s.locate(24, 1); }},
        BadCallCase{"LocateRow26", [](TextScreen& s) { s.locate(26, 1); }},
        BadCallCase{"LocateRow256", [](TextScreen& s) { s.locate(256, 1); }},
        BadCallCase{"LocateNegativeRow", [](TextScreen& s) { s.locate(-1, 1); }},
        BadCallCase{"LocateColumn0", [](TextScreen& s) { s.locate(10, 0); }},
        BadCallCase{"LocateColumn81", [](TextScreen& s) { s.locate(10, 81); }},
        BadCallCase{"LocateNegativeColumn", [](TextScreen& s) { s.locate(10, -5); }},
        BadCallCase{"ColorNegative", [](TextScreen& s) { s.set_color(-1); }},
        BadCallCase{"Color32", [](TextScreen& s) { s.set_color(32); }},
        BadCallCase{"WindowTop0", [](TextScreen& s) { s.set_text_window(0, 10); }},
        BadCallCase{"WindowTopAboveBottom", [](TextScreen& s) { s.set_text_window(6, 5); }},
        BadCallCase{"WindowBottom26", [](TextScreen& s) { s.set_text_window(1, 26); }}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TextScreen, EdgeArgumentsAreAccepted) {
  TextScreen screen;
  const std::pair<int, int> windows[] = {{1, 24}, {1, 25}, {5, 23}, {5, 25}, {25, 25}};
  for (const auto& [top, bottom] : windows) {
    screen.set_text_window(top, bottom);
    // Must succeed for windows ending at 23 or 24 as well. The loop has no checks of its own: an
    // exception from any of these calls fails the test.
    screen.locate(25, 1);
    screen.locate(top, 80);
    screen.locate(bottom, 1);
  }
  screen.set_text_window(1, 1);
  screen.set_color(0);
  screen.set_color(31);
  EXPECT_EQ(screen.cursor_row(), 1);
}

}  // namespace
}  // namespace velotrak
