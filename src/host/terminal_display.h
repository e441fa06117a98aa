#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/renderer.h"
#include "console/text_screen.h"
#include "host/terminal_mode.h"
#include "host/unique_fd.h"

namespace velotrak {

// Where the screen goes: standard output when it is a terminal, else
// /dev/tty, else nowhere (fd -1: the program runs headless).
struct TerminalOutput {
  int fd = -1;
  UniqueFd owned;  // fd when it was opened here (/dev/tty): closed with its owner
  static TerminalOutput choose();
  // Closes the descriptor when it was opened here (a run that ends before
  // the display takes it).
  void close();
};

// Shows a TextScreen on a terminal: the alternate screen, raw mode through a
// TerminalMode, and the frames of a Renderer written with one write loop.
// With fd -1 every operation does nothing (the model still works). A
// terminal that goes away (EIO, EPIPE) ends the output silently.
class TerminalDisplay : public Display {
 public:
  // mode: the input terminal's line discipline, or null.
  TerminalDisplay(const TextScreen& screen, TerminalOutput output, TerminalMode* mode,
                  RendererOptions options = {});
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Raw mode, alternate screen, cursor hidden, auto-wrap off, cleared; the
  // next present repaints every cell. present() calls it when not yet done.
  void start();
  void present() override;
  void suspend() override;
  void resume() override;
  // Gives the terminal back (attributes reset, cursor shown in its default
  // shape, auto-wrap on, alternate screen left). With keep_screen_text the
  // last screen's text follows on the normal screen up to the cursor, so
  // that a message written next stands where the cursor was. Safe to call
  // more than once; restoring termios is left to the TerminalMode.
  void finish(bool keep_screen_text);

  bool headless() const { return fd_ < 0; }
  // Bytes of all output so far.
  std::size_t total_bytes() const { return total_bytes_; }

 private:
  void write_all(std::string_view bytes);
  void read_size();
  bool too_small() const;

  const TextScreen& screen_;
  int fd_;
  UniqueFd owned_;  // the descriptor when it was opened here
  TerminalMode* mode_;
  Renderer renderer_;

  bool started_ = false;
  bool suspended_ = false;
  bool finished_ = false;
  bool gone_ = false;           // the terminal went away: write nothing more
  bool clear_pending_ = false;  // clear before the next full repaint
  bool notice_shown_ = false;
  int rows_ = 0;  // terminal size; 0 when unknown
  int columns_ = 0;
  std::size_t total_bytes_ = 0;
};

}  // namespace velotrak
