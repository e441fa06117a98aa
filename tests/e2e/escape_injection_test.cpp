// No byte from a data file or from typed input reaches the terminal as a
// control: ESC, CSI (7-bit and the 8-bit 0x9B), OSC, DCS and the C1 bytes
// 0x80-0x9F are shown as their glyphs. The whole output stream is parsed:
// every escape sequence in it must be one the program itself writes.

#include <signal.h>

#include <cstdio>

#include "compat_support.h"
#include "base/cp437.h"

namespace velotrak::e2e {
namespace {

const char kFile[] = "RideInfo.dat";

std::string glyphs(const std::string& bytes) {
  std::string out;
  for (char c : bytes) append_glyph_utf8(out, static_cast<std::uint8_t>(c));
  return out;
}

std::string shown_bytes(const std::string& out, size_t at) {
  std::string context;
  for (size_t j = at > 24 ? at - 24 : 0; j < std::min(out.size(), at + 24); ++j) {
    unsigned char d = static_cast<unsigned char>(out[j]);
    char hex[8];
    std::snprintf(hex, sizeof hex, d >= 0x20 && d < 0x7f ? "%c" : "\\x%02X", d);
    context += hex;
  }
  return context;
}

// The sequences the program writes: CSI with decimal parameters ending in
// H, m, A to D or J (cursor, colour, erase); the private modes 25, 1049 and
// 7 set or reset; the cursor shape (CSI digit SP q). Besides them only CR,
// LF, BS and BEL, and UTF-8 text without C1 code points.
::testing::AssertionResult only_own_sequences(const std::string& out) {
  auto fail = [&](size_t at, const std::string& why) {
    return ::testing::AssertionFailure() << why << " at byte " << at << " of " << out.size()
                                         << ": " << shown_bytes(out, at);
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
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
        own = (p == "25" || p == "1049" || p == "7") && (final_byte == 'h' || final_byte == 'l');
      } else if (final_byte == ' ') {
        own = p.size() == 1 && j + 1 < out.size() && out[j + 1] == 'q';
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
      const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3
                            : c >= 0xC2 && c <= 0xDF ? 2 : 0;
      if (length == 0 || i + length > out.size()) return fail(i, "byte outside UTF-8 (C1?)");
      char32_t cp = c & (0x7f >> length);
      for (size_t k = 1; k < length; ++k) {
        const unsigned char d = static_cast<unsigned char>(out[i + k]);
        if ((d & 0xC0) != 0x80) return fail(i, "broken UTF-8");
        cp = (cp << 6) | (d & 0x3f);
      }
      if (cp >= 0x80 && cp <= 0x9f) return fail(i, "C1 control as UTF-8");
      i += length;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(OwnSequences, CatchesForeignSequencesAndC1Bytes) {
  EXPECT_TRUE(only_own_sequences("\x1b[?1049h\x1b[?25l\x1b[0m\x1b[5;12H\x1b[4 q\x1b[3Dab\r\n\x07"
                                 "\xE2\x86\x90\xC3\x87"));
  for (const char* bad : {"\x1b]0;t\x07", "\x1bP1$r\x1b\\", "\x1b" "c", "\x1b[2K", "\x1b[?2004h",
                          "\x9b" "2J", "x\x9d", "\x90", "\xC2\x9B", "\x1b[6n", "\x1b[5;5r", "\x0e"}) {
    EXPECT_FALSE(only_own_sequences(bad)) << shown_bytes(bad, 0);
  }
}

// What a stored ride may carry: erase, title (OSC with ST and in 8 bits),
// 8-bit CSI, DCS in both forms, reset, cursor save and every C1 byte.
std::string hostile_date() {
  return "\x1b[2J\x1b]0;pwn\x1b\\\x9b" "1;31m\x9d" "0;t\x9c";
}
std::string hostile_comment() {
  std::string c = "\x90" "1$r\x9c\x1bPq\x1b\\";
  for (int b = 0x80; b <= 0x9f; ++b) c += static_cast<char>(b);
  c += "\x1b" "c\x1b" "7";
  return c;
}

TEST_F(VelotrakTest, StoredSequencesAreShownAsGlyphsAlsoOnTheScreenLeftAtABreak) {
  const std::string date = hostile_date(), comment = hostile_comment();
  s.dir().write_file(kFile, "\"" + date + "\",1,2,3,4,5,\"" + comment + "\"\r\n");
  start_at_menu();
  s.send("v");
  ASSERT_TRUE(s.wait_for_text(17, "Press any key to continue...", 1));
  ASSERT_TRUE(s.settle());
  EXPECT_TRUE(header_shown(s)) << "nothing erased";
  EXPECT_TRUE(s.row_is(8, "Date:               " + glyphs(date)));
  EXPECT_TRUE(s.row_is(14, "Comments:           " + glyphs(comment)));
  EXPECT_TRUE(only_own_sequences(s.raw_output()));

  // The break end writes the last screen's text on the normal screen: the
  // same glyphs, again no control.
  s.kill(SIGINT);
  ASSERT_TRUE(s.settle());
  s.send("x");
  ASSERT_TRUE(s.wait_until(
      [&] {
        for (int r = 1; r <= s.rows(); ++r)
          if (s.row_text(r).rfind("Hit any key to return to system", 0) == 0) return true;
        return false;
      },
      kDefaultTimeout, "the closing prompt"));
  ASSERT_TRUE(s.settle());
  bool comment_row = false;
  for (int r = 1; r <= s.rows(); ++r) {
    if (s.row_text(r).rfind("Comments:           " + glyphs(comment), 0) == 0) comment_row = true;
  }
  EXPECT_TRUE(comment_row) << s.dump();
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
  ASSERT_TRUE(s.wait_until([&] { return s.row_is(8, "Date of Ride:? "); }, kDefaultTimeout, "the date"));
  const int bells_before = s.bells();
  s.send("A\x1b]0;title\x07" "B\x1b]52;c;aGk=\x1b\\" "C\x1bP+q544e\x1b\\" "D\x9b" "2J\xC2\x9b"
         "E\xC2\xA2[2J\xC2\xA5]0;x\xC3\x89\xC3\x87");
  const std::string typed = "ABCD2JE\x9b[2J\x9d]0;x\x90\x80";
  ASSERT_TRUE(s.wait_for_text(8, "Date of Ride:? " + glyphs(typed), 1));
  ASSERT_TRUE(s.settle());
  EXPECT_EQ(s.bells(), bells_before) << "the BEL that ends an OSC is no key";
  s.send("\r1\r2\r3\r4\r5\r\xC2\xA2\xC2\xA5\xC3\x89\r");
  ASSERT_TRUE(s.wait_until([&] { return s.dir().read_file(kFile).value_or("") != ""; },
                           kDefaultTimeout, "the ride"));
  EXPECT_EQ(s.dir().read_file(kFile), "\"" + typed + "\",1,2,3,4,5,\"\x9b\x9d\x90\"\r\n");
  s.send("END\r");
  ASSERT_TRUE(wait_for_menu());

  s.send("v");
  ASSERT_TRUE(s.wait_for_text(17, "Press any key to continue...", 1));
  ASSERT_TRUE(s.settle());
  EXPECT_TRUE(s.row_is(8, "Date:               " + glyphs(typed)));
  EXPECT_TRUE(s.row_is(14, "Comments:           " + glyphs("\x9b\x9d\x90")));
  EXPECT_TRUE(header_shown(s));
  s.send("  q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
  EXPECT_TRUE(only_own_sequences(s.raw_output()));
}

}  // namespace
}  // namespace velotrak::e2e
