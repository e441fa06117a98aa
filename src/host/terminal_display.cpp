#include "host/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "base/requests.h"
#include "console/screen_text.h"
#include "host/signals.h"
#include "host/unique_fd.h"
#include "host/write_fully.h"

namespace velotrak {

namespace {

// Alternate screen, cursor hidden, auto-wrap off (so that the bottom-right
// cell never scrolls), attributes reset and the screen cleared.
constexpr std::string_view kTakeOver = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
// Attributes reset, default cursor shape, cursor shown, auto-wrap on, normal
// screen back.
constexpr std::string_view kGiveBack = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr std::string_view kClear = "\x1b[0m\x1b[H\x1b[2J";
// How long the last output of an ending program waits for the terminal.
constexpr int kEndingWriteWaitMs = 1000;

// Writes bytes to the terminal of fd through a non-blocking description of
// its own (the flags of the shared one stay as they are), waiting at most a
// second for room each time. False when the terminal did not take them.
bool write_while_ending(int fd, std::string_view bytes, std::size_t& total) {
  char name[256];
  UniqueFd own;
  if (::ttyname_r(fd, name, sizeof name) == 0) {
    own.reset(::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  const int out = own ? own.get() : fd;  // not a named terminal: write as before
  for (;;) {
    const WriteResult result = write_fully(out, bytes);
    total += result.written;
    bytes.remove_prefix(result.written);
    if (result.error == 0) return true;
    if (result.error != EAGAIN && result.error != EWOULDBLOCK) return false;
    pollfd p{out, POLLOUT, 0};
    const int ready = ::poll(&p, 1, kEndingWriteWaitMs);
    if (ready == 0 || (ready < 0 && errno != EINTR)) return false;
  }
}

}  // namespace

TerminalOutput TerminalOutput::choose() {
  if (::isatty(STDOUT_FILENO)) return TerminalOutput{STDOUT_FILENO, UniqueFd()};
  UniqueFd tty(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
  const int fd = tty.get();
  return TerminalOutput{fd, std::move(tty)};
}

void TerminalOutput::close() {
  owned.reset();
  fd = -1;
}

TerminalDisplay::TerminalDisplay(const TextScreen& screen, TerminalOutput output,
                                 TerminalMode* mode, RendererOptions options)
    : screen_(screen),
      fd_(output.fd),
      owned_(std::move(output.owned)),
      mode_(mode),
      renderer_(options) {}

TerminalDisplay::~TerminalDisplay() { finish(false); }

void TerminalDisplay::write_all(std::string_view bytes) {
  while (!bytes.empty() && !gone_) {
    // Once the program is ending, a terminal that takes no output (a stalled
    // connection) must not hold it up for ever: the rest goes out with a
    // bounded wait. Checked again after every interrupted or short write.
    if (terminate_requested()) {
      if (!write_while_ending(fd_, bytes, total_bytes_)) gone_ = true;
      return;
    }
    // Tried again after EINTR only while no end is requested: then the rest
    // goes out with the bounded wait above.
    const WriteResult result = write_fully(fd_, bytes, std::nullopt, no_terminate_request);
    total_bytes_ += result.written;
    bytes.remove_prefix(result.written);
    if (result.error == 0 || result.error == EINTR) continue;
    if (result.error == EAGAIN || result.error == EWOULDBLOCK) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // EIO, EPIPE and the like: the terminal is gone. Screen output cannot
    // fail the program, so nothing more is written.
    gone_ = true;
  }
}

void TerminalDisplay::read_size() {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = 0;
    columns_ = 0;
  }
}

bool TerminalDisplay::too_small() const {
  // A size of 0 is unknown (a terminal that does not tell): draw the grid.
  return rows_ > 0 && columns_ > 0 &&
         (rows_ < TextScreen::kRows || columns_ < TextScreen::kColumns);
}

void TerminalDisplay::start() {
  if (started_ || finished_ || fd_ < 0) return;
  if (mode_ != nullptr) mode_->enter_raw();
  read_size();
  write_all(kTakeOver);
  renderer_.invalidate();
  started_ = true;
  notice_shown_ = false;
  clear_pending_ = false;
}

void TerminalDisplay::present() {
  if (fd_ < 0 || finished_ || suspended_) return;
  if (!started_) start();
  if (signals::take_stop_request()) {
    // Stopped from outside (kill -TSTP): the terminal goes back to the shell
    // as it was, and is taken again, repainted in full, on SIGCONT.
    suspend();
    ::kill(::getpid(), SIGSTOP);
    resume();
  }
  if (signals::take_resize()) {
    read_size();
    notice_shown_ = false;
    clear_pending_ = true;
    renderer_.invalidate();
  }
  std::string out;
  if (too_small()) {
    if (!notice_shown_) {
      out += kClear;
      out += "\x1b[?25l";
      out += too_small_notice(columns_, rows_);
      notice_shown_ = true;
      renderer_.invalidate();
    }
    // Bells still ring while the grid cannot be shown.
    std::uint64_t rung = renderer_.bells_rung();
    for (; rung < screen_.bell_count(); ++rung) out.push_back('\a');
    renderer_.set_bells_rung(rung);
  } else {
    if (notice_shown_ || clear_pending_) {
      out += kClear;
      notice_shown_ = false;
      clear_pending_ = false;
      renderer_.invalidate();
    }
    renderer_.frame_into(ScreenImage::of(screen_), out);
  }
  write_all(out);
}

void TerminalDisplay::suspend() {
  if (finished_) return;
  // The last frame first: the screen the program leaves (for example the
  // cleared one before the command shell) is what the alternate screen keeps.
  if (fd_ >= 0 && started_ && !suspended_) present();
  if (fd_ >= 0 && started_ && !suspended_) write_all(kGiveBack);
  suspended_ = true;
  if (mode_ != nullptr) mode_->restore();
}

void TerminalDisplay::resume() {
  if (finished_) return;
  if (mode_ != nullptr) mode_->enter_raw();
  if (fd_ >= 0 && started_ && suspended_) {
    read_size();
    write_all(kTakeOver);
    renderer_.invalidate();
    notice_shown_ = false;
    clear_pending_ = false;
  }
  suspended_ = false;
}

void TerminalDisplay::finish(bool keep_screen_text) {
  if (finished_) return;
  // The last frame first, so that the alternate screen (and a terminal that
  // has none) ends showing what the program drew last.
  if (fd_ >= 0 && started_ && !suspended_) present();
  finished_ = true;
  if (fd_ < 0 || !started_) return;
  std::string out;
  if (!suspended_) out += kGiveBack;
  if (keep_screen_text) out += velotrak::screen_text(ScreenImage::of(screen_));
  write_all(out);
}

}  // namespace velotrak
