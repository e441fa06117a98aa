// Bytes from the data file reach the terminal only as glyphs: an escape
// sequence, a C1 control or any other control byte stored in a ride is shown,
// never sent raw.

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

TEST_F(VelotrakTest, StoredControlBytesAreShownAsGlyphs) {
  // The date holds an erase-screen sequence; the comment the control bytes
  // that show a glyph, DEL, an 8-bit CSI (0x9B), 0x84 and the shade 0xB2.
  std::string comment =
      "\x01\x02\x03\x04\x05\x06\x08\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17"
      "\x18\x19\x1b\x1c\x7f\x9b\x84\xb2";
  comment.erase(comment.find('\x1c'), 1);  // 28 moves the cursor: not a glyph
  s.dir().write_file("RideInfo.dat", "\"\x1b[2Jx\",1,2,3,4,5,\"" + comment + "\"\r\n");
  start_at_menu();
  s.send("V");
  // The rows above the hint come first in its frame.
  ASSERT_TRUE(s.wait_for_text(17, "Press any key to continue...", 1));
  EXPECT_TRUE(s.row_is(8, "Date:               ←[2Jx"));
  EXPECT_TRUE(s.row_is(14, "Comments:           ☺☻♥♦♣♠◘♫☼►◄↕‼¶§▬↨↑↓←⌂¢ä▓"));
  EXPECT_TRUE(header_shown(s));
  EXPECT_TRUE(only_harmless_control_bytes(s.raw_output()));
  EXPECT_EQ(s.raw_output().find("\x1b[2Jx"), std::string::npos);
  EXPECT_EQ(s.raw_output().find('\x9b'), std::string::npos) << "8-bit CSI sent raw";

  s.send(" ");
  ASSERT_TRUE(s.wait_for_text(11, "*** There are no more entries ***", 1));
  s.send(" ");
  ASSERT_TRUE(wait_for_menu());
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

}  // namespace
}  // namespace velotrak::e2e
