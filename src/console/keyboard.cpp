#include "console/keyboard.h"

#include <algorithm>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"

namespace velotrak {

namespace {

// sleep_or_key counts in ticks of the PC timer: 1193180 / 65536 per second.
constexpr std::int64_t kTimerHz = 1193180;
constexpr std::int64_t kTickDivisor = 65536;
constexpr std::int32_t kNoLimitSeconds = 131072;
// Reads of what is already waiting, at most, before a screen is shown.
constexpr int kWaitingReads = 64;

// The end of `ticks` clock ticks as a duration, rounded up so that the wait
// never ends before the last tick.
std::chrono::microseconds tick_duration(std::int64_t ticks) {
  return std::chrono::microseconds((ticks * kTickDivisor * 1000000 + kTimerHz - 1) / kTimerHz);
}

// Milliseconds from now to `until`, rounded up, never negative.
int milliseconds_until(std::chrono::steady_clock::time_point now,
                       std::chrono::steady_clock::time_point until) {
  if (until <= now) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  return static_cast<int>(std::min<std::int64_t>(ms, 1 << 30));
}

std::string key_byte(std::uint8_t byte) { return std::string(1, static_cast<char>(byte)); }

}  // namespace

Keyboard::Keyboard(InputSource& input, Clock& clock, Display& display)
    : input_(input), clock_(clock), display_(display) {}

void Keyboard::add_key(Key key) {
  if (buffer_.size() < kBufferLimit) buffer_.push_back(key);
}

void Keyboard::take_in(const std::string& bytes) {
  if (input_.is_terminal()) {
    std::vector<Key> keys;
    decoder_.feed(bytes, keys);
    for (const Key& key : keys) add_key(key);
    if (decoder_.has_pending()) pending_since_ = clock_.now();
    return;
  }
  // Redirected input: each byte is one key; LF ends a line like Enter,
  // except right after a CR, where the pair is one line end.
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    const bool after_cr = last_was_cr_;
    last_was_cr_ = byte == '\r';
    if (byte == '\n') {
      if (!after_cr) add_key(Key::character('\r'));
      continue;
    }
    add_key(Key{byte, 0});
  }
}

void Keyboard::resolve_escape() {
  if (!decoder_.has_pending()) return;
  const auto due = pending_since_ + std::chrono::milliseconds(KeyDecoder::kEscapeTimeoutMs);
  if (clock_.now() < due) return;
  std::vector<Key> keys;
  decoder_.timeout(keys);
  for (const Key& key : keys) add_key(key);
}

InputSource::Status Keyboard::read_once(std::optional<TimePoint> deadline) {
  const TimePoint now = clock_.now();
  int timeout_ms = deadline ? milliseconds_until(now, *deadline) : -1;
  if (decoder_.has_pending()) {
    const int escape_ms = milliseconds_until(
        now, pending_since_ + std::chrono::milliseconds(KeyDecoder::kEscapeTimeoutMs));
    timeout_ms = timeout_ms < 0 ? escape_ms : std::min(timeout_ms, escape_ms);
  }
  std::string bytes;
  const InputSource::Status status = input_.wait_read(bytes, timeout_ms);
  if (status == InputSource::Status::Data) take_in(bytes);
  resolve_escape();
  return status;
}

Keyboard::WaitEnd Keyboard::wait(const WaitRule& rule) {
  end_if_requested();
  const WaitEnd end = wait_loop(rule);
  end_if_requested();
  return end;
}

Keyboard::WaitEnd Keyboard::wait_loop(const WaitRule& rule) {
  // The frame goes out when the wait begins, also when it ends at once (what
  // the program drew before it reads a key stands on the terminal), and
  // again after a signal (a resize repaints). Input and timeouts change
  // nothing on the screen.
  bool present = true;
  for (;;) {
    if (present) present_frame();
    present = false;
    if (rule.break_ends_wait) {
      end_if_requested();
    } else if (terminate_requested()) {
      end_program();
    }
    if (rule.until == Until::Key && key_waiting()) return WaitEnd::Key;
    if (rule.deadline && clock_.now() >= *rule.deadline) return WaitEnd::Timeout;
    switch (read_once(rule.deadline)) {
      case InputSource::Status::Data:
        // Any byte, even one that makes no key yet.
        if (rule.until == Until::Input) return WaitEnd::Input;
        break;
      case InputSource::Status::End:
        if (rule.end_of_input_returns) return WaitEnd::EndOfInput;
        end_program();
      case InputSource::Status::Woken:
        present = true;
        break;
      case InputSource::Status::Timeout:
        break;
    }
  }
}

Key Keyboard::take_key() {
  const Key key = buffer_.front();
  buffer_.pop_front();
  return key;
}

std::string Keyboard::read_key() {
  wait({});
  return key_byte(take_key().code);  // 0 for a key without a character
}

std::string Keyboard::poll_key() {
  if (!input_.is_terminal()) {
    // Redirected input: the next byte is always on its way, so wait for it.
    if (!key_waiting()) wait({});
    return key_byte(take_key().code);
  }
  // A look without waiting: take in what the terminal has sent.
  std::string bytes;
  switch (input_.wait_read(bytes, 0)) {
    case InputSource::Status::Data:
      take_in(bytes);
      break;
    case InputSource::Status::Woken:
      if (terminate_requested()) end_program();
      break;
    case InputSource::Status::End:
      end_program();
    case InputSource::Status::Timeout:
      break;
  }
  resolve_escape();
  if (!key_waiting()) return {};
  const Key key = take_key();
  if (key.is_character()) return key_byte(key.code);
  std::string text(2, '\0');
  text[1] = static_cast<char>(key.scan);
  return text;
}

void Keyboard::wait_for_input() { wait({}); }

void Keyboard::take_in_waiting_input() {
  for (int reads = 0; reads < kWaitingReads; ++reads) {
    std::string bytes;
    const InputSource::Status status = input_.wait_read(bytes, 0);
    if (status == InputSource::Status::Data) {
      take_in(bytes);
      continue;
    }
    if (status != InputSource::Status::Woken) break;
    end_if_requested();  // the break key interrupts the sleep
  }
}

void Keyboard::take_in_during_wait() {
  if (!input_.is_terminal()) return;
  take_in_waiting_input();
  for (const Key& key : buffer_) {
    if (key == Key::character(3)) {  // Ctrl+C
      discard_typeahead();
      end_after_break();
    }
  }
}

void Keyboard::sleep_or_key(std::int32_t seconds) {
  end_if_requested();
  // Keys typed before the wait began, still in the terminal's queue, are
  // type-ahead like those already in the buffer: they are taken in before
  // the screen is shown, so only a key pressed while it stands ends the
  // wait.
  if (input_.is_terminal()) take_in_waiting_input();
  WaitRule rule{Until::Input, /*break_ends_wait=*/true, std::nullopt, true};
  if (seconds > 0 && seconds < kNoLimitSeconds) {
    const std::int64_t n = seconds;
    const std::int64_t ticks = 18 * n + (n + 2) / 5;  // (n + 2) / 5: n / 5 to the nearest
    rule.deadline = clock_.now() + tick_duration(ticks);
  }
  // A byte of redirected input already read is a key waiting. The end of
  // the input ends the sleep only: the next read ends the program.
  if (!input_.is_terminal() && key_waiting()) {
    present_frame();
    return;
  }
  wait(rule);
}

Key Keyboard::read_editing_key() {
  wait({Until::Key, /*break_ends_wait=*/true, std::nullopt, false});
  return take_key();
}

void Keyboard::discard_typeahead() {
  buffer_.clear();
  if (!input_.is_terminal()) return;
  // Keys still in the terminal's queue, and a sequence half received, were
  // typed too. Bounded: a key held down must not keep this going.
  for (int reads = 0; reads < kWaitingReads; ++reads) {
    std::string bytes;
    if (input_.wait_read(bytes, 0) != InputSource::Status::Data) break;
  }
  std::vector<Key> dropped;
  decoder_.timeout(dropped);
}

}  // namespace velotrak
