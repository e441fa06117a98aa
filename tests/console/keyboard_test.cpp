#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "console/keyboard_fakes.h"
#include "failure.h"

namespace velotrak {
namespace {

using namespace std::chrono_literals;
using Status = InputSource::Status;

class RecordingDisplay : public Display {
 public:
  explicit RecordingDisplay(std::vector<std::string>& log) : log_(log) {}
  void present() override { ++presents; }
  void suspend() override { log_.push_back("suspend"); }
  void resume() override { log_.push_back("resume"); }
  int presents = 0;

 private:
  std::vector<std::string>& log_;
};

struct Rig {
  explicit Rig(bool terminal = true) : source(clock, terminal) {}
  FakeClock clock;
  ScriptedSource source;
  std::vector<std::string> log;
  RecordingDisplay display{log};
  Keyboard keyboard{source, clock, display};

  void data(std::string bytes, std::chrono::milliseconds elapse = 0ms) {
    source.data(std::move(bytes), elapse);
  }
  void signal(std::function<void()> action, std::chrono::milliseconds elapse = 0ms) {
    source.signal(std::move(action), elapse);
  }
  void end() { source.end(); }
};

TEST(Keyboard, ReadKeyGivesZeroForScanKeysAndPollKeyGivesTheScanCode) {
  Rig rig;
  rig.data("a\x1bOP");
  EXPECT_EQ(rig.keyboard.read_key(), "a");
  EXPECT_EQ(rig.keyboard.read_key(), std::string(1, '\0'));
  rig.data("\x1b[A\x1b[6~");
  rig.keyboard.wait_for_input();
  EXPECT_EQ(rig.keyboard.poll_key(), std::string("\0\x48", 2));
  EXPECT_EQ(rig.keyboard.poll_key(), std::string("\0\x51", 2));
  EXPECT_EQ(rig.keyboard.poll_key(), "");
}

TEST(Keyboard, PollKeyNeverWaits) {
  Rig rig;
  EXPECT_EQ(rig.keyboard.poll_key(), "");
  EXPECT_EQ(rig.source.timeouts, std::vector<int>{0});
}

TEST(Keyboard, LoneEscBecomesEscAfterTheTimeout) {
  Rig rig;
  rig.data("\x1b");
  EXPECT_EQ(rig.keyboard.read_key(), "\x1b");
  EXPECT_EQ(rig.source.timeouts.back(), KeyDecoder::kEscapeTimeoutMs);
}

// Two ESC bytes within the timeout are Alt+Esc, which no read reports, also
// when they come in two reads; further apart they are two Esc keys.
TEST(Keyboard, EscEscWithinTheTimeoutIsNoKey) {
  Rig rig;
  rig.data("\x1b");
  rig.data("\x1b", 20ms);
  rig.data("x", 100ms);
  EXPECT_EQ(rig.keyboard.read_key(), "x");
}

TEST(Keyboard, EscPressesFurtherApartAreTwoEscKeys) {
  Rig rig;
  rig.data("\x1b");
  rig.data("\x1b", 60ms);
  EXPECT_EQ(rig.keyboard.read_key(), "\x1b");
  EXPECT_EQ(rig.keyboard.read_key(), "\x1b");
}

TEST(Keyboard, SequenceCompletedWithinTheTimeoutIsOneKey) {
  Rig rig;
  rig.data("\x1b");
  rig.data("[D", 10ms);
  rig.keyboard.wait_for_input();
  EXPECT_EQ(rig.keyboard.poll_key(), std::string("\0\x4b", 2));
}

// Fake time from the start of the sleep to its end, in PC timer ticks.
double ticks_slept(const FakeClock& clock) {
  const double seconds = std::chrono::duration<double>(clock.time.time_since_epoch()).count();
  return seconds * 1193180.0 / 65536.0;
}

struct SleepRow {
  std::int32_t seconds;
  int ticks;
};

void PrintTo(const SleepRow& r, std::ostream* os) {
  *os << r.seconds << " s, " << r.ticks << " ticks";
}

class SleepLimit : public testing::TestWithParam<SleepRow> {};

TEST_P(SleepLimit, EndsAtTheLastTick) {
  Rig rig;
  rig.keyboard.sleep_or_key(GetParam().seconds);
  EXPECT_GE(ticks_slept(rig.clock), GetParam().ticks);
  EXPECT_LT(ticks_slept(rig.clock), GetParam().ticks + 1);
}

INSTANTIATE_TEST_SUITE_P(Seconds, SleepLimit,
                         testing::Values(SleepRow{10, 182}, SleepRow{1, 18}, SleepRow{12, 218},
                                         SleepRow{13, 237}, SleepRow{131071, 2385492}),
                         [](const testing::TestParamInfo<SleepRow>& case_info) {
                           return std::to_string(case_info.param.seconds) + "s";
                         });

TEST(Keyboard, SleepWithoutLimit) {
  for (std::int32_t seconds : {0, -1, 131072}) {
    Rig rig;
    rig.data("k", 3600s);
    rig.keyboard.sleep_or_key(seconds);
    // A look at what was typed before the sleep (0), then one wait without limit.
    EXPECT_EQ(rig.source.timeouts, (std::vector<int>{0, -1})) << seconds;
    EXPECT_EQ(rig.keyboard.read_key(), "k");
  }
}

TEST(Keyboard, KeyEndsTheSleepAndStays) {
  Rig rig;
  rig.data("A", 2s);
  rig.keyboard.sleep_or_key(10);
  EXPECT_LT(ticks_slept(rig.clock), 182);
  EXPECT_EQ(rig.keyboard.read_key(), "A");
}

// A key typed before the sleep, whether already read into the keyboard's
// buffer or still queued at the terminal when the sleep starts, becomes a
// key but does not shorten it.
class KeyTypedBeforeTheSleep : public testing::TestWithParam<bool /*read before*/> {};

TEST_P(KeyTypedBeforeTheSleep, DoesNotShortenIt) {
  Rig rig;
  rig.data("A");
  if (GetParam()) rig.keyboard.wait_for_input();
  rig.keyboard.sleep_or_key(1);
  EXPECT_GE(ticks_slept(rig.clock), 18);
  EXPECT_EQ(rig.keyboard.read_key(), "A");
}

INSTANTIATE_TEST_SUITE_P(Where, KeyTypedBeforeTheSleep, testing::Bool(), [](const auto& case_info) {
  return case_info.param ? "InTheBuffer" : "QueuedAtTheTerminal";
});

TEST(Keyboard, BreakEndsTheSleepAndTheProgram) {
  Rig rig;
  rig.signal([] { request_break(); }, 1s);
  EXPECT_EQ(program_end_by([&] { rig.keyboard.sleep_or_key(10); }), ProgramEnd::Kind::Break);
  EXPECT_LT(ticks_slept(rig.clock), 19);
  end_if_requested();  // taken: nothing more
}

struct NamedWait {
  const char* name;
  std::function<void(Keyboard&)> run;
};

// At the menu and at a pause a break request shows nothing until the next
// key; then, as the wait returns, the program ends.
TEST(Keyboard, BreakDuringAKeyWaitActsOnceTheKeyHasCome) {
  const std::vector<NamedWait> waits = {
      {"read_key", [](Keyboard& k) { k.read_key(); }},
      {"wait_for_input", [](Keyboard& k) { k.wait_for_input(); }},
  };
  for (const NamedWait& wait : waits) {
    Rig rig;
    rig.signal([] { request_break(); });
    rig.data("x", 5s);
    EXPECT_EQ(program_end_by([&] { wait.run(rig.keyboard); }), ProgramEnd::Kind::Break)
        << wait.name;
    EXPECT_TRUE(rig.source.steps.empty()) << wait.name << ": ended before the key came";
    EXPECT_GE(rig.clock.time.time_since_epoch(), 5s) << wait.name;
  }
}

// A request pending when a wait begins ends the program before the wait
// shows the screen or reads anything, also when a key typed ahead would
// end the wait at once.
TEST(Keyboard, BreakPendingWhenAWaitBeginsEndsTheProgramFirst) {
  const std::vector<NamedWait> waits = {
      {"read_key", [](Keyboard& k) { k.read_key(); }},
      {"wait_for_input", [](Keyboard& k) { k.wait_for_input(); }},
      {"sleep_or_key", [](Keyboard& k) { k.sleep_or_key(10); }},
      {"read_editing_key", [](Keyboard& k) { k.read_editing_key(); }},
  };
  for (const NamedWait& wait : waits) {
    Rig rig;
    rig.data("k");
    rig.keyboard.wait_for_input();  // the key is in the buffer
    const int presents = rig.display.presents;
    const std::size_t reads = rig.source.timeouts.size();
    request_break();
    EXPECT_EQ(program_end_by([&] { wait.run(rig.keyboard); }), ProgramEnd::Kind::Break)
        << wait.name;
    EXPECT_EQ(rig.display.presents, presents) << wait.name;
    EXPECT_EQ(rig.source.timeouts.size(), reads) << wait.name;
  }
}

// The pause polls without acting on a break between its polls; a look at
// the keyboard leaves the request pending.
TEST(Keyboard, PollKeyLeavesABreakRequestPending) {
  Rig rig;
  rig.data("p");
  rig.keyboard.wait_for_input();
  request_break();
  EXPECT_EQ(rig.keyboard.poll_key(), "p");
  EXPECT_EQ(program_end_by([] { end_if_requested(); }), ProgramEnd::Kind::Break);
}

TEST(Keyboard, BreakActsAtOnceWhileTheEditorWaits) {
  Rig rig;
  rig.signal([] { request_break(); });
  // Nothing else is scripted: a second wait would fail the test.
  EXPECT_EQ(program_end_by([&] { rig.keyboard.read_editing_key(); }), ProgramEnd::Kind::Break);
}

TEST(Keyboard, EditingKeyCarriesScanCodes) {
  Rig rig;
  rig.data("\x1b[1;5D\x7f");
  EXPECT_EQ(rig.keyboard.read_editing_key(), Key::scan_code(scan::kCtrlLeft));
  EXPECT_EQ(rig.keyboard.read_editing_key(), Key::character(8));
}

TEST(Keyboard, ResizeRepaintsAndKeepsWaiting) {
  Rig rig;
  rig.signal([] {});
  rig.data("q");
  EXPECT_EQ(rig.keyboard.read_key(), "q");
  EXPECT_EQ(rig.display.presents, 2);
}

TEST(Keyboard, EveryWaitPresentsTheScreenFirst) {
  Rig rig;
  rig.data("a");
  rig.keyboard.read_key();
  EXPECT_EQ(rig.display.presents, 1);
  rig.keyboard.sleep_or_key(1);
  EXPECT_EQ(rig.display.presents, 2);
}

// The terminate flag cannot be cleared, so these run in a child process.
TEST(KeyboardDeathTest, TerminateRequestEndsEveryWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::function<void(Keyboard&)>> waits = {
      [](Keyboard& k) { k.read_key(); },
      [](Keyboard& k) { k.sleep_or_key(10); },
      [](Keyboard& k) { k.wait_for_input(); },
      [](Keyboard& k) { k.read_editing_key(); },
  };
  for (const auto& wait : waits) {
    EXPECT_EXIT(
        {
          Rig rig;
          rig.signal([] { request_terminate(); });
          const auto kind = program_end_by([&] { wait(rig.keyboard); });
          std::_Exit(kind == ProgramEnd::Kind::Normal ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
  }
}

TEST(Keyboard, RedirectedInputIsOneKeyPerByteWithLineEnds) {
  Rig rig(false);
  rig.data("a\r\nb\nc\r");
  rig.data("\n\x1b[A");
  rig.data(std::string("\0\n\n", 3));
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += rig.keyboard.read_key();
  EXPECT_EQ(keys, std::string("a\rb\rc\r\x1b[A\0\r\r", 12));
}

TEST(Keyboard, RedirectedPollKeyWaitsForTheByte) {
  Rig rig(false);
  rig.data("z", 5s);
  EXPECT_EQ(rig.keyboard.poll_key(), "z");
  EXPECT_EQ(rig.source.timeouts, std::vector<int>{-1});
}

TEST(Keyboard, ExhaustedRedirectedInputIsTheNormalEnd) {
  Rig rig(false);
  rig.data("x");
  rig.end();
  EXPECT_EQ(rig.keyboard.read_key(), "x");
  EXPECT_EQ(program_end_by([&] { rig.keyboard.poll_key(); }), ProgramEnd::Kind::Normal);
}

TEST(Keyboard, RedirectedByteWaitingEndsTheSleep) {
  Rig rig(false);
  rig.data("m");
  rig.keyboard.sleep_or_key(10);
  EXPECT_LT(ticks_slept(rig.clock), 1);
  EXPECT_EQ(rig.keyboard.read_key(), "m");
}

TEST(Keyboard, TypeAheadIsBounded) {
  Rig rig;
  rig.data(std::string(Keyboard::kBufferLimit + 100, 'k'));
  rig.keyboard.wait_for_input();
  std::size_t taken = 0;
  while (!rig.keyboard.poll_key().empty()) ++taken;
  EXPECT_EQ(taken, Keyboard::kBufferLimit);
}

TEST(Keyboard, DiscardTypeaheadEmptiesBufferAndTerminalQueue) {
  Rig rig;
  rig.data("abc");
  rig.keyboard.wait_for_input();
  rig.data("def\x1b[1;");
  rig.keyboard.discard_typeahead();
  EXPECT_EQ(rig.keyboard.poll_key(), "");
}

}  // namespace
}  // namespace velotrak
