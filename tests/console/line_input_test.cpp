/*
 * Runs LineInput through a real Keyboard on scripted bytes and checks both the returned value and
 * what is left on the screen. Bytes go from ScriptedInput through the Keyboard to the line
 * editing, which draws on the same TextScreen that the tests read back. The cases cover prompts,
 * refused lines that are asked for again, wrapping and scrolling, terminal key decoding, and the
 * two ways a break ends the input by throwing ProgramEnd.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "console/line_input_fakes.h"

namespace velotrak {
namespace {

using testing::MarkRecordingDisplay;
using testing::ScriptedInput;
using testing::trimmed_row;

// A console fed with scripted key bytes: redirected input (each byte one
// key) unless `terminal` is set, when the bytes are decoded as a terminal's.
struct Console {
  // The order of the members matters: each is built from ones declared above it, the display from
  // the screen, the keyboard from input, clock and display, and line_input from screen and
  // keyboard.
  TextScreen screen;
  FakeClock clock;
  ScriptedInput input;
  MarkRecordingDisplay display{screen};
  Keyboard keyboard{input, clock, display};
  LineInput line_input{screen, keyboard};

  explicit Console(std::vector<std::string> chunks, bool terminal = false)
      : input(std::move(chunks), terminal, &clock) {
    // The break request belongs to the whole program, not to one console, so one left pending by
    // an earlier test would end the first wait here.
    take_break_request();
  }
  std::string row(int r) const { return trimmed_row(screen, r); }
};

TEST(LineInput, PromptQuestionMarkAndEcho) {
  Console c({"Sunday\r"});
  EXPECT_EQ(c.line_input.input_text("Date of Ride:"), "Sunday");
  EXPECT_EQ(c.row(1), "Date of Ride:? Sunday");
  EXPECT_EQ(c.screen.cursor_row(), 2);
  EXPECT_EQ(c.screen.cursor_column(), 1);
  EXPECT_EQ(c.screen.cursor_mark(), CursorMark::Hidden);
}

TEST(LineInput, WithoutQuestionMarkTheTextFollowsTheColon) {
  Console c({"RIDES.DAT\r"});
  EXPECT_EQ(c.line_input.input_text("Filename:", false), "RIDES.DAT");
  EXPECT_EQ(c.row(1), "Filename:RIDES.DAT");
}

// The refused line stays on row 1, a blank row and the message follow, and the prompt is shown
// again on row 4. The quotes let the comma through and are echoed but not returned. Both lines
// come in one chunk, so a refusal must not discard what was typed ahead.
TEST(LineInput, CommaRefusedThenQuotedLineAccepted) {
  Console c({"a,b\r\"a,b\"\r"});
  EXPECT_EQ(c.line_input.input_text("Comment"), "a,b");
  EXPECT_EQ(c.row(1), "Comment? a,b");
  EXPECT_EQ(c.row(2), "");
  EXPECT_EQ(c.row(3), "Redo from start");
  EXPECT_EQ(c.row(4), "Comment? \"a,b\"");
  EXPECT_EQ(c.screen.cursor_row(), 5);
}

// 1E39 is beyond the largest float, about 3.4E38.
TEST(LineInput, NumberOverflowShowsMessageBeforeRedo) {
  Console c({"1E39\r25.5\r"});
  EXPECT_EQ(c.line_input.input_number("Trip"), 25.5f);
  EXPECT_EQ(c.row(1), "Trip? 1E39");
  EXPECT_EQ(c.row(2), "");
  EXPECT_EQ(c.row(3), "Overflow");
  EXPECT_EQ(c.row(4), "Redo from start");
  EXPECT_EQ(c.row(5), "Trip? 25.5");
}

// A fraction with the % suffix is refused, while a plain 2.5 is accepted and gives 2; rounding
// halves upwards would give 3.
TEST(LineInput, IntegerTypeMismatchThenRoundedValue) {
  Console c({"7.5%\r", "2.5\r"});
  EXPECT_EQ(c.line_input.input_integer("Count"), 2);
  EXPECT_EQ(c.row(3), "Type mismatch");
  EXPECT_EQ(c.row(4), "Redo from start");
  EXPECT_EQ(c.row(5), "Count? 2.5");
}

TEST(LineInput, EmptyLinesGiveEmptyTextAndZero) {
  Console c({"\r\r\r"});
  EXPECT_EQ(c.line_input.input_text("A"), "");
  EXPECT_EQ(c.line_input.input_number("B"), 0.0f);
  EXPECT_EQ(c.line_input.input_integer("C"), 0);
  EXPECT_EQ(c.row(3), "C?");
}

// Enter moves the cursor to row 24, the window's last. The blank row, the message and the second
// Enter then scroll it once each, which takes "N? abc" from row 23 to row 20.
TEST(LineInput, RefusalOnTheWindowsBottomRowScrolls) {
  Console c({"abc\r7\r"});
  c.screen.locate(23, 1);  // window rows 1 to 24
  EXPECT_EQ(c.line_input.input_number("N"), 7.0f);
  EXPECT_EQ(c.row(20), "N? abc");
  EXPECT_EQ(c.row(21), "");
  EXPECT_EQ(c.row(22), "Redo from start");
  EXPECT_EQ(c.row(23), "N? 7");
  EXPECT_EQ(c.row(24), "");
  EXPECT_EQ(c.screen.cursor_row(), 24);
}

// 78 characters plus the question mark and a blank fill all 80 columns, so the edit line can only
// begin on row 2.
TEST(LineInput, PromptEndingInColumn80StartsTheLineBelow) {
  Console c({"ab\r"});
  c.screen.locate(2, 1);
  c.screen.print_text("ZZZ", false);
  c.screen.locate(1, 1);
  EXPECT_EQ(c.line_input.input_text(std::string(78, 'p')), "ab");
  EXPECT_EQ(c.row(1), std::string(78, 'p') + "?");
  EXPECT_EQ(c.row(2), "abZ");  // the cell under the cursor was blanked, then typed over
  EXPECT_EQ(c.screen.cursor_row(), 3);
}

// Enter with the edit position on the first row of a two-row line ends the
// line there: the cursor goes to the line's own second row, whose text stays.
TEST(LineInput, EnterInTheMiddleOfATwoRowLine) {
  // The prompt "P? " takes 3 cells, which leaves 77 characters on row 1 and 13 on row 2. The whole
  // line is returned although the edit position is 0.
  const std::string typed(90, 'x');
  Console c({typed + "\x0b\r"});  // Ctrl+K is Home
  EXPECT_EQ(c.line_input.input_text("P"), typed);
  EXPECT_EQ(c.screen.cursor_row(), 2);
  EXPECT_EQ(c.screen.cursor_column(), 1);
  EXPECT_EQ(c.row(2), std::string(13, 'x'));
}

// After the two Lefts the x replaces the a, giving "xb" with the position at 1; Ins then makes the
// y push the b along.
TEST(LineInput, TerminalKeysAreDecodedForEditing) {
  Console c({"ab\x1b[D\x1b[Dx", "\x1b[2~", "y\r"}, true);  // Left, Left, x, Ins, y
  EXPECT_EQ(c.line_input.input_text("T"), "xyb");
}

TEST(LineInput, LoneEscClearsTheLine) {
  Console c({"abc\x1b", ScriptedInput::kPause, "d\r"}, true);
  EXPECT_EQ(c.line_input.input_text("T"), "d");
  EXPECT_EQ(c.row(1), "T? d");
}

// The marks are taken before a, Ctrl+R, b and Enter in turn, so the half block first shows in the
// third; typing b leaves insert on.
TEST(LineInput, CursorMarkFollowsTheInsertFlagWhileWaiting) {
  Console c({"a", "\x12", "b", "\r"});  // Ctrl+R switches insert on
  c.line_input.input_text("M");
  const std::vector<CursorMark> expected = {CursorMark::Underline, CursorMark::Underline,
                                            CursorMark::HalfBlock, CursorMark::HalfBlock};
  EXPECT_EQ(c.display.marks, expected);
  EXPECT_EQ(c.screen.cursor_mark(), CursorMark::Hidden);
}

// Home puts the cursor on column 4 first, so that column 7 proves the move to the end. The "zz"
// arrives in the same chunk as Ctrl+C and is already typed ahead when the break is handled.
TEST(LineInput, CtrlCMovesToEndDiscardsTypeaheadAndBreaks) {
  Console c({"abc\x0b\x03zz\r"});
  try {
    c.line_input.input_text("Q");
    FAIL() << "Ctrl+C returned a value";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::Break);
  }
  EXPECT_EQ(c.screen.cursor_column(), 7);  // after "Q? abc"
  EXPECT_EQ(c.screen.cursor_mark(), CursorMark::Hidden);
  // "zz" and Enter were discarded: the next read finds the input ended.
  EXPECT_THROW(c.keyboard.read_key(), ProgramEnd);
}

// Unlike Ctrl+C, the break request arrives while the editor waits and never passes through it as a
// key, so the cursor stays where Home put it.
TEST(LineInput, BreakKeyEndsAtOnceWithoutMovingTheCursor) {
  Console c({"abc\x0b", ScriptedInput::kBreak, "zz\r"});
  try {
    c.line_input.input_text("Q");
    FAIL() << "the break key returned a value";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::Break);
  }
  EXPECT_EQ(c.screen.cursor_column(), 4);  // on the edit position, after Home
  EXPECT_EQ(c.screen.cursor_mark(), CursorMark::Hidden);
}

// 300 typed bytes less the 255 kept leave 45 refused, with one bell each. Enter still works on the
// full line.
TEST(LineInput, PastedLongLineKeeps255BytesAndRings) {
  Console c({std::string(300, '7') + "\r"});
  EXPECT_EQ(c.line_input.input_text("Paste"), std::string(255, '7'));
  EXPECT_EQ(c.screen.bell_count(), 45u);
}

}  // namespace
}  // namespace velotrak
