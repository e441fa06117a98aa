#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/command_shell.h"
#include "console/display.h"
#include "console/input_source.h"
#include "console/key.h"
#include "console/key_decoder.h"
#include "console/signals.h"

namespace velotrak {

// Single keys, the clock, the command shell and the break key.
// Before every wait it asks the display to present the screen.
class Keyboard {
 public:
  Keyboard(InputSource& input, Clock& clock, Display& display, CommandShell& shell);

  // The next key as one byte (0 for a key without a character); waits.
  std::string read_key();
  // The next key if one is waiting: "", one byte, or 0 and the scan code.
  // (Redirected input: waits for the next byte.)
  std::string poll_key();
  // Blocks until a key can be taken or a signal arrives; takes nothing.
  // Lets a poll_key loop wait without spinning.
  void wait_for_input();
  // Waits `seconds` (18*n + round(n/5) ticks of 1193180/65536 Hz) or until
  // any key arrives; the key stays in the buffer. n <= 0 or >= 131072: no limit.
  void sleep_or_key(std::int32_t seconds);
  // The next key for the line editor; calls check_events while it waits.
  Key read_editing_key();
  // Empties the keyboard buffer (break end, closing prompt, Ctrl+C).
  void discard_typeahead();
  // Today's date as MM-DD-YYYY.
  std::string today_text() const;
  // Runs the command interpreter (COMSPEC, else SHELL, else /bin/sh) with
  // the argument line of `command` ("" for an interactive one).
  void run_shell(std::string_view command);
  // Ends the program with "*Break*" on a pending break request, and through
  // the normal end on a pending SIGTERM/SIGHUP. Inline: with nothing
  // pending it is two loads, and it runs before every step.
  void check_events() { signals::check_end_requests(); }

  // Keys typed beyond this many unread ones are dropped.
  static constexpr std::size_t kBufferLimit = 4096;

 private:
  using TimePoint = std::chrono::steady_clock::time_point;
  enum class Wake { Input, Timeout, Signal, End };

  // One wait for input until `deadline` (none: no limit), bounded by the
  // ESC timeout while a sequence is pending.
  Wake wait_once(std::optional<TimePoint> deadline);
  // Puts the bytes read into the buffer as keys.
  void take_in(const std::string& bytes);
  void add_key(Key key);
  // Turns a pending ESC into the Esc key once its timeout has passed.
  void resolve_escape();
  // A signal ended a wait: end the program on a terminate request, repaint
  // after a resize.
  void after_signal();
  bool key_waiting() const { return !buffer_.empty(); }
  Key take_key();

  InputSource& input_;
  Clock& clock_;
  Display& display_;
  CommandShell& shell_;
  KeyDecoder decoder_;
  std::deque<Key> buffer_;
  bool last_was_cr_ = false;  // redirected input: LF right after CR is not a second Enter
  TimePoint pending_since_{};  // when the decoder last got bytes it still holds
};

}  // namespace velotrak
