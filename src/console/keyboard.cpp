#include "console/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/signals.h"
#include "devices/run_time_error.h"

namespace velotrak {

namespace {

// The longest command that fits the interpreter's argument line.
constexpr std::size_t kMaxCommand = 124;
// sleep_or_key counts in ticks of the PC timer: 1193180 / 65536 per second.
constexpr std::int64_t kTimerHz = 1193180;
constexpr std::int64_t kTickDivisor = 65536;
constexpr std::int32_t kNoLimitSeconds = 131072;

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

Keyboard::Keyboard(InputSource& input, Clock& clock, Display& display, CommandShell& shell)
    : input_(input), clock_(clock), display_(display), shell_(shell) {}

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

Keyboard::Wake Keyboard::wait_once(std::optional<TimePoint> deadline) {
  const TimePoint now = clock_.now();
  int timeout_ms = deadline ? milliseconds_until(now, *deadline) : -1;
  if (decoder_.has_pending()) {
    const int escape_ms = milliseconds_until(
        now, pending_since_ + std::chrono::milliseconds(KeyDecoder::kEscapeTimeoutMs));
    timeout_ms = timeout_ms < 0 ? escape_ms : std::min(timeout_ms, escape_ms);
  }
  std::string bytes;
  switch (input_.wait_read(bytes, timeout_ms)) {
    case InputSource::Status::Data:
      take_in(bytes);
      return Wake::Input;
    case InputSource::Status::Timeout:
      resolve_escape();
      return Wake::Timeout;
    case InputSource::Status::Woken:
      return Wake::Signal;
    case InputSource::Status::End:
      return Wake::End;
  }
  return Wake::Timeout;
}

void Keyboard::after_signal() {
  if (signals::terminate_requested()) end_program();
  // The display notices a resize itself and repaints in full.
  display_.present();
}

Key Keyboard::take_key() {
  const Key key = buffer_.front();
  buffer_.pop_front();
  return key;
}

std::string Keyboard::read_key() {
  display_.present();
  while (!key_waiting()) {
    switch (wait_once(std::nullopt)) {
      case Wake::Signal:
        after_signal();  // a break request waits for the next check_events
        break;
      case Wake::End:
        end_program();
      case Wake::Input:
      case Wake::Timeout:
        break;
    }
  }
  const Key key = take_key();
  return key_byte(key.code);  // 0 for a key without a character
}

std::string Keyboard::poll_key() {
  if (!input_.is_terminal()) {
    // Redirected input: the next byte is always on its way, so wait for it.
    if (!key_waiting()) display_.present();
    while (!key_waiting()) {
      switch (wait_once(std::nullopt)) {
        case Wake::Signal: after_signal(); break;
        case Wake::End: end_program();
        case Wake::Input:
        case Wake::Timeout: break;
      }
    }
    return key_byte(take_key().code);
  }
  // A look without waiting: take in what the terminal has sent.
  std::string bytes;
  switch (input_.wait_read(bytes, 0)) {
    case InputSource::Status::Data: take_in(bytes); break;
    case InputSource::Status::Woken:
      if (signals::terminate_requested()) end_program();
      break;
    case InputSource::Status::End: end_program();
    case InputSource::Status::Timeout: break;
  }
  resolve_escape();
  if (!key_waiting()) return {};
  const Key key = take_key();
  if (key.is_character()) return key_byte(key.code);
  std::string text(2, '\0');
  text[1] = static_cast<char>(key.scan);
  return text;
}

void Keyboard::wait_for_input() {
  display_.present();
  while (!key_waiting()) {
    switch (wait_once(std::nullopt)) {
      case Wake::Signal:
        if (signals::terminate_requested()) end_program();
        if (signals::break_requested()) return;  // for the caller's check_events
        display_.present();
        break;
      case Wake::End: end_program();
      case Wake::Input:
      case Wake::Timeout: break;
    }
  }
}

void Keyboard::sleep_or_key(std::int32_t seconds) {
  // Keys typed before the wait began, still in the terminal's queue, are
  // type-ahead like those already in the buffer: they are taken in before
  // the screen is shown, so only a key pressed while it stands ends the
  // wait. Bounded: a key held down must not keep this going.
  if (input_.is_terminal()) {
    for (int reads = 0; reads < 64; ++reads) {
      std::string bytes;
      const InputSource::Status status = input_.wait_read(bytes, 0);
      if (status == InputSource::Status::Data) {
        take_in(bytes);
        continue;
      }
      if (status != InputSource::Status::Woken) break;
      if (signals::terminate_requested()) end_program();
      if (signals::break_requested()) break;  // ends the sleep below
    }
  }
  display_.present();
  std::optional<TimePoint> deadline;
  if (seconds > 0 && seconds < kNoLimitSeconds) {
    const std::int64_t n = seconds;
    const std::int64_t ticks = 18 * n + (n + 2) / 5;  // (n + 2) / 5: n / 5 to the nearest
    deadline = clock_.now() + tick_duration(ticks);
  }
  if (signals::break_requested()) return;
  // A byte of redirected input already read is a key waiting.
  if (!input_.is_terminal() && key_waiting()) return;
  for (;;) {
    switch (wait_once(deadline)) {
      case Wake::Input:
        return;  // any byte, even one that makes no key; the key stays
      case Wake::Timeout:
        if (deadline && clock_.now() >= *deadline) return;
        break;
      case Wake::Signal:
        if (signals::terminate_requested()) end_program();
        if (signals::break_requested()) return;  // left for check_events
        display_.present();
        break;
      case Wake::End:
        return;  // the next read ends the program
    }
  }
}

Key Keyboard::read_editing_key() {
  display_.present();
  for (;;) {
    check_events();
    if (key_waiting()) return take_key();
    switch (wait_once(std::nullopt)) {
      case Wake::Signal: after_signal(); break;
      case Wake::End: end_program();
      case Wake::Input:
      case Wake::Timeout: break;
    }
  }
}

void Keyboard::discard_typeahead() {
  buffer_.clear();
  if (!input_.is_terminal()) return;
  // Keys still in the terminal's queue, and a sequence half received, were
  // typed too. Bounded: a key held down must not keep this going.
  for (int reads = 0; reads < 64; ++reads) {
    std::string bytes;
    if (input_.wait_read(bytes, 0) != InputSource::Status::Data) break;
  }
  std::vector<Key> dropped;
  decoder_.timeout(dropped);
}

std::string Keyboard::today_text() const {
  const LocalDate date = clock_.today();
  // The year with its last four digits, also outside 1900 to 2099.
  const int year = ((date.year % 10000) + 10000) % 10000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100, year);
  return text;
}

void Keyboard::run_shell(std::string_view command) {
  if (command.size() > kMaxCommand) fatal_error(ErrorCode::IllegalFunctionCall);
  std::string program = "/bin/sh";
  if (const char* comspec = std::getenv("COMSPEC")) {
    program = comspec;
  } else if (const char* shell = std::getenv("SHELL"); shell != nullptr && *shell != '\0') {
    program = shell;
  }
  std::vector<std::string> arguments;
  if (!command.empty()) arguments = {"-c", std::string(command)};

  display_.suspend();
  signals::ignore_interrupts(true);
  const int error = shell_.run(program, arguments);
  signals::ignore_interrupts(false);
  display_.resume();
  if (error == ENOMEM) fatal_error(ErrorCode::OutOfMemory);
  if (error != 0) fatal_error(ErrorCode::IllegalFunctionCall);
}


}  // namespace velotrak
