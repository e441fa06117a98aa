#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/input_source.h"

namespace velotrak {

// A clock that moves only when a test (or ScriptedSource) moves it.
class FakeClock : public Clock {
 public:
  std::chrono::steady_clock::time_point now() const override { return time; }
  LocalDate today() const override { return date; }
  void advance(std::chrono::milliseconds ms) { time += ms; }

  std::chrono::steady_clock::time_point time{};
  LocalDate date{};
};

// Plays back a script of wait results. With the script used up, a wait
// with a time limit lets the fake clock run to its end; a wait without one
// would block forever, which fails the test.
class ScriptedSource : public InputSource {
 public:
  using Status = InputSource::Status;
  struct Step {
    Status status = Status::Data;
    std::string bytes;
    std::chrono::milliseconds elapse{0};  // fake time that passes before it
    std::function<void()> action;         // for example a signal arriving
  };

  explicit ScriptedSource(FakeClock& clock, bool terminal = true)
      : clock_(clock), terminal_(terminal) {}

  Status wait_read(std::string& bytes, int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (steps.empty()) {
      if (timeout_ms < 0) throw std::logic_error("wait without limit and nothing scripted");
      clock_.advance(std::chrono::milliseconds(timeout_ms));
      return Status::Timeout;
    }
    // A step due after the wait's limit does not arrive in this wait.
    if (timeout_ms >= 0 && steps.front().elapse > std::chrono::milliseconds(timeout_ms)) {
      clock_.advance(std::chrono::milliseconds(timeout_ms));
      steps.front().elapse -= std::chrono::milliseconds(timeout_ms);
      return Status::Timeout;
    }
    Step step = steps.front();
    steps.pop_front();
    clock_.advance(step.elapse);
    if (step.action) step.action();
    bytes += step.bytes;
    return step.status;
  }
  bool is_terminal() const override { return terminal_; }

  // Bytes that arrive `elapse` after the wait before them ended.
  void data(std::string bytes, std::chrono::milliseconds elapse = {}) {
    steps.push_back({Status::Data, std::move(bytes), elapse, {}});
  }
  // A signal (its `action` sets what the handler would) that wakes a wait.
  void signal(std::function<void()> action, std::chrono::milliseconds elapse = {}) {
    steps.push_back({Status::Woken, "", elapse, std::move(action)});
  }
  // The end of redirected input.
  void end() { steps.push_back({Status::End, "", {}, {}}); }

  std::deque<Step> steps;
  std::vector<int> timeouts;

 private:
  FakeClock& clock_;
  bool terminal_;
};

}  // namespace velotrak
