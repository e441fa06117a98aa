#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/clock.h"
#include "console/display.h"
#include "console/input_source.h"
#include "console/key.h"
#include "console/key_decoder.h"

namespace velotrak {

// Single keys: the keyboard buffer (type-ahead), the key reads and the timed
// wait. Every wait goes through one loop, which brings the terminal up to
// date first (see present_frame), and one escape timer resolves a lone ESC.
//
// Every wait acts on a pending request (end_if_requested) as it begins and
// as it returns, so that the program's steps between waits need not ask. While it
// waits, an end request ends the program at once; a break request does too
// where the break key interrupts the wait (the timed wait, the line
// editor's), and elsewhere it is acted on once the key has come.
class Keyboard {
 public:
  Keyboard(InputSource& input, Clock& clock, Display& display);

  // The next key as one byte (0 for a key without a character); waits.
  std::string read_key();
  // The next key if one is waiting: "", one byte, or 0 and the scan code.
  // Never waits on a terminal and leaves a break request pending: the pause
  // built on it acts on it through wait_for_input. (Redirected input: waits
  // for the next byte, as read_key does.)
  std::string poll_key();
  // Blocks until a key can be taken; takes nothing. Lets a poll_key loop
  // wait without spinning.
  void wait_for_input();
  // Waits `seconds` (18*n + round(n/5) ticks of 1193180/65536 Hz) or until
  // any key arrives; the key stays in the buffer. n <= 0 or >= 131072: no limit.
  void sleep_or_key(std::int32_t seconds);
  // The next key for the line editor.
  Key read_editing_key();
  // Empties the keyboard buffer (break end, closing prompt, Ctrl+C).
  void discard_typeahead();
  // While the program waits for something other than a key (another
  // program's lock): takes in what was typed meanwhile, without waiting,
  // and ends the program with the break end when Ctrl+C is among it, as
  // the line input would once the wait is over. Other keys stay buffered.
  void take_in_during_wait();

  // Keys typed beyond this many unread ones are dropped.
  static constexpr std::size_t kBufferLimit = 4096;

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  // What ends a wait besides its deadline and the end of the input.
  enum class Until { Key, Input };
  struct WaitRule {
    Until until = Until::Key;
    // A break request ends the wait and the program at once; else it is
    // acted on as the wait returns.
    bool break_ends_wait = false;
    std::optional<TimePoint> deadline;
    bool end_of_input_returns = false;  // else the end of the input ends the program
  };
  enum class WaitEnd { Key, Input, Timeout, EndOfInput };

  // Every wait: acts on a pending request, runs the wait loop, and acts on
  // a request again as it returns.
  WaitEnd wait(const WaitRule& rule);
  // The one wait loop: presents the frame, then waits until the rule is
  // met. A terminate request always ends the program.
  WaitEnd wait_loop(const WaitRule& rule);
  // Where frames end: the terminal is brought up to date before every wait.
  void present_frame() { display_.present(); }
  // One read of the input, waiting at most until `deadline` (bounded by the
  // escape timer while a sequence is pending); takes in what arrives.
  InputSource::Status read_once(std::optional<TimePoint> deadline);
  // Takes in what the terminal has sent already, without waiting (at most
  // a bounded number of reads: a key held down must not keep this going).
  void take_in_waiting_input();
  // Puts the bytes read into the buffer as keys.
  void take_in(const std::string& bytes);
  void add_key(Key key);
  // Turns a pending ESC into the Esc key once its timeout has passed.
  void resolve_escape();
  bool key_waiting() const { return !buffer_.empty(); }
  Key take_key();

  InputSource& input_;
  Clock& clock_;
  Display& display_;
  KeyDecoder decoder_;
  std::deque<Key> buffer_;
  bool last_was_cr_ = false;   // redirected input: LF right after CR is not a second Enter
  TimePoint pending_since_{};  // when the decoder last got bytes it still holds
};

}  // namespace velotrak
