// Adding rides through a real terminal: the form as it stands while a ride
// is typed, refused numbers, the END date, long comments, the break key, a
// killed program and hostile pasted input. The data file is compared byte
// for byte.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/velotrak_screens.h"
#include "ride_fixtures.h"

namespace velotrak::e2e {
namespace {

const char kFile[] = "RideInfo.dat";
const char kHint[] = "Enter ride information.  Type END for date to quit...";
const char kBarGlyph[] = "\xE2\x96\x93";  // U+2593, code 178 on the screen
const char kCtrlC[] = "\x03";

// A ride as the file holds it, each line ending in CR LF.
const char kExistingRide[] = "\"1-2-91\",30,1000,10,15,.6666667,\"Old\"\r\n";

std::string bar(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kBarGlyph;
  return out;
}

// The date, the five numbers and the comment as typed, each ended by Enter.
struct TypedRide {
  std::string date, max_speed, odometer, trip, average, time, comment;
  std::string numbers() const {
    return max_speed + "\r" + odometer + "\r" + trip + "\r" + average + "\r" + time + "\r";
  }
  std::string up_to_comment() const { return date + "\r" + numbers(); }
  std::string all() const { return up_to_comment() + comment + "\r"; }
};

const TypedRide kSunny{"6-12-91", "25.5", "1234.5", "20.25", "12.5", "1.5", "Sunny"};

class AddRides : public VelotrakTest {
 protected:
  // Starts with the data file holding `contents` and chooses A.
  void start_form(const std::string& contents = "") {
    s.dir().write_file(kFile, contents);
    start_at_menu();
    s.send("a");
    ASSERT_TRUE(wait_for_empty_form());
  }

  ::testing::AssertionResult wait_row(int row, const std::string& text) {
    return s.wait_for_row(row, text);
  }

  // Waits for the empty form that asks for the next date, the cursor at the
  // date (the cursor comes last in a frame).
  ::testing::AssertionResult wait_for_empty_form() {
    auto shown = s.wait_until(
        [&] {
          return s.row_is(8, "Date of Ride:? ") && s.row_is(9, "") && s.row_is(15, "") &&
                 s.row_is(24, kHint) && s.cursor_is(8, 16);
        },
        kDefaultTimeout, "the empty form");
    if (!shown) return shown << "\n" << s.dump();
    return shown;
  }

  // Waits until the comment prompt stands over the bar, the cursor on its
  // second cell.
  ::testing::AssertionResult wait_for_comment_prompt() {
    if (auto shown = wait_row(15, "Comments:? " + bar(68)); !shown) return shown;
    return s.wait_for_cursor(15, 12);
  }

  std::string file() const { return s.dir().read_file(kFile).value_or("<missing>"); }

  // Waits until the data file holds bytes (a ride is written once its
  // comment is taken).
  ::testing::AssertionResult wait_for_file(const std::string& bytes) {
    return s.wait_for([&]() -> ::testing::AssertionResult {
      if (file() == bytes) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure()
             << "the data file holds [" << file() << "], expected [" << bytes << "]";
    });
  }

  // Ends the option with END and waits for the menu.
  void leave() {
    s.send("END\r");
    ASSERT_TRUE(wait_for_menu());
  }
};

TEST_F(AddRides, TwoRidesInOneVisitAppendedAfterTheRidesThere) {
  start_form(kExistingRide);
  s.send(kSunny.up_to_comment());
  ASSERT_TRUE(wait_for_comment_prompt());
  EXPECT_EQ(s.cursor_row(), 15);
  EXPECT_EQ(s.cursor_col(), 12) << "typing starts over the bar's second cell";
  EXPECT_EQ(file(), kExistingRide) << "nothing written before the comment";

  s.send(kSunny.comment);
  ASSERT_TRUE(wait_row(15, "Comments:? Sunny" + bar(63)));
  ASSERT_TRUE(s.wait_for_cursor(15, 17));
  EXPECT_TRUE(screen_is(s, "add_form_filled_in"));
  EXPECT_EQ(s.cursor_row(), 15);
  EXPECT_EQ(s.cursor_col(), 17);
  for (int col = 17; col <= 79; ++col) {
    EXPECT_EQ(s.cell(15, col).fg, 7) << "bar cell " << col;
  }
  EXPECT_EQ(s.cell(15, 80).glyph, " ") << "the bar ends in column 79";

  s.send("\r");
  ASSERT_TRUE(wait_for_empty_form());
  EXPECT_EQ(file(), std::string(kExistingRide) + kSunnyRide);

  // The second ride: number forms that differ from what was typed, and a
  // quoted comment that keeps its comma.
  const TypedRide second{"7/4/91", "-3", "12345678", "1 234", ".50", "0", "\"Rain, wind\""};
  const std::string three = std::string(kExistingRide) + kSunnyRide +
                            "\"7/4/91\",-3,1.234568E+07,1234,.5,0,\"Rain, wind\"\r\n";
  s.send(second.all());
  ASSERT_TRUE(wait_for_file(three));
  ASSERT_TRUE(wait_for_empty_form());
  leave();
  EXPECT_EQ(file(), three);
}

TEST_F(AddRides, EmptyEntriesMakeARideOfZerosAndEmptyTexts) {
  start_form();
  s.send("\r\r\r\r\r\r");
  ASSERT_TRUE(wait_for_comment_prompt());
  s.send("\r");
  ASSERT_TRUE(wait_for_empty_form());
  EXPECT_EQ(file(), "\"\",0,0,0,0,0,\"\"\r\n");
}

// A refused number leaves an empty row, the messages, and the prompt again on
// the row after "Redo from start"; the value typed next is the one stored.
struct RefusedNumber {
  const char* typed;
  std::vector<std::string> rows_after;  // rows 10 onward
};

void PrintTo(const RefusedNumber& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class RefusedNumberTest : public AddRides, public ::testing::WithParamInterface<RefusedNumber> {};

TEST_P(RefusedNumberTest, AsksAgainBelowTheMessages) {
  const RefusedNumber& c = GetParam();
  start_form();
  s.send("6-12-91\r" + std::string(c.typed) + "\r");
  int row = 10;
  for (const std::string& text : c.rows_after) {
    ASSERT_TRUE(wait_row(row, text)) << "typed " << c.typed;
    ++row;
  }
  EXPECT_TRUE(s.row_is(9, std::string("Maximum Speed:? ") + c.typed));
  EXPECT_TRUE(s.wait_for_cursor(row - 1, 17));

  s.send("25.5\r1234.5\r20.25\r12.5\r1.5\rSunny\r");
  ASSERT_TRUE(wait_for_empty_form());
  EXPECT_EQ(file(), kSunnyRide);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, RefusedNumberTest,
    ::testing::Values(
        RefusedNumber{"abc", {"", "Redo from start", "Maximum Speed:? "}},
        RefusedNumber{"25mph", {"", "Redo from start", "Maximum Speed:? "}},
        RefusedNumber{"25,5", {"", "Redo from start", "Maximum Speed:? "}},
        RefusedNumber{"1E39", {"", "Overflow", "Redo from start", "Maximum Speed:? "}},
        RefusedNumber{"1.. %", {"", "Type mismatch", "Redo from start", "Maximum Speed:? "}}));

// Blanks before the type suffix of a number that a second point ended are
// passed over: each of these is accepted (without a terminal, from a pipe).
TEST(AddRidesHeadless, SuffixAfterASecondPointAndBlanksIsAccepted) {
  ScratchDir dir;
  Environment env;
  env.set("TZ", "UTC");
  const std::string keys =
      "xa6-12-91\r1.. !\r.. !\r. . !\r-.. !\r1.. #\rone\r"
      "7-1-91\r1..  !\r2\r3\r4\r5\rtwo\rEND\rq";
  HeadlessResult result = run_headless(dir, keys, env);
  ASSERT_TRUE(result.status) << "timed out";
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.out << result.err;
  EXPECT_EQ(dir.read_file(kFile),
            "\"6-12-91\",1,0,0,0,1,\"one\"\r\n\"7-1-91\",1,2,3,4,5,\"two\"\r\n");
}

TEST_F(AddRides, CommaInATextIsRefusedUnlessQuoted) {
  start_form();
  s.send("June 12, 1991\r");
  ASSERT_TRUE(wait_row(11, "Date of Ride:? "));
  EXPECT_TRUE(s.row_is(8, "Date of Ride:? June 12, 1991"));
  EXPECT_TRUE(s.row_is(9, ""));
  EXPECT_TRUE(s.row_is(10, "Redo from start"));
  s.send("\"June 12, 1991\"\r");
  ASSERT_TRUE(wait_row(12, "Maximum Speed:? "));
}

class EndDate : public AddRides, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndDate, LeavesTheFileAsItWas) {
  const std::string contents = std::string(kExistingRide) + "\x1a" + "tail";
  start_form(contents);
  s.send(std::string(GetParam()) + "\r");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(header_shown(s));
  EXPECT_EQ(file(), contents);
}

TEST_P(EndDate, DoesNotOpenTheFile) {
  start_form();
  // Opening the missing file for appending would create it again.
  std::filesystem::remove(s.dir() / kFile);
  s.send(std::string(GetParam()) + "\r");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_FALSE(s.dir().exists(kFile));
}

INSTANTIATE_TEST_SUITE_P(AnyCase, EndDate, ::testing::Values("END", "end", "eNd", "  End  "));

class OrdinaryDate : public AddRides, public ::testing::WithParamInterface<const char*> {};

TEST_P(OrdinaryDate, StartsARideAndOpensTheFileAtOnce) {
  start_form();
  std::filesystem::remove(s.dir() / kFile);
  s.send(std::string(GetParam()) + "\r");
  ASSERT_TRUE(wait_row(9, "Maximum Speed:? "));
  EXPECT_EQ(s.dir().read_file(kFile), "") << "created empty when the date was accepted";
  s.send(kSunny.numbers() + "x\r");
  ASSERT_TRUE(wait_for_empty_form());
  EXPECT_EQ(file(), "\"" + std::string(GetParam()) + "\",25.5,1234.5,20.25,12.5,1.5,\"x\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(NotEnd, OrdinaryDate, ::testing::Values("ENDS", "END.", "EN"));

struct CommentLength {
  int typed;
  int stored;
};

void PrintTo(const CommentLength& c, std::ostream* os) {
  *os << c.typed << " typed, " << c.stored << " stored";
}

class CommentLengthTest : public AddRides, public ::testing::WithParamInterface<CommentLength> {};

TEST_P(CommentLengthTest, StoresAtMost69Characters) {
  const CommentLength c = GetParam();
  std::string comment;
  for (int i = 0; i < c.typed; ++i) comment += static_cast<char>('A' + i % 26);
  start_form();
  s.send(kSunny.up_to_comment());
  ASSERT_TRUE(wait_for_comment_prompt());
  s.send(comment + "\r");
  ASSERT_TRUE(wait_for_empty_form());
  EXPECT_EQ(file(), "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"" +
                        comment.substr(0, static_cast<size_t>(c.stored)) + "\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Lengths, CommentLengthTest,
                         ::testing::Values(CommentLength{68, 68}, CommentLength{69, 69},
                                           CommentLength{70, 69}, CommentLength{200, 69}));

// A break while a comment is typed: "*Break*" written at the edit position
// (Ctrl+C first moves it back to the end of the typed text; SIGINT from
// outside finds it where the editing key left it), the closing prompt
// below, and the rides completed before it in the file.
struct BreakInComment {
  const char* name;
  std::string before;  // the data file at the start
  bool ride_first;     // a whole ride typed before the comment
  Key edit;            // pressed after "Half"
  int cursor_col;      // where it leaves the cursor
  bool ctrl_c;         // the key Ctrl+C, else SIGINT
  std::string shown;   // the row above the prompt, from column 1
  std::string after;   // the data file at the end
};

void PrintTo(const BreakInComment& c, std::ostream* os) { *os << c.name; }

class BreakInACommentTest : public AddRides,
                            public ::testing::WithParamInterface<BreakInComment> {};

TEST_P(BreakInACommentTest, WritesBreakAtTheEditPositionAfterTheRidesWritten) {
  const BreakInComment& c = GetParam();
  start_form(c.before);
  if (c.ride_first) {
    s.send(kSunny.all());
    ASSERT_TRUE(wait_for_file(c.before + kSunnyRide));
    ASSERT_TRUE(wait_for_empty_form());
  }
  s.send(kSunny.up_to_comment());
  ASSERT_TRUE(wait_for_comment_prompt());
  s.send("Half");
  s.send(c.edit);
  ASSERT_TRUE(wait_row(15, "Comments:? Half" + bar(64)));
  ASSERT_TRUE(s.wait_for_cursor(15, c.cursor_col)) << "the editing key taken before the break";
  if (c.ctrl_c) {
    s.send(kCtrlC);
  } else {
    s.kill(SIGINT);
  }
  const int prompt = wait_for_closing_prompt(s);
  ASSERT_GT(prompt, 1) << s.dump();
  EXPECT_EQ(s.text(prompt - 1, 1, static_cast<int>(c.shown.size())), c.shown) << s.dump();
  EXPECT_TRUE(s.running()) << "the closing prompt waits for a key";
  s.send("y");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
  EXPECT_EQ(file(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Breaks, BreakInACommentTest,
                         ::testing::Values(BreakInComment{"CtrlCAfterHome", kExistingRide, true,
                                                          Key::Home, 12, true,
                                                          "Comments:? Half*Break*",
                                                          std::string(kExistingRide) + kSunnyRide},
                                           BreakInComment{"SigintAfterLeft", "", false, Key::Left,
                                                          15, false, "Comments:? Hal*Break*", ""}),
                         [](const ::testing::TestParamInfo<BreakInComment>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Every cell of the screen and the cursor, to compare a screen with one
// taken before.
struct ScreenCells {
  std::vector<Cell> cells;
  int cursor_row = 0, cursor_col = 0;
};

ScreenCells screen_cells(const TerminalSession& s) {
  ScreenCells taken{{}, s.cursor_row(), s.cursor_col()};
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) taken.cells.push_back(s.cell(row, col));
  }
  return taken;
}

// The cells of `now` that differ from `before`, as "row,col " ("" for
// none), leaving out the rows in `skip`.
std::string changed_cells(const ScreenCells& before, const ScreenCells& now,
                          const std::vector<int>& skip) {
  std::string changed;
  for (int row = 1; row <= 25; ++row) {
    if (std::find(skip.begin(), skip.end(), row) != skip.end()) continue;
    for (int col = 1; col <= 80; ++col) {
      const auto at = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      const Cell& a = before.cells[at];
      const Cell& b = now.cells[at];
      if (a.glyph != b.glyph || a.fg != b.fg || a.bg != b.bg || a.blink != b.blink) {
        changed += std::to_string(row) + "," + std::to_string(col) + " ";
      }
    }
  }
  return changed;
}

// Another program holds the data file's lock: once the wait has lasted a
// second, the bottom row says so, and the row is as it was once the lock is
// had; no other cell changes. A shorter wait shows nothing.
TEST_F(AddRides, AWaitForTheLockIsShownOnTheBottomRowWhileItLasts) {
  start_form(kExistingRide);
  const ScreenCells form = screen_cells(s);
  const auto hold_lock = [&] {
    const int fd = open((s.dir().path() / kFile).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX), 0);
    return fd;
  };
  s.send(kSunny.up_to_comment() + kSunny.comment);
  ASSERT_TRUE(wait_row(15, "Comments:? Sunny" + bar(63)));
  ASSERT_TRUE(s.wait_for_cursor(15, 17));
  ASSERT_TRUE(s.settle());
  const ScreenCells typed = screen_cells(s);
  const int held = hold_lock();
  s.send("\r");
  ASSERT_TRUE(wait_row(25, "waiting for RideInfo.dat: another program holds it")) << s.dump();
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(s.cell(25, col).fg, 7) << "column " << col;
  EXPECT_EQ(changed_cells(typed, screen_cells(s), {25}), "") << s.dump();
  EXPECT_EQ(file(), kExistingRide);

  close(held);
  ASSERT_TRUE(wait_for_file(std::string(kExistingRide) + kSunnyRide));
  ASSERT_TRUE(wait_for_empty_form());
  ASSERT_TRUE(s.settle());
  EXPECT_EQ(changed_cells(form, screen_cells(s), {}), "") << s.dump();

  // A wait shorter than a second shows nothing.
  const int again = hold_lock();
  const std::size_t shown = s.raw_output().size();
  s.send(kSunny.all());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  close(again);
  ASSERT_TRUE(wait_for_file(std::string(kExistingRide) + kSunnyRide + kSunnyRide));
  ASSERT_TRUE(wait_for_empty_form());
  ASSERT_TRUE(s.settle());
  EXPECT_EQ(s.raw_output().find("waiting", shown), std::string::npos);
  EXPECT_EQ(changed_cells(form, screen_cells(s), {}), "") << s.dump();
  leave();
}

TEST_F(AddRides, KilledWhileACommentIsTypedKeepsEveryCompletedRide) {
  start_form(kExistingRide);
  s.send(kSunny.all());
  ASSERT_TRUE(wait_for_file(std::string(kExistingRide) + kSunnyRide));
  s.send(kSunny.all());
  ASSERT_TRUE(wait_for_file(std::string(kExistingRide) + kSunnyRide + kSunnyRide));
  s.send(kSunny.up_to_comment() + "half a comm");
  ASSERT_TRUE(wait_row(15, "Comments:? half a comm" + bar(57)));
  s.kill(SIGKILL);
  EXPECT_EQ(s.wait_exit(), ExitStatus::killed_by(SIGKILL));
  EXPECT_EQ(file(), std::string(kExistingRide) + kSunnyRide + kSunnyRide);
}

TEST_F(AddRides, PastedUtf8EscapesAndC1BytesInACommentAreStoredAsShown) {
  start_form();
  s.send(kSunny.up_to_comment());
  ASSERT_TRUE(wait_for_comment_prompt());
  // é and ü have code page 437 bytes; € and the emoji have none and are
  // dropped; a colour sequence, a title string, a bracketed-paste marker,
  // C1 bytes raw and UTF-8 encoded, and a lone continuation byte are not
  // text. A typed double quote is kept on the screen and stored as an
  // apostrophe, and Ctrl+A types its byte.
  s.send(
      "Caf\xC3\xA9 \x1b[31mred\x1b[0m \xE2\x82\xAC\xF0\x9F\x9A\xB2 \x1b]0;title\x07"
      "\x1b[200~\x9b"
      "2J\xC2\x9b\xC2\x85\x85 \"\xC3\xBC\" \x01!");
  const std::string typed = "Caf\x82 red  2J \"\x81\" \x01!";
  ASSERT_TRUE(
      wait_row(15, "Comments:? " + glyphs(typed) + bar(68 - static_cast<int>(typed.size()))));
  s.send("\r");
  ASSERT_TRUE(wait_for_empty_form());
  EXPECT_EQ(file(), "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Caf\x82 red  2J '\x81' \x01!\"\r\n");
  EXPECT_TRUE(only_own_sequences(s.raw_output()));
}

// A flood of mixed pasted bytes into the date (stored whole) and the comment:
// the line never holds more than 255 bytes, the program survives, the file
// gets one whole line, and the stored date is what the screen showed.
TEST_F(AddRides, FloodOfHostilePasteStaysOneWholeLine) {
  const std::vector<std::string> pieces = {
      "ab",
      "Z9",
      " ",
      "\xC3\xA9",
      "\xE2\x96\x93",
      "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80",
      "\x9b",
      "\x85",
      "\xC2\x9b",
      "\xFF",
      "\xC3",
      "\x1b[31m",
      "\x1b[2J",
      "\x1b]2;x\x07",
      "\x1bP1$r\x1b\\",
      "\"",
      "\x1a",
      "\x01",
      "~",
      "\x1b[1;5C",
      "\x1b[D",
  };
  std::string paste;
  unsigned seed = 12345;
  while (paste.size() < 1500) {
    seed = seed * 1103515245u + 12345u;
    paste += pieces[(seed >> 16) % pieces.size()];
  }
  start_form();
  s.send("X" + paste);
  // The date line starts in column 16; 255 bytes end in column 30 of row 11.
  ASSERT_TRUE(
      s.wait_until([&] { return s.bells() > 0; }, kDefaultTimeout, "the bell of a full line"));
  // Ins after the paste shows the block cursor once all of the paste before
  // it has been taken; a second Ins goes back to replacing.
  s.send(Key::End);
  s.send(Key::Ins);
  ASSERT_TRUE(
      s.wait_until([&] { return s.cursor_shape() == 1; }, kDefaultTimeout, "the paste taken"));
  s.send(Key::Ins);
  ASSERT_TRUE(
      s.wait_until([&] { return s.cursor_shape() == 2; }, kDefaultTimeout, "replacing again"));
  EXPECT_EQ(s.cursor_row(), 11) << s.dump();
  EXPECT_EQ(s.cursor_col(), 31);
  std::vector<std::string> shown;  // the cells of the date line, in order
  for (int i = 0; i < 255; ++i) shown.push_back(s.text(8 + (15 + i) / 80, (15 + i) % 80 + 1, 1));
  s.send("\r" + kSunny.numbers());
  // The numbers stand on rows 12 to 16, so the bar covers the fourth.
  ASSERT_TRUE(wait_row(16, "Time:? 1.5"));
  ASSERT_TRUE(wait_row(15, "Comments:? " + bar(68)));
  s.send("X" + paste + "\r");
  ASSERT_TRUE(wait_for_empty_form());
  ASSERT_TRUE(s.running());

  std::string data = file();
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data.substr(data.size() - 2), "\r\n");
  EXPECT_EQ(data.find("\r\n"), data.size() - 2) << "one line";
  ASSERT_EQ(data[0], '"');
  size_t date_end = data.find('"', 1);
  ASSERT_NE(date_end, std::string::npos);
  std::string date = data.substr(1, date_end - 1);
  EXPECT_EQ(date.size(), 255u);
  EXPECT_EQ(date.find('\x1a'), std::string::npos);
  EXPECT_EQ(date[0], 'X');
  // Each stored byte is the one shown in its cell, except that a typed
  // double quote is stored as an apostrophe and Ctrl+Z as a blank.
  for (size_t i = 0; i < date.size(); ++i) {
    const std::string& cell = shown[i];
    const bool same = cell == glyphs(date.substr(i, 1)) || (date[i] == '\'' && cell == "\"") ||
                      (date[i] == ' ' && cell == glyphs("\x1a"));
    EXPECT_TRUE(same) << "byte " << i << " stored as " << int(static_cast<unsigned char>(date[i]))
                      << ", shown as " << cell;
  }
  std::string rest = data.substr(date_end);
  std::string numbers = "\",25.5,1234.5,20.25,12.5,1.5,\"";
  ASSERT_EQ(rest.substr(0, numbers.size()), numbers);
  std::string comment = rest.substr(numbers.size(), rest.size() - numbers.size() - 3);
  EXPECT_EQ(rest.substr(rest.size() - 3), "\"\r\n");
  EXPECT_EQ(comment.size(), 69u);
  EXPECT_EQ(comment.find('"'), std::string::npos);
  EXPECT_EQ(comment.find('\x1a'), std::string::npos);
  EXPECT_TRUE(only_own_sequences(s.raw_output()));
}

TEST_F(AddRides, EnterInsideATwoRowDateLeavesItsSecondRowUnderTheNextPrompt) {
  std::string date;
  for (int i = 0; i < 100; ++i) date += static_cast<char>('a' + i % 26);
  start_form();
  s.send(date);
  s.send(Key::Home);
  ASSERT_TRUE(wait_row(9, date.substr(65)));
  s.send("\r");
  // The line ends at the edit position on row 8: the next prompt is written
  // over the date's second row and the rest of it stays.
  ASSERT_TRUE(wait_row(9, "Maximum Speed:? " + date.substr(65 + 16)));
  EXPECT_TRUE(s.wait_for_cursor(9, 17));
  s.send("1\r2\r3\r4\r5\rok\r");
  ASSERT_TRUE(wait_for_empty_form());
  EXPECT_EQ(file(), "\"" + date + "\",1,2,3,4,5,\"ok\"\r\n");
}

// ESC ESC within the ESC timeout is Alt+Esc, which the line editor ignores:
// the typed line stays, whether the two bytes come in one read or in two.
class AltEscInLine : public AddRides, public ::testing::WithParamInterface<bool> {};

TEST_P(AltEscInLine, KeepsTheTypedLine) {
  start_form();
  s.send("abc");
  ASSERT_TRUE(wait_row(8, "Date of Ride:? abc"));
  send_alt_esc(s, GetParam());
  s.send("d");
  ASSERT_TRUE(wait_row(8, "Date of Ride:? abcd"));
  EXPECT_TRUE(s.wait_for_cursor(8, 20));
  // One Esc on its own still erases the line.
  s.send(Key::Esc);
  ASSERT_TRUE(wait_row(8, "Date of Ride:? "));
}

INSTANTIATE_TEST_SUITE_P(Reads, AltEscInLine, ::testing::Values(false, true),
                         [](const auto& case_info) {
                           return case_info.param ? "TwoReads" : "OneRead";
                         });

TEST_F(AddRides, CursorMarkFollowsTheInsertFlag) {
  start_form();
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.cursor_shape(), 2) << "underline while replacing";
  s.send(Key::Ins);
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_shape() == 1; }, kDefaultTimeout,
                           "a block while inserting"));
  s.send("b");
  s.send(Key::Home);
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_shape() == 2; }, kDefaultTimeout,
                           "Home switches back to replacing"));
  s.send("a\r");
  ASSERT_TRUE(wait_row(9, "Maximum Speed:? "));
  EXPECT_TRUE(s.row_is(8, "Date of Ride:? a"));
}

// A directory in place of the data file cannot be opened for appending, not
// even by root: the report follows the date, before the first number.
TEST_F(AddRides, DataFileThatCannotBeOpenedEndsWithTheReportAfterTheDate) {
  start_form(kExistingRide);
  s.send(kSunny.all());
  ASSERT_TRUE(wait_for_file(std::string(kExistingRide) + kSunnyRide));
  ASSERT_TRUE(wait_for_empty_form());
  std::filesystem::rename(s.dir() / kFile, s.dir() / "saved.dat");
  std::filesystem::create_directory(s.dir() / kFile);
  s.send("7-1-91\r");
  EXPECT_EQ(wait_for_report_message(s), "Path/File access error") << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1));
  EXPECT_EQ(s.dir().read_file("saved.dat"), std::string(kExistingRide) + kSunnyRide);
}

// Bytes sent for one typed key at the end of a comment: one glyph and what
// the cursor needs. A frame that repaints the row or the screen is a fault.
TEST_F(AddRides, TypingAtTheEndOfALineSendsLittle) {
  start_form();
  s.send(kSunny.up_to_comment() + "Sunny and warm");
  ASSERT_TRUE(wait_row(15, "Comments:? Sunny and warm" + bar(54)));
  const int keys = 20;
  size_t before = s.raw_output().size();
  for (int i = 0; i < keys; ++i) {
    s.send("k");
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == 26 + i + 1; }, kDefaultTimeout,
                             "the cursor after a key"));
  }
  // Whatever the keys sent later still counts.
  ASSERT_TRUE(s.settle());
  double per_key = static_cast<double>(s.raw_output().size() - before) / keys;
  std::printf("bytes sent per typed key at the end of a line: %.1f\n", per_key);
  RecordProperty("bytes_per_key", std::to_string(per_key));
  EXPECT_LT(per_key, 200.0);
}

}  // namespace
}  // namespace velotrak::e2e
