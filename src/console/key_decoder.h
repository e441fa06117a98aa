#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace velotrak {

// Turns the byte stream of a terminal in raw mode into keys: plain bytes,
// UTF-8 (mapped to the code page 437 byte of the same glyph), and the escape
// sequences of xterm, VT220, rxvt, the Linux console and tmux/screen. Only
// keys of the keyboard table come out; unknown sequences vanish whole.
class KeyDecoder {
 public:
  // Decodes as much of the pending bytes plus `bytes` as can be decided and
  // appends the keys to `out`.
  void feed(std::string_view bytes, std::vector<Key>& out);
  // True while the bytes held could still start a longer sequence (a lone
  // ESC, a partial CSI or UTF-8 character).
  bool has_pending() const { return !pending_.empty(); }
  // The ESC timeout expired: a lone ESC becomes the Esc key; any other
  // incomplete sequence is dropped.
  void timeout(std::vector<Key>& out);

  // Milliseconds to wait for the rest of a sequence after ESC.
  static constexpr int kEscapeTimeoutMs = 30;

 private:
  std::string pending_;
};

}  // namespace velotrak
