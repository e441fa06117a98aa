/*
 * Drives a LineEditor with scripted keys and checks the line, edit position, insert flag, bells,
 * cursor and screen cells that result. keys() turns a script into Key values; Edit places the
 * cursor, builds the editor there and applies the keys, and the table test compares the outcome
 * with a Case. Tests that need other text on the screen, a text window or scrolling build their
 * own TextScreen and place its cursor before the editor is constructed, because the line starts
 * where the cursor is then. The last test uses generated keys and checks bounds only.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/line_input_fakes.h"

namespace velotrak {
namespace {

using testing::trimmed_row;

// Key scripts: plain bytes are character keys; {Name} is a key without a
// character.
std::vector<Key> keys(const std::string& script) {
  // clang-format off
  static const std::map<std::string, std::uint8_t> named = {
      {"Home", scan::kHome},         {"End", scan::kEnd},         {"Left", scan::kLeft},
      {"Right", scan::kRight},       {"Ins", scan::kIns},         {"Del", scan::kDel},
      {"CtrlLeft", scan::kCtrlLeft}, {"CtrlRight", scan::kCtrlRight},
      {"CtrlEnd", scan::kCtrlEnd},   {"Up", scan::kUp},           {"Down", scan::kDown},
      {"PgUp", scan::kPgUp},         {"F1", scan::kF1},           {"F12", scan::kF12},
      {"ShiftTab", scan::kShiftTab}, {"AltA", 30},                {"ShiftF1", 84},
      {"CtrlHome", scan::kCtrlHome}, {"AltEsc", 1},               {"Ctrl2", scan::kCtrl2},
      // The first and the last key of each range of Alt and shifted keys.
      {"AltQ", 16},                  {"AltP", 25},                {"AltL", 38},
      {"AltZ", 44},                  {"AltM", 50},                {"AltF10", 113},
      {"Alt1", 120},                 {"AltEquals", 131},          {"ShiftF11", 135},
      {"AltF12", 140},
      // Scan codes just beside those ranges that no key of the editor has.
      {"Alt39", 39},                 {"Alt43", 43},               {"Alt51", 51},
      {"Alt134", 134},               {"Alt141", 141},
  };
  // clang-format on
  std::vector<Key> out;
  // A brace group gives one key and leaves i on its closing brace, so that ++i steps past it. For
  // "{Ins}x" at i = 0, close is 4, the name is the 3 characters from index 1, and the next turn
  // starts at 5, on the x. A script therefore has to close its braces and cannot type a '{' as a
  // character.
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '{') {
      const std::size_t close = script.find('}', i);
      // at() throws for a name that the table lacks, so a misspelt key stops the test instead of
      // silently dropping out of the script.
      out.push_back(Key::scan_code(named.at(script.substr(i + 1, close - i - 1))));
      i = close;
    } else {
      // The cast keeps a byte above 127 from being passed on as a negative value where char is
      // signed.
      out.push_back(Key::character(static_cast<std::uint8_t>(script[i])));
    }
  }
  return out;
}

// The screen must stay declared before the editor: members are built in the order of declaration,
// and the editor is constructed on the screen and goes on drawing there.
struct Edit {
  TextScreen screen;
  LineEditor editor;
  // One result per key in script order, which lets a test see whether a key in the middle of the
  // script ended the line.
  std::vector<EditResult> results;

  Edit(int row, int column, const std::string& script)
      : screen(make_screen(row, column)), editor(screen) {
    for (const Key& key : keys(script)) results.push_back(editor.apply(key));
  }

  // Static because it runs in the member initializer list, before the editor exists. The cursor
  // has to be in place by then.
  static TextScreen make_screen(int row, int column) {
    TextScreen screen;
    screen.locate(row, column);
    return screen;
  }
};

// One script and the state expected after its last key. The position counts bytes from 0 while
// rows and columns count from 1, so "abc" typed from column 1 ends at position 3 and column 4.
// Screen rows beyond those listed are not checked, and an empty list checks no row text at all.
struct Case {
  const char* name;
  int start_column;
  std::string script;
  std::string line;
  std::size_t position;
  bool insert;
  std::uint64_t bells;
  int cursor_row;
  int cursor_column;
  std::vector<std::string> rows;  // screen rows 1, 2, ... without trailing blanks
};

// gtest finds this overload through the namespace of Case and prints the name in failure messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A line of the greatest length the editor accepts. Typed from column 1 it fills three rows of 80
// cells and 15 cells of the fourth, which puts the cursor at row 4, column 16.
const std::string k255(255, 'x');

// Tab goes to the next multiple of 8, but only if the whole step fits into 255 bytes: from 247 a
// single blank reaches 248, while from 250 the six blanks up to 256 do not fit, so the bell rings
// once and the line stays as it was. Where a hex escape is followed by a character that is itself
// a hex digit, the literal has to be split, as in "\x0e" "e", or the digit would become part of
// the escape.
const std::vector<Case>& cases() {
  // clang-format off
  static const std::vector<Case> table = {
      {"typing", 1, "abc", "abc", 3, false, 0, 1, 4, {"abc"}},
      {"home_then_typing_replaces", 1, "abc{Home}xy", "xyc", 2, false, 0, 1, 3, {"xyc"}},
      {"ins_inserts", 1, "abc{Home}{Ins}xy", "xyabc", 2, true, 0, 1, 3, {"xyabc"}},
      {"ctrl_r_inserts", 1, "abc{Home}\x12xy", "xyabc", 2, true, 0, 1, 3, {"xyabc"}},
      {"left_after_ins_replaces_again", 1, "abc{Home}{Ins}x{Left}y", "yabc", 1, false, 0, 1, 2,
       {"yabc"}},
      {"ins_twice_replaces", 1, "abc{Home}{Ins}{Ins}x", "xbc", 1, false, 0, 1, 2, {"xbc"}},
      {"backspace_at_start_removes_first", 1, "abc{Home}\b", "bc", 0, false, 0, 1, 1, {"bc"}},
      {"backspace_on_empty_line", 1, "\b", "", 0, false, 0, 1, 1, {""}},
      {"backspace_inside_blanks_tail", 1, "abc{Left}\b", "ac", 1, false, 0, 1, 2, {"ac"}},
      {"backspace_keeps_insert", 1, "abc{Ins}\b", "ab", 2, true, 0, 1, 3, {"ab"}},
      {"del_at_position", 1, "abc{Home}{Del}", "bc", 0, false, 0, 1, 1, {"bc"}},
      {"del_at_end_does_nothing", 1, "abc{Del}", "abc", 3, false, 0, 1, 4, {"abc"}},
      {"right_at_end_types_blank", 1, "ab{Right}c", "ab c", 4, false, 0, 1, 5, {"ab c"}},
      {"right_inside_moves", 1, "ab{Home}{Right}", "ab", 1, false, 0, 1, 2, {"ab"}},
      {"right_switches_insert_off", 1, "ab{Home}{Ins}{Right}c", "ac", 2, false, 0, 1, 3, {"ac"}},
      {"left_at_start_stays", 1, "a{Home}{Left}", "a", 0, false, 0, 1, 1, {"a"}},
      {"end_and_ctrl_n", 1, "abc{Home}{End}d{Home}\x0e" "e", "abcde", 5, false, 0, 1, 6,
       {"abcde"}},
      {"ctrl_k_is_home", 1, "abc\x0bz", "zbc", 1, false, 0, 1, 2, {"zbc"}},
      {"ctrl_bracket_moves", 1, "abc\x1d\x1d\x1cz", "abz", 3, false, 0, 1, 4, {"abz"}},
      {"tab_from_start", 1, "\t", "        ", 8, false, 0, 1, 9, {""}},
      {"tab_from_three", 1, "abc\tx", "abc     x", 9, false, 0, 1, 10, {"abc     x"}},
      {"tab_from_eight", 1, "abcdefgh\t", "abcdefgh        ", 16, false, 0, 1, 17, {"abcdefgh"}},
      {"tab_replaces_inside", 1, "abcdefghij{Home}\t", "        ij", 8, false, 0, 1, 9,
       {"        ij"}},
      {"tab_inserts", 1, "ab{Home}{Ins}\t", "        ab", 8, true, 0, 1, 9, {"        ab"}},
      {"tab_that_does_not_fit_rings", 1, std::string(250, 'x') + "\t", std::string(250, 'x'),
       250, false, 1, 4, 11, {std::string(80, 'x'), std::string(80, 'x'), std::string(80, 'x'),
                              std::string(10, 'x')}},
      {"tab_that_just_fits", 1, std::string(247, 'x') + "\t", std::string(247, 'x') + " ", 248,
       false, 0, 4, 9, {}},
      {"byte_256_rings", 1, k255 + "y", k255, 255, false, 1, 4, 16, {}},
      {"insert_in_full_line_rings", 1, k255 + "{Home}{Ins}y", k255, 0, true, 1, 1, 1, {}},
      {"replace_in_full_line_allowed", 1, k255 + "{Home}y", "y" + k255.substr(1), 1, false, 0, 1,
       2, {}},
      {"word_left_to_previous_word", 1, "ab cd  ef{CtrlLeft}", "ab cd  ef", 7, false, 0, 1, 8, {}},
      {"word_left_twice", 1, "ab cd  ef{CtrlLeft}\x02", "ab cd  ef", 3, false, 0, 1, 4, {}},
      {"word_left_from_inside_word", 1, "abc def{Left}{CtrlLeft}", "abc def", 4, false, 0, 1, 5,
       {}},
      {"word_left_without_word_to_start", 1, "  --{CtrlLeft}", "  --", 0, false, 0, 1, 1, {}},
      {"word_right", 1, "ab cd  ef{Home}{CtrlRight}", "ab cd  ef", 3, false, 0, 1, 4, {}},
      {"word_right_over_punctuation", 1, "ab--cd{Home}\x06", "ab--cd", 4, false, 0, 1, 5, {}},
      {"word_right_to_end", 1, "ab cd{Left}{CtrlRight}", "ab cd", 5, false, 0, 1, 6, {}},
      {"word_move_switches_insert_off", 1, "ab cd{Ins}{CtrlLeft}x", "ab xd", 4, false, 0, 1, 5,
       {}},
      {"esc_clears_line", 1, "abc\x1b", "", 0, false, 0, 1, 1, {""}},
      {"ctrl_u_clears_line", 1, "abc{Ins}\x15", "", 0, false, 0, 1, 1, {""}},
      {"ctrl_end_cuts", 1, "abcdef{Left}{Left}{Left}{CtrlEnd}", "abc", 3, false, 0, 1, 4, {"abc"}},
      {"ctrl_e_cuts", 1, "abcdef{Home}{Ins}\x05", "", 0, false, 0, 1, 1, {""}},
      {"ctrl_j_ignored_switches_insert_off", 1, "ab{Ins}\n", "ab", 2, false, 0, 1, 3, {"ab"}},
      {"bell_keys_change_nothing", 1,
       "ab{Up}{Down}{PgUp}{CtrlHome}{ShiftTab}{AltA}{ShiftF1}{Ctrl2}\x07\x0c\x1e\x1f", "ab", 2,
       false, 12, 1, 3, {"ab"}},
      {"bell_keys_at_the_ends_of_their_ranges", 1,
       "ab{AltQ}{AltP}{AltA}{AltL}{AltZ}{AltM}{ShiftF1}{AltF10}{Alt1}{AltEquals}{ShiftF11}{AltF12}",
       "ab", 2, false, 12, 1, 3, {"ab"}},
      {"ignored_keys", 1, "ab{F1}{F12}{AltEsc}\x14", "ab", 2, false, 0, 1, 3, {"ab"}},
      {"keys_beside_the_bell_ranges_are_ignored", 1,
       "ab{Alt39}{Alt43}{Alt51}{Alt134}{Alt141}", "ab", 2, false, 0, 1, 3, {"ab"}},
      {"typed_controls_show_glyphs", 1, "\x01\x04\x1a", "\x01\x04\x1a", 3, false, 0, 1, 4,
       {"\x01\x04\x1a"}},
      {"line_over_two_rows", 70, "abcdefghijklmno", "abcdefghijklmno", 15, false, 0, 2, 5,
       {std::string(69, ' ') + "abcdefghijk", "lmno"}},
      {"home_on_two_rows", 70, "abcdefghijklmno{Home}", "abcdefghijklmno", 0, false, 0, 1, 70, {}},
      {"left_from_column_one_goes_up", 70, "abcdefghijklmno{Left}{Left}{Left}{Left}{Left}",
       "abcdefghijklmno", 10, false, 0, 1, 80, {}},
      {"text_filling_column_80_puts_cursor_below", 71, "abcdefghij", "abcdefghij", 10, false, 0,
       2, 1, {std::string(70, ' ') + "abcdefghij", ""}},
      {"insert_shifts_across_rows", 75, "abcdefgh{Home}{Ins}_", "_abcdefgh", 1, true, 0, 1, 76,
       {std::string(74, ' ') + "_abcde", "fgh"}},
      {"shrinking_blanks_second_row", 75, "abcdefgh{Home}{CtrlEnd}", "", 0, false, 0, 1, 75,
       {"", ""}},
  };
  // clang-format on
  return table;
}

class LineEditorKeys : public ::testing::TestWithParam<Case> {};

// Applies a whole script first and then compares the end state, so a case says nothing about the
// states in between except through the results collected per key.
TEST_P(LineEditorKeys, LinePositionFlagBellsAndScreen) {
  const Case& c = GetParam();
  Edit run(1, c.start_column, c.script);
  EXPECT_EQ(run.editor.line(), c.line);
  EXPECT_EQ(run.editor.position(), c.position);
  EXPECT_EQ(run.editor.insert_mode(), c.insert);
  EXPECT_EQ(run.screen.bell_count(), c.bells);
  EXPECT_EQ(run.screen.cursor_row(), c.cursor_row);
  EXPECT_EQ(run.screen.cursor_column(), c.cursor_column);
  // Index 0 stands for screen row 1. Trailing blanks are trimmed, so an expected "" means that the
  // row is blank, as after the second row has been vacated by a shrinking line.
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(trimmed_row(run.screen, static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
  }
  // Holds for the whole table, so a script with Enter (13) or Ctrl+C (3) does not belong there;
  // those keys have tests of their own below.
  for (EditResult result : run.results) EXPECT_EQ(result, EditResult::Continue);
}

// The name of a case becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, LineEditorKeys, ::testing::ValuesIn(cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Ins comes last in the script so that insert mode is on when Enter arrives; otherwise the check
// of the flag would pass without Enter doing anything.
TEST(LineEditor, EnterAcceptsAndSwitchesInsertOff) {
  Edit run(1, 1, "ab{Ins}");
  EXPECT_EQ(run.editor.apply(Key::character(13)), EditResult::Accept);
  EXPECT_FALSE(run.editor.insert_mode());
  EXPECT_EQ(run.editor.line(), "ab");
}

// From column 70, 11 of the 15 characters fit on row 1 and 4 go to row 2, so the end of the text
// is row 2, column 5. Home first takes the cursor away from there, which makes the move visible.
TEST(LineEditor, CtrlCMovesCursorToEndOfText) {
  Edit run(1, 70, "abcdefghijklmno{Home}");
  EXPECT_EQ(run.editor.apply(Key::character(3)), EditResult::Break);
  EXPECT_EQ(run.screen.cursor_row(), 2);
  EXPECT_EQ(run.screen.cursor_column(), 5);
}

TEST(LineEditor, CursorCellBelowAFullRowIsBlanked) {
  TextScreen screen;
  screen.locate(2, 1);
  screen.print_text("ZZZ", false);
  screen.locate(1, 71);
  LineEditor editor(screen);
  // Ten characters from column 71 end exactly in column 80. The cursor then moves to row 2, column
  // 1, and the first Z beneath it is blanked although no character was typed there.
  for (const Key& key : keys("abcdefghij")) editor.apply(key);
  EXPECT_EQ(trimmed_row(screen, 2), " ZZ");
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(LineEditor, StartInPendingWrapColumnMovesToNextRowAndBlanksIt) {
  TextScreen screen;
  screen.locate(2, 1);
  screen.print_text("ZZZ", false);
  screen.locate(1, 1);
  screen.print_text(std::string(80, '.'), false);
  // Column 81 means that the row is full and the wrap is still to come. The rest of the test has
  // no meaning without this state, hence ASSERT.
  ASSERT_EQ(screen.cursor_column(), 81);
  // Construction alone has to resolve the wrap, as no key has been applied when the next checks
  // run.
  LineEditor editor(screen);
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(trimmed_row(screen, 2), " ZZ");
  editor.apply(Key::character('a'));
  EXPECT_EQ(trimmed_row(screen, 2), "aZZ");
}

// A line that runs past the window's bottom row scrolls the window; the
// editor must follow its line up instead of drawing on the old rows.
TEST(LineEditor, FollowsItsLineWhenTheWindowScrolls) {
  TextScreen screen;  // window rows 1 to 24
  screen.locate(24, 70);
  LineEditor editor(screen);
  // Columns 70 to 80 take "abcdefghijk" on row 24. The l needs a row below the window, so the
  // window scrolls once: the first part moves up to row 23 and "lmno" goes on row 24.
  for (const Key& key : keys("abcdefghijklmno")) editor.apply(key);
  EXPECT_EQ(screen.scroll_count(), 1u);
  EXPECT_EQ(trimmed_row(screen, 23), std::string(69, ' ') + "abcdefghijk");
  EXPECT_EQ(trimmed_row(screen, 24), "lmno");
  // Home has to reach row 23, not the row 24 on which the line began, which shows that the
  // editor's idea of its start moved with the scroll.
  editor.apply(Key::scan_code(scan::kHome));
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_column(), 70);
  // The line grows to 16 characters, 11 on row 23 and 5 on row 24. It still fits on those two
  // rows, so the scroll count must stay at 1.
  for (const Key& key : keys("{Ins}_")) editor.apply(key);
  EXPECT_EQ(trimmed_row(screen, 23), std::string(69, ' ') + "_abcdefghij");
  EXPECT_EQ(trimmed_row(screen, 24), "klmno");
  EXPECT_EQ(screen.scroll_count(), 1u);
}

// On row 25 below a window that ends at row 23, the line continues on the
// window's bottom row after a scroll, and row 25 itself never moves.
TEST(LineEditor, LineStartingOnRow25BelowTheWindow) {
  TextScreen screen;
  screen.set_text_window(5, 23);
  screen.locate(25, 75);
  LineEditor editor(screen);
  // Six characters fill columns 75 to 80 of row 25, and "gh" continues on row 23, so here the
  // second part of the line stands above the first.
  for (const Key& key : keys("abcdefgh")) editor.apply(key);
  EXPECT_EQ(trimmed_row(screen, 25), std::string(74, ' ') + "abcdef");
  EXPECT_EQ(trimmed_row(screen, 23), "gh");
  for (const Key& key : keys("{Home}{Ins}_")) editor.apply(key);
  EXPECT_EQ(trimmed_row(screen, 25), std::string(74, ' ') + "_abcde");
  EXPECT_EQ(trimmed_row(screen, 23), "fgh");
  EXPECT_EQ(screen.scroll_count(), 1u);
  // Of the 9 characters, 6 are on row 25 and 3 on row 23, so the end of the line is column 4 of
  // row 23.
  editor.apply(Key::scan_code(scan::kEnd));
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_column(), 4);
}

// Any key sequence keeps the line within 255 bytes and the cursor on the
// screen, even in a window too small to hold the line.
TEST(LineEditor, RandomKeysKeepLineBoundedInATinyWindow) {
  // Two window rows hold 160 cells, fewer than the 255 bytes a line can reach, so part of a long
  // line has to scroll away.
  TextScreen screen;
  screen.set_text_window(3, 4);
  screen.locate(4, 40);
  LineEditor editor(screen);
  // The fixed seed gives the same keys on every run, so a failure can be repeated. The unsigned
  // arithmetic below wraps at 32 bits by definition.
  std::uint32_t state = 12345;
  const std::uint8_t scans[] = {scan::kHome,    scan::kEnd, scan::kLeft,     scan::kRight,
                                scan::kIns,     scan::kDel, scan::kCtrlLeft, scan::kCtrlRight,
                                scan::kCtrlEnd, scan::kUp,  scan::kF1};
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, the lowest one simply
    // alternating, so the bottom 8 are dropped.
    const std::uint32_t r = state >> 8;
    // About one key in five is a scan code, the others are bytes from 1 to 255. With r = 10 the
    // index is 2, which is Left; with r = 12 the byte is 1 + 2 = 3.
    Key key = (r % 5 == 0) ? Key::scan_code(scans[(r / 5) % std::size(scans)])
                           : Key::character(static_cast<std::uint8_t>(1 + (r / 5) % 255));
    // Bytes 3 and 13 would end the line with Break or Accept, so they are replaced and Continue
    // can be demanded each time.
    if (key.code == 3 || key.code == 13) key = Key::character('x');
    // The ASSERT forms stop at the first broken bound instead of reporting thousands of later
    // failures that follow from it.
    ASSERT_EQ(editor.apply(key), EditResult::Continue);
    ASSERT_LE(editor.line().size(), LineEditor::kMaxLength);
    ASSERT_LE(editor.position(), editor.line().size());
    ASSERT_GE(screen.cursor_row(), 1);
    ASSERT_LE(screen.cursor_row(), 25);
    // Column 81 is not allowed here: after a key the editor must have moved a cursor past column
    // 80 on to the next row.
    ASSERT_GE(screen.cursor_column(), 1);
    ASSERT_LE(screen.cursor_column(), 80);
  }
}

}  // namespace
}  // namespace velotrak
