#pragma once

#include <string>

namespace velotrak {

// Where key bytes come from: the terminal in raw mode, or redirected
// standard input. Tests feed scripted bytes through their own source.
class InputSource {
 public:
  enum class Status {
    Data,     // bytes were appended
    Timeout,  // the time ran out with nothing to read
    Woken,    // a signal arrived (break, resize, end request): check the flags
    End,      // the input is exhausted (redirected input only)
  };
  virtual ~InputSource() = default;
  // Waits at most timeout_ms milliseconds (negative: no limit) for input and
  // appends what is there to `bytes`.
  virtual Status wait_read(std::string& bytes, int timeout_ms) = 0;
  // True when the bytes come from a terminal and its key sequences are to be
  // decoded; false for redirected input, where each byte is one key.
  virtual bool is_terminal() const = 0;
};

}  // namespace velotrak
