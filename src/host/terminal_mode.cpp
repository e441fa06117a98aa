#include "host/terminal_mode.h"

#include <unistd.h>

namespace velotrak {

TerminalMode::TerminalMode(int fd) : fd_(fd) {
  if (fd_ >= 0 && ::isatty(fd_) && ::tcgetattr(fd_, &saved_) == 0) saved_valid_ = true;
}

TerminalMode::~TerminalMode() { restore(); }

void TerminalMode::enter_raw() {
  if (!saved_valid_) return;
  termios raw = saved_;
  // No echo and no line editing: the program draws every typed byte itself.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // No signals from Ctrl+C, Ctrl+Z or Ctrl+\: they are keys of the line
  // editor. The break request arrives as SIGINT from outside.
  raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  // Ctrl+S and Ctrl+Q are typed bytes, not flow control; CR stays CR so that
  // Enter and Ctrl+J are told apart; no stripping of the eighth bit. BRKINT
  // stays as it was: a terminal's Break key then arrives as SIGINT, the
  // break request, instead of a zero byte.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK);
  // Output is sent exactly as the renderer composed it.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // read() returns as soon as one byte is there; waits use poll().
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &raw) == 0) raw_ = true;
}

void TerminalMode::restore() {
  if (!saved_valid_ || !raw_) return;
  // At once, not after the output drains: a terminal that has stopped
  // reading would never let the program end. The bytes already written were
  // processed under the raw settings when they were written.
  ::tcsetattr(fd_, TCSANOW, &saved_);
  raw_ = false;
}

}  // namespace velotrak
