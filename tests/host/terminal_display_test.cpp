/*
 * Runs a TerminalDisplay on the slave side of a pseudo-terminal and checks the escape sequences
 * that arrive on the master side. A display takes the terminal when it first presents, sends
 * nothing while the screen is unchanged, and gives the terminal back on suspend or finish. The
 * other cases are a terminal that is too small, one that has gone away, and no terminal at all.
 * The tests drain the master between steps, so that each check sees just the output of its own
 * step.
 */
#include "host/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "host/signals.h"

namespace velotrak {
namespace {

// A pseudo-terminal: the display writes to the slave side, the test reads
// what arrived on the master side.
class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    // The slave can be opened only after the grant and unlock above. O_NOCTTY keeps it from
    // becoming the controlling terminal of the test.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    // Exactly the 80x25 that the display asks for, so tests that do not resize get the full grid.
    resize(25, 80);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  int slave() const { return slave_; }
  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // Collects output until nothing has come for 50 ms. An empty result therefore means silence for
  // that long.
  std::string drain() {
    std::string out;
    char buffer[4096];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 50) > 0) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void hang_up() {
    ::close(master_);
    // Marks the master as closed, so that the destructor does not close the number a second time.
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

bool contains(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST(TerminalDisplay, TakesTheTerminalAndGivesItBackOnce) {
  Pty pty;
  TextScreen screen;
  TerminalDisplay display(screen, TerminalOutput{pty.slave(), {}}, nullptr, RendererOptions{});
  display.present();
  std::string shown = pty.drain();
  // rfind with position 0 can match only at the start, so this tests the beginning of the output.
  EXPECT_EQ(shown.rfind("\x1b[?1049h", 0), 0u) << "alternate screen first";
  EXPECT_TRUE(contains(shown, "\x1b[?7l"));
  EXPECT_TRUE(contains(shown, "\x1b[?25l"));
  display.present();
  EXPECT_EQ(pty.drain(), "") << "nothing changed, nothing sent";
  display.finish(false);
  std::string back = pty.drain();
  // The hand-back undoes the setup: colours and cursor shape are reset, the cursor shows, lines
  // wrap again and the normal screen returns.
  EXPECT_TRUE(contains(back, "\x1b[0m"));
  EXPECT_TRUE(contains(back, "\x1b[0 q"));
  EXPECT_TRUE(contains(back, "\x1b[?25h"));
  EXPECT_TRUE(contains(back, "\x1b[?7h"));
  EXPECT_TRUE(contains(back, "\x1b[?1049l"));
  display.finish(true);
  display.present();
  EXPECT_EQ(pty.drain(), "") << "a second finish and a later present send nothing";
}

TEST(TerminalDisplay, SuspendAndResumeRepaintFully) {
  Pty pty;
  TextScreen screen;
  TerminalDisplay display(screen, TerminalOutput{pty.slave(), {}}, nullptr, RendererOptions{});
  display.present();
  pty.drain();
  display.suspend();
  EXPECT_TRUE(contains(pty.drain(), "\x1b[?1049l"));
  display.present();
  EXPECT_EQ(pty.drain(), "") << "nothing is drawn over the child program";
  display.resume();
  display.present();
  std::string again = pty.drain();
  EXPECT_TRUE(contains(again, "\x1b[?1049h"));
  // 80 x 25 is 2000 cells of at least one byte each, so a full repaint with its control sequences
  // is longer than that.
  EXPECT_GT(again.size(), 2000u) << "every cell is painted again";
}

TEST(TerminalDisplay, SmallTerminalGetsANoticeUntilItIsLargeEnough) {
  signals::install();
  Pty pty;
  pty.resize(20, 60);
  TextScreen screen;
  TerminalDisplay display(screen, TerminalOutput{pty.slave(), {}}, nullptr, RendererOptions{});
  display.present();
  std::string small = pty.drain();
  EXPECT_TRUE(contains(small, "80x25")) << small;
  EXPECT_LT(small.size(), 200u) << "no grid on a small terminal";
  display.present();
  EXPECT_EQ(pty.drain(), "");

  pty.resize(30, 100);
  // The pseudo-terminal does not control this process, so the resize sends it no signal; the test
  // raises SIGWINCH itself.
  std::raise(SIGWINCH);
  display.present();
  std::string large = pty.drain();
  EXPECT_FALSE(contains(large, "80x25"));
  EXPECT_GT(large.size(), 2000u) << "full repaint once large enough";
}

// Once a write has failed because the terminal went away, the display
// writes nothing more: a pipe put in the terminal's place (under the same
// descriptor) receives no byte of the later frames, the hand-back or the
// screen text.
TEST(TerminalDisplay, TerminalGoneStopsOutputSilently) {
  Pty pty;
  TextScreen screen;
  TerminalDisplay display(screen, TerminalOutput{pty.slave(), {}}, nullptr, RendererOptions{});
  display.present();
  const std::size_t before = display.total_bytes();
  EXPECT_GT(before, 0u);
  pty.hang_up();
  screen.print_text("after the hang-up", true);
  display.present();  // the write fails: the terminal is gone
  EXPECT_EQ(display.total_bytes(), before);

  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_NONBLOCK), 0);
  // The slave's descriptor number now refers to the pipe, so anything the display still writes
  // would land there.
  ASSERT_GE(::dup2(pipe_fds[1], pty.slave()), 0);
  ::close(pipe_fds[1]);
  screen.print_text("more", true);
  display.resume();
  display.present();
  display.finish(true);
  EXPECT_EQ(display.total_bytes(), before);
  char byte;
  // The write end stays open under the slave's number, so an empty pipe gives -1 with EAGAIN, not
  // the 0 of an end.
  EXPECT_EQ(::read(pipe_fds[0], &byte, 1), -1) << "a byte was written after the hang-up";
  EXPECT_EQ(errno, EAGAIN);
  ::close(pipe_fds[0]);
}

TEST(TerminalDisplay, HeadlessDoesNothing) {
  TextScreen screen;
  // A default TerminalOutput makes the display headless: the calls below must all be harmless and
  // count no bytes.
  TerminalDisplay display(screen, TerminalOutput{}, nullptr, RendererOptions{});
  EXPECT_TRUE(display.headless());
  display.present();
  display.suspend();
  display.resume();
  display.finish(true);
  EXPECT_EQ(display.total_bytes(), 0u);
}

}  // namespace
}  // namespace velotrak
