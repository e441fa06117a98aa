// Options V and P: the rides of the current file one screen at a time, and
// the printout sent to the printer channel (a file, a spooler pipe or a
// device named by VELOTRAK_PRINTER).

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

const char kHint[] = "Press any key to continue...";
const char kEndMessage[] = "*** There are no more entries ***";
const char kConfirm[] = "Enter P to print or R to return to the main menu:? ";

// A ride as stored, with its numbers in the display form (sign position,
// digits, one blank) that both the screen and the printer show.
struct Ride {
  std::string date;
  std::vector<std::string> shown;  // five display forms
  std::string comments;
  std::string line;  // the line in the data file
};

// 65 bytes: too long for the 60 columns behind the screen's label and the
// 61 behind the printer's.
const std::string kLongComment =
    "Headwind all the way out, tailwind back; stopped twice for water.";

const std::vector<Ride>& three_rides() {
  // clang-format off
  static const std::vector<Ride> rides = {
      {"06-12-91", {" 25.5 ", " 1234.5 ", " 20.25 ", " 12.5 ", " 1.5 "}, "Sunny",
       "\"06-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n"},
      {"06-13-91", {"-3 ", " 0 ", " .5 ", " 1E+07 ", " 1.234568E-02 "}, kLongComment,
       "\"06-13-91\",-3,0,.5,1E+07,1.234568E-02,\"" + kLongComment + "\"\r\n"},
      {"", {" 1.234568E+07 ", "-.5 ", " 0 ", " 0 ", " 0 "}, "last",
       "\"\",12345678,-.5,0,0,0,\"last\"\r\n"},
  };
  // clang-format on
  return rides;
}

std::string file_of(const std::vector<Ride>& rides) {
  std::string bytes;
  for (const Ride& r : rides) bytes += r.line;
  return bytes;
}

// Rows 5 to 25 of the screen that shows one ride while the key is awaited.
std::vector<std::string> ride_screen(int number, const Ride& r) {
  static const char* const kLabels[] = {
      "Maximum Speed:     ", "Odometer Reading:  ", "Trip Distance:     ", "Average Speed:     ",
      "Total Time:        "};
  std::vector<std::string> rows = {"", "Record # " + std::to_string(number), ""};
  // A text of more than 60 bytes starts on the row below its label.
  auto text_rows = [&](const std::string& label, const std::string& text) {
    if (text.size() > 60) {
      rows.push_back(label);
      rows.push_back(text);
    } else {
      rows.push_back(label + text);
    }
  };
  text_rows("Date:               ", r.date);
  for (int i = 0; i < 5; ++i) rows.push_back(kLabels[i] + r.shown[static_cast<size_t>(i)]);
  text_rows("Comments:           ", r.comments);
  rows.push_back("");
  rows.push_back("");
  rows.push_back(kHint);
  while (rows.size() < 21) rows.push_back("");
  return rows;
}

::testing::AssertionResult work_area_is(const TerminalSession& s,
                                        const std::vector<std::string>& rows) {
  for (int row = 5; row <= 25; ++row) {
    if (auto r = s.row_is(row, rows[static_cast<size_t>(row - 5)]); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

// Every cell of rows from..to in colour 7, not blinking.
::testing::AssertionResult plain_colour(const TerminalSession& s, int from, int to) {
  for (int row = from; row <= to; ++row) {
    for (int col = 1; col <= 80; ++col) {
      Cell c = s.cell(row, col);
      if (c.glyph == " ") continue;
      if (c.fg != 7 || c.blink) {
        return ::testing::AssertionFailure()
               << "cell " << row << "," << col << " colour " << c.fg << (c.blink ? " blink" : "");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The end screen of V: the message on row 11 (blinking red), the hint on
// row 24 after the scroll, everything else in the work area blank.
::testing::AssertionResult end_screen_shown(const TerminalSession& s) {
  std::vector<std::string> rows(21);
  rows[11 - 5] = kEndMessage;
  rows[24 - 5] = kHint;
  if (auto r = work_area_is(s, rows); !r) return r;
  for (int col = 1; col <= 33; ++col) {
    Cell c = s.cell(11, col);
    if (c.fg != 4 || !c.blink) {
      return ::testing::AssertionFailure() << "row 11 col " << col << " colour " << c.fg
                                           << (c.blink ? " blink" : " steady") << "\n"
                                           << s.dump();
    }
  }
  if (auto r = plain_colour(s, 24, 24); !r) return r << "\n" << s.dump();
  return header_shown(s);
}

// The printout for the rides of the file, dated `date`.
std::string printout(const std::string& date, const std::string& file_name,
                     const std::vector<Ride>& rides) {
  static const char* const kLabels[] = {
      "Maximum Speed:    ", "Odometer Reading: ", "Trip Distance:    ", "Average Speed:    ",
      "Total Time:       "};
  std::string out;
  out += "---------------------- VELOTRAK ----------------------\r\n";
  out += "\r\n";
  out += "Date printed:  " + date + "\r\n";
  out += "Filename:      " + file_name + "\r\n";
  out += "\r\n";
  out += "Velotrak contents:\r\n";
  out += "\r\n";
  for (const Ride& r : rides) {
    out += "Date:              " + r.date + "\r\n";
    for (int i = 0; i < 5; ++i) out += kLabels[i] + r.shown[static_cast<size_t>(i)] + "\r\n";
    // Behind the 19-byte label 61 columns are left; a longer comment gets
    // its own line, the label keeping its trailing blanks.
    if (r.comments.size() > 61) {
      out += "Comments:          \r\n" + r.comments + "\r\n";
    } else {
      out += "Comments:          " + r.comments + "\r\n";
    }
    out += "\r\n";
  }
  out += "\x0c\r\n";
  return out;
}

// The printout made between two readings of the date (a run may pass
// midnight): equal to the printout for one of them.
::testing::AssertionResult is_printout(const std::optional<std::string>& actual,
                                       const std::string& date_before,
                                       const std::string& date_after,
                                       const std::vector<Ride>& rides,
                                       const std::string& file_name = "RideInfo.dat") {
  if (!actual) return ::testing::AssertionFailure() << "nothing was printed";
  if (*actual == printout(date_before, file_name, rides) ||
      *actual == printout(date_after, file_name, rides)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "printout\n  expected [" << printout(date_after, file_name, rides) << "]\n  actual   ["
         << *actual << "]";
}

class ViewPrint : public VelotrakTest {
 protected:
  // Starts at the menu with a printer file in the session's directory.
  void start_with_printer_file() {
    s.set_env("VELOTRAK_PRINTER", (s.dir() / "lpt1.prn").string());
    start_at_menu();
  }
  // P at the menu; waits for the confirmation prompt.
  void open_print_option() {
    s.send("P");
    ASSERT_TRUE(s.wait_for_text(25, kConfirm, 1));
    ASSERT_TRUE(s.wait_for_cursor(25, static_cast<int>(std::strlen(kConfirm)) + 1));
  }
  void answer(const std::string& text) {
    s.send(text);
    s.send(Key::Enter);
  }
  void quit() {
    s.send("q");
    EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  }
};

// ---------------------------------------------------------------- viewing

TEST_F(ViewPrint, ViewShowsEachRideOnItsOwnScreenThenTheEndMessage) {
  s.dir().write_file("RideInfo.dat", file_of(three_rides()));
  start_at_menu();
  s.send("V");
  for (int n = 1; n <= 3; ++n) {
    const std::vector<std::string> rows = ride_screen(n, three_rides()[static_cast<size_t>(n - 1)]);
    ASSERT_TRUE(s.wait_for([&] { return work_area_is(s, rows); }));
    EXPECT_TRUE(plain_colour(s, 5, 25)) << s.dump();
    EXPECT_TRUE(header_shown(s));
    // q ends the pause; were it passed on, the menu would end the program.
    s.send("q");
  }
  ASSERT_TRUE(s.wait_for([&] { return end_screen_shown(s); }));
  s.send("q");
  ASSERT_TRUE(wait_for_menu()) << s.dump();
  EXPECT_TRUE(s.running());
  EXPECT_EQ(s.dir().read_file("RideInfo.dat"), file_of(three_rides()));
  quit();
}

TEST_F(ViewPrint, ViewOfAnEmptyFileShowsOnlyTheEndMessage) {
  start_at_menu();
  s.send("v");
  ASSERT_TRUE(s.wait_for([&] { return end_screen_shown(s); }));
  s.send("q");
  ASSERT_TRUE(wait_for_menu()) << s.dump();
  quit();
}

// Between two ride screens only the cells that changed are sent: for rides
// of the same shape that is the record number, the values that differ and
// the cursor moves, far less than the 21 rows of the work area.
TEST_F(ViewPrint, ViewRepaintsOnlyTheChangedCellsPerRide) {
  constexpr int kRides = 12;
  std::vector<Ride> rides;
  for (int i = 0; i < kRides; ++i) {
    const std::string date = "06-" + std::to_string(10 + i) + "-91";
    const std::string speed = std::to_string(20 + i) + ".5";
    const std::string odometer = std::to_string(1200 + 17 * i) + ".5";
    const std::string comment = "ride " + std::to_string(i);
    rides.push_back(
        {date,
         {" " + speed + " ", " " + odometer + " ", " 20.25 ", " 12.5 ", " 1.5 "},
         comment,
         "\"" + date + "\"," + speed + "," + odometer + ",20.25,12.5,1.5,\"" + comment + "\"\r\n"});
  }
  s.dir().write_file("RideInfo.dat", file_of(rides));
  start_at_menu();
  s.send("V");
  size_t before = 0;
  size_t total = 0;
  for (int n = 1; n <= kRides; ++n) {
    // The whole screen stands: its frame has been read to the end.
    const std::vector<std::string> rows = ride_screen(n, rides[static_cast<size_t>(n - 1)]);
    ASSERT_TRUE(s.wait_for([&] { return work_area_is(s, rows); }));
    size_t sent = s.raw_output().size() - before;
    before = s.raw_output().size();
    if (n > 1) {
      total += sent;
      EXPECT_LT(sent, 400u) << "ride " << n << " repainted more than its changed cells";
    }
    s.send(" ");
  }
  std::cout << "[ figure ] terminal bytes per ride screen: " << total / (kRides - 1) << "\n";
  RecordProperty("bytes_per_ride", static_cast<int>(total / (kRides - 1)));
  ASSERT_TRUE(s.wait_for_text(11, kEndMessage, 1));
  s.send(" ");
  ASSERT_TRUE(wait_for_menu());
  quit();
}

// The last line lacks its number fields: the rides before it are shown, then
// reading the next ride meets the end of the data.
TEST_F(ViewPrint, ViewOfATruncatedLastRideEndsWithTheReport) {
  std::vector<Ride> two(three_rides().begin(), three_rides().begin() + 2);
  s.dir().write_file("RideInfo.dat", file_of(two) + "\"06-15-91\",1,2");
  start_at_menu();
  s.send("V");
  for (int n = 1; n <= 2; ++n) {
    const std::vector<std::string> rows = ride_screen(n, two[static_cast<size_t>(n - 1)]);
    ASSERT_TRUE(s.wait_for([&] { return work_area_is(s, rows); }));
    s.send(" ");
  }
  EXPECT_EQ(wait_for_report_message(s), "Input past end of file") << s.dump();
  EXPECT_EQ(row_starting_with(s, "Record # 3"), 0) << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1)) << s.dump();
}

// ---------------------------------------------------------------- printing

TEST_F(ViewPrint, PrintSendsHeadingEveryRideAndFormFeedThenReturnsAtOnce) {
  s.dir().write_file("RideInfo.dat", file_of(three_rides()));
  start_with_printer_file();
  open_print_option();
  std::vector<std::string> rows(21);
  rows[6 - 5] = "This option sends the contents of RideInfo.dat to your printer.";
  rows[25 - 5] = kConfirm;
  EXPECT_TRUE(work_area_is(s, rows));
  EXPECT_TRUE(header_shown(s));
  EXPECT_FALSE(s.dir().exists("lpt1.prn")) << "the printer is opened by the first byte";

  std::string before = today_utc();
  answer("p");
  // No key is asked for at the end: the menu follows the printout.
  ASSERT_TRUE(wait_for_menu()) << s.dump();
  std::string after = today_utc();
  EXPECT_TRUE(is_printout(s.dir().read_file("lpt1.prn"), before, after, three_rides()));
  quit();
}

TEST_F(ViewPrint, PrintOfAnEmptyFileSendsTheHeadingAndTheFormFeed) {
  start_with_printer_file();
  open_print_option();
  std::string before = today_utc();
  answer("P");
  ASSERT_TRUE(wait_for_menu()) << s.dump();
  std::string after = today_utc();
  EXPECT_TRUE(is_printout(s.dir().read_file("lpt1.prn"), before, after, {}));
  quit();
}

// Any answer but P or p returns to the menu without opening the data file
// (it has been removed, so opening it would end the program) or the printer.
class OtherAnswer : public ViewPrint, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherAnswer, PrintsNothing) {
  start_with_printer_file();
  std::filesystem::remove(s.dir() / "RideInfo.dat");
  open_print_option();
  answer(GetParam());
  ASSERT_TRUE(wait_for_menu()) << s.dump();
  EXPECT_TRUE(s.running());
  EXPECT_FALSE(s.dir().exists("lpt1.prn"));
  quit();
}

INSTANTIATE_TEST_SUITE_P(Answers, OtherAnswer,
                         ::testing::Values("R", "r", "", "x", "pp", "Print", "q"));

// The data file is opened before the heading: a missing file ends the run
// with nothing printed.
TEST_F(ViewPrint, PrintOfAMissingFileEndsBeforeTheHeading) {
  start_with_printer_file();
  std::filesystem::remove(s.dir() / "RideInfo.dat");
  open_print_option();
  answer("p");
  EXPECT_EQ(wait_for_report_message(s), "File not found") << s.dump();
  EXPECT_FALSE(s.dir().exists("lpt1.prn"));
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1));
}

TEST_F(ViewPrint, PrinterOutOfPaperEndsWithTheReport) {
  s.dir().write_file("RideInfo.dat", file_of(three_rides()));
  s.set_env("VELOTRAK_PRINTER", "/dev/full");
  start_at_menu();
  open_print_option();
  answer("p");
  EXPECT_EQ(wait_for_report_message(s), "Out of paper") << s.dump();
  EXPECT_TRUE(s.running()) << "the closing prompt waits for a key";
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1)) << s.dump();
  EXPECT_EQ(s.dir().read_file("RideInfo.dat"), file_of(three_rides()));
}

struct AbsentPrinter {
  const char* name;
  bool unset;  // VELOTRAK_PRINTER unset: the parallel port /dev/lp0
};

void PrintTo(const AbsentPrinter& p, std::ostream* os) { *os << p.name; }

class NoPrinter : public ViewPrint, public ::testing::WithParamInterface<AbsentPrinter> {};

TEST_P(NoPrinter, EndsWithDeviceUnavailable) {
  if (GetParam().unset) {
    if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "/dev/lp0 exists on this machine";
    s.unset_env("VELOTRAK_PRINTER");
  } else {
    s.set_env("VELOTRAK_PRINTER", (s.dir() / "no-such-dir" / "lpt1").string());
  }
  s.dir().write_file("RideInfo.dat", file_of(three_rides()));
  start_at_menu();
  open_print_option();
  answer("p");
  EXPECT_EQ(wait_for_report_message(s), "Device unavailable") << s.dump();
  EXPECT_FALSE(std::filesystem::exists(s.dir() / "no-such-dir"));
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1)) << s.dump();
  if (GetParam().unset && std::filesystem::is_regular_file("/dev/lp0")) {
    // The missing port was created as a file: remove it again, so that it
    // does not stand for a printer in later runs.
    std::filesystem::remove("/dev/lp0");
    ADD_FAILURE() << "printing created /dev/lp0 as a regular file";
  }
}

INSTANTIATE_TEST_SUITE_P(Printers, NoPrinter,
                         ::testing::Values(AbsentPrinter{"ParallelPort", true},
                                           AbsentPrinter{"MissingDirectory", false}),
                         [](const ::testing::TestParamInfo<AbsentPrinter>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Headless runs: P answered p, so many times, then q.
HeadlessResult print_headless(const ScratchDir& dir, const std::string& printer, int printouts) {
  Environment env;
  env.set("TZ", "UTC");
  env.set("VELOTRAK_PRINTER", printer);
  std::string keys = "x";
  for (int i = 0; i < printouts; ++i) keys += "pp\r";
  keys += "q";
  return run_headless(dir, keys, env);
}

TEST(PrinterChannel, SpoolerPipeReceivesTheSameBytesAsAFile) {
  ScratchDir file_run, pipe_run;
  file_run.write_file("RideInfo.dat", file_of(three_rides()));
  pipe_run.write_file("RideInfo.dat", file_of(three_rides()));
  std::string before = today_utc();
  HeadlessResult by_file = print_headless(file_run, (file_run / "lpt1.prn").string(), 1);
  HeadlessResult by_pipe = print_headless(pipe_run, "|cat > spooled.prn", 1);
  std::string after = today_utc();
  ASSERT_TRUE(by_file.status && by_pipe.status) << "timed out";
  EXPECT_EQ(*by_file.status, ExitStatus::exit_code(0)) << by_file.out;
  EXPECT_EQ(*by_pipe.status, ExitStatus::exit_code(0)) << by_pipe.out;
  EXPECT_TRUE(is_printout(file_run.read_file("lpt1.prn"), before, after, three_rides()));
  EXPECT_EQ(pipe_run.read_file("spooled.prn"), file_run.read_file("lpt1.prn"));
}

// The channel stays open between printouts and adds nothing between them
// (each printout is a job of its own for a spooler, which appends here).
TEST(PrinterChannel, TwoPrintoutsInOneRunFollowEachOther) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", three_rides()[0].line);
  std::string before = today_utc();
  HeadlessResult run = print_headless(dir, "|cat >> spooled.prn", 2);
  std::string after = today_utc();
  ASSERT_TRUE(run.status) << "timed out";
  EXPECT_EQ(*run.status, ExitStatus::exit_code(0)) << run.out;
  std::vector<Ride> one = {three_rides()[0]};
  auto printed = dir.read_file("spooled.prn");
  ASSERT_TRUE(printed);
  const std::string a = printout(before, "RideInfo.dat", one);
  const std::string b = printout(after, "RideInfo.dat", one);
  EXPECT_TRUE(*printed == a + a || *printed == a + b || *printed == b + b) << *printed;
}

// ---------------------------------------------------------------- stored control bytes

// A ride whose date and comment hold an escape-sequence query (CSI 6n), a
// window-title OSC, 8-bit CSI/DCS/ST and NEL: the screen shows glyphs, the
// terminal receives nothing it could act on, and the printer gets the bytes
// as stored.
TEST_F(ViewPrint, StoredEscapeSequencesReachTheScreenAsGlyphsAndThePrinterRaw) {
  const std::string date = "\x1b[6n\x1b]0;PWNED\x1b\\";
  const std::string comment =
      "\x9b"
      "2J\x90q\x9c\x85\x1b[31mX";
  const std::string line = "\"" + date + "\",1,2,3,4,5,\"" + comment + "\"\r\n";
  s.dir().write_file("RideInfo.dat", line);
  start_with_printer_file();
  s.send("V");
  const Ride shown{glyphs(date), {" 1 ", " 2 ", " 3 ", " 4 ", " 5 "}, glyphs(comment), line};
  const std::vector<std::string> rows = ride_screen(1, shown);
  ASSERT_TRUE(s.wait_for([&] { return work_area_is(s, rows); }));
  EXPECT_TRUE(s.row_is(8, "Date:               ←[6n←]0;PWNED←\\"));
  EXPECT_TRUE(s.row_is(14, "Comments:           ¢2JÉq£à←[31mX"));
  EXPECT_EQ(s.cell(8, 21).glyph, "\u2190");
  EXPECT_EQ(s.cell(14, 21).glyph, "\u00a2");
  EXPECT_TRUE(plain_colour(s, 5, 25)) << "the stored SGR changed no colour\n" << s.dump();
  EXPECT_TRUE(only_own_sequences(s.raw_output()));
  s.send(" ");
  ASSERT_TRUE(s.wait_for_text(11, kEndMessage, 1));
  s.send(" ");
  ASSERT_TRUE(wait_for_menu());

  open_print_option();
  std::string before = today_utc();
  answer("p");
  ASSERT_TRUE(wait_for_menu()) << s.dump();
  std::string after = today_utc();
  Ride stored{date, {" 1 ", " 2 ", " 3 ", " 4 ", " 5 "}, comment, line};
  EXPECT_TRUE(is_printout(s.dir().read_file("lpt1.prn"), before, after, {stored}));
  quit();
  EXPECT_TRUE(only_own_sequences(s.raw_output()));
}

}  // namespace
}  // namespace velotrak::e2e
