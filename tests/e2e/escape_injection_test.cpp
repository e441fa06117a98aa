// No byte from a data file or from typed input reaches the terminal as a
// control: ESC, CSI (7-bit and the 8-bit 0x9B), OSC, DCS and the C1 bytes
// 0x80-0x9F are shown as their glyphs. The whole output stream is parsed:
// every escape sequence in it must be one the program itself writes.

#include <signal.h>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

const char kFile[] = "RideInfo.dat";

// The view of one ride stands to its last row: its hint on row 17, below it
// the rows the menu left, cleared.
::testing::AssertionResult one_ride_shown(const TerminalSession& s) {
  if (auto r = s.row_is(17, "Press any key to continue..."); !r) return r;
  for (int row = 18; row <= 25; ++row) {
    if (auto r = s.row_is(row, ""); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

// What a stored ride may carry: erase, title (OSC with ST and in 8 bits),
// 8-bit CSI, DCS in both forms, reset, cursor save and every C1 byte.
std::string hostile_date() {
  return "\x1b[2J\x1b]0;pwn\x1b\\\x9b"
         "1;31m\x9d"
         "0;t\x9c";
}
std::string hostile_comment() {
  std::string c =
      "\x90"
      "1$r\x9c\x1bPq\x1b\\";
  for (int b = 0x80; b <= 0x9f; ++b) c += static_cast<char>(b);
  c += "\x1b"
       "c\x1b"
       "7";
  return c;
}

TEST_F(VelotrakTest, StoredSequencesAreShownAsGlyphsAlsoOnTheScreenLeftAtABreak) {
  const std::string date = hostile_date(), comment = hostile_comment();
  s.dir().write_file(kFile, "\"" + date + "\",1,2,3,4,5,\"" + comment + "\"\r\n");
  start_at_menu();
  s.send("v");
  ASSERT_TRUE(s.wait_for([&] { return one_ride_shown(s); }));
  // Nothing erased; the sequences stand as their code page 437 glyphs.
  EXPECT_TRUE(screen_is(s, "view_of_stored_sequences"));
  EXPECT_TRUE(only_own_sequences(s.raw_output()));

  // The break end writes the last screen's text on the normal screen: the
  // same glyphs, again no control.
  // The signal is taken in the pause's wait, before the key can be read.
  s.kill(SIGINT);
  s.send("x");
  ASSERT_GT(wait_for_closing_prompt(s), 0);
  EXPECT_GT(row_starting_with(s, "Comments:           " + glyphs(comment)), 0) << s.dump();
  s.send("y");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
  EXPECT_TRUE(only_own_sequences(s.raw_output()));
  EXPECT_TRUE(terminal_given_back(s));
}

// Typed (pasted) input: OSC and DCS strings are not text and go whole; a raw
// 8-bit CSI is no UTF-8 and goes; the glyphs of the C1 range (¢ is 0x9B, ¥
// 0x9D, É 0x90, Ç 0x80) are typed as those bytes, stored, and shown back
// as glyphs.
TEST_F(VelotrakTest, TypedSequencesAndC1GlyphsNeverReachTheTerminalRaw) {
  start_at_menu();
  s.send("a");
  ASSERT_TRUE(
      s.wait_until([&] { return s.row_is(8, "Date of Ride:? "); }, kDefaultTimeout, "the date"));
  const int bells_before = s.bells();
  s.send(
      "A\x1b]0;title\x07"
      "B\x1b]52;c;aGk=\x1b\\"
      "C\x1bP+q544e\x1b\\"
      "D\x9b"
      "2J\xC2\x9b"
      "E\xC2\xA2[2J\xC2\xA5]0;x\xC3\x89\xC3\x87");
  const std::string typed = "ABCD2JE\x9b[2J\x9d]0;x\x90\x80";
  // A bell would follow the cells of its key's frame in the same write.
  ASSERT_TRUE(s.wait_for_text(8, "Date of Ride:? " + glyphs(typed), 1));
  EXPECT_EQ(s.bells(), bells_before) << "the BEL that ends an OSC is no key";
  s.send("\r1\r2\r3\r4\r5\r\xC2\xA2\xC2\xA5\xC3\x89\r");
  ASSERT_TRUE(s.wait_until([&] { return s.dir().read_file(kFile).value_or("") != ""; },
                           kDefaultTimeout, "the ride"));
  EXPECT_EQ(s.dir().read_file(kFile), "\"" + typed + "\",1,2,3,4,5,\"\x9b\x9d\x90\"\r\n");
  s.send("END\r");
  ASSERT_TRUE(wait_for_menu());

  s.send("v");
  ASSERT_TRUE(s.wait_for([&] { return one_ride_shown(s); }));
  EXPECT_TRUE(screen_is(s, "view_of_typed_sequences"));
  s.send("  q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
  EXPECT_TRUE(only_own_sequences(s.raw_output()));
}

}  // namespace
}  // namespace velotrak::e2e
