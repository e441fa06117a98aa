#pragma once

#include <termios.h>

namespace velotrak {

// The terminal's line discipline. Saves the state of a terminal once and
// gives it back on every way out (restore() and the destructor).
class TerminalMode {
 public:
  // fd: the terminal the keys are read from; any other fd makes every
  // operation do nothing.
  explicit TerminalMode(int fd);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // Raw mode: every byte arrives as the key it is.
  void enter_raw();
  // The state found at start.
  void restore();

 private:
  int fd_;
  bool saved_valid_ = false;
  bool raw_ = false;
  termios saved_{};
};

}  // namespace velotrak
