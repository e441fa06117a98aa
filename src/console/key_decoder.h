#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace velotrak {

// Turns the byte stream of a terminal in raw mode into keys: plain bytes,
// UTF-8 (mapped to the code page 437 byte of the same glyph), and the escape
// sequences of xterm, VT220, rxvt, the Linux console and tmux/screen. Only
// keys of the keyboard table come out; unknown sequences vanish whole.
//
// The bytes are taken one at a time, so the result never depends on how the
// stream was split into reads, and the decoder never holds more than one
// short sequence (longer ones are skipped without being stored).
class KeyDecoder {
 public:
  // Decodes as much of the pending bytes plus `bytes` as can be decided and
  // appends the keys to `out`.
  void feed(std::string_view bytes, std::vector<Key>& out);
  // True while the bytes held could still start a longer sequence (a lone
  // ESC, a partial CSI or UTF-8 character), or a terminal string is being
  // skipped.
  bool has_pending() const { return !pending_.empty() || skip_ != Skip::None; }
  // The ESC timeout expired: a lone ESC becomes the Esc key; any other
  // incomplete sequence is dropped.
  void timeout(std::vector<Key>& out);

  // Milliseconds to wait for the rest of a sequence after ESC.
  static constexpr int kEscapeTimeoutMs = 30;
  // A control sequence longer than this is skipped to its end unstored.
  static constexpr std::size_t kMaxSequence = 32;
  // A terminal string (OSC, DCS) longer than this is taken as ended.
  static constexpr std::size_t kMaxString = 4096;

 private:
  enum class Skip { None, Sequence, String };

  void push_byte(unsigned char byte, std::vector<Key>& out);
  void drain(std::vector<Key>& out, bool at_end);

  std::string pending_;
  Skip skip_ = Skip::None;
  std::size_t skipped_ = 0;     // bytes of the terminal string skipped so far
  bool string_escape_ = false;  // the string skipped so far ends in ESC
};

}  // namespace velotrak
