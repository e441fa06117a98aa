#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/requests.h"
#include "console/clock.h"
#include "console/display.h"
#include "console/input_source.h"
#include "console/keyboard_fakes.h"
#include "console/text_screen.h"

namespace velotrak::testing {

// Key bytes handed out one scripted chunk per read. Special chunks:
// kPause lets the time of the wait pass (a lone ESC then becomes Esc);
// kBreak raises the break request as the host's Ctrl+Break would.
// When the script is used up the input ends.
class ScriptedInput : public InputSource {
 public:
  static inline const std::string kPause = "<pause>";
  static inline const std::string kBreak = "<break>";

  ScriptedInput(std::vector<std::string> chunks, bool terminal, FakeClock* clock = nullptr)
      : chunks_(chunks.begin(), chunks.end()), terminal_(terminal), clock_(clock) {}

  Status wait_read(std::string& bytes, int timeout_ms) override;
  bool is_terminal() const override { return terminal_; }

 private:
  std::deque<std::string> chunks_;
  bool terminal_;
  FakeClock* clock_;
};

inline InputSource::Status ScriptedInput::wait_read(std::string& bytes, int timeout_ms) {
  if (chunks_.empty()) return Status::End;
  std::string chunk = std::move(chunks_.front());
  chunks_.pop_front();
  if (chunk == kPause) {
    if (clock_ != nullptr && timeout_ms > 0) clock_->advance(std::chrono::milliseconds(timeout_ms));
    return Status::Timeout;
  }
  if (chunk == kBreak) {
    request_break();
    return Status::Woken;
  }
  bytes += chunk;
  return Status::Data;
}

// Records the cursor mark each time the keyboard brings the display up to
// date, that is each time it is about to wait for a key.
class MarkRecordingDisplay : public Display {
 public:
  explicit MarkRecordingDisplay(const TextScreen& screen) : screen_(screen) {}
  void present() override { marks.push_back(screen_.cursor_mark()); }
  void suspend() override {}
  void resume() override {}
  std::vector<CursorMark> marks;

 private:
  const TextScreen& screen_;
};

// The text of a screen row without its trailing blanks.
inline std::string trimmed_row(const TextScreen& screen, int row) {
  std::string text = screen.row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace velotrak::testing
