// A terminal smaller than 80x25 shows a notice instead of the grid; once it
// is large enough the grid is drawn in full at the top left.

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

bool notice_shown(const TerminalSession& s) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.row_text(row).find("80x25") != std::string::npos) return true;
  }
  return false;
}

TEST_F(VelotrakTest, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  s.set_size(24, 80);
  s.start();
  ASSERT_TRUE(s.wait_until([&] { return notice_shown(s); }, kDefaultTimeout, "the size notice"));
  EXPECT_EQ(s.row_text(11).find("Velotrak"), std::string::npos) << s.dump();

  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for_text(11, "Velotrak", 35));
  ASSERT_TRUE(s.wait_for_text(13, "Version 1.0", 34));
  EXPECT_FALSE(notice_shown(s)) << s.dump();

  s.resize(25, 79);
  ASSERT_TRUE(s.wait_until([&] { return notice_shown(s); }, kDefaultTimeout, "the notice again"));

  // Larger than needed: the grid stands at the top left, the rest is blank.
  s.resize(30, 100);
  s.send("x");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(header_shown(s));
  for (int row = 26; row <= 30; ++row) EXPECT_TRUE(s.row_is(row, ""));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

}  // namespace
}  // namespace velotrak::e2e
