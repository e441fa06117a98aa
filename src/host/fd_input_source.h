#pragma once

#include <string>

#include "console/input_source.h"

namespace velotrak {

// Key bytes from a file descriptor (standard input). Each wait polls the fd
// together with the signal wake-up pipe, so a signal ends a wait at once.
class FdInputSource : public InputSource {
 public:
  explicit FdInputSource(int fd);

  Status wait_read(std::string& bytes, int timeout_ms) override;
  bool is_terminal() const override { return terminal_; }

 private:
  int fd_;
  bool terminal_;
  bool ended_ = false;  // end of file seen: every later wait reports End
};

}  // namespace velotrak
