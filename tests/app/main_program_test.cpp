#include "app/screens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_rows.h"
#include "app/session.h"
#include "console/keyboard_fakes.h"
#include "console/line_input_fakes.h"
#include "data/memory_file_host.h"
#include "failure.h"

namespace velotrak {
namespace {

using namespace std::chrono_literals;

// The time of a timed wait in ticks of the PC timer (1193180 / 65536 Hz).
double ticks(std::chrono::steady_clock::duration time) {
  return std::chrono::duration<double>(time).count() * 1193180.0 / 65536.0;
}

// Each frame the keyboard brings to the terminal before it waits: when (on
// the fake clock) and the 25 rows without their trailing blanks.
class FrameRecorder : public Display {
 public:
  struct Frame {
    std::chrono::steady_clock::duration at;
    std::vector<std::string> rows;  // rows[0] is row 1
  };
  FrameRecorder(const TextScreen& screen, const FakeClock& clock)
      : screen_(screen), clock_(clock) {}
  void present() override {
    Frame frame{clock_.now().time_since_epoch(), {}};
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      frame.rows.push_back(testing::trimmed_row(screen_, row));
    }
    frames.push_back(std::move(frame));
  }
  void suspend() override {}
  void resume() override {}

  std::vector<Frame> frames;

 private:
  const TextScreen& screen_;
  const FakeClock& clock_;
};

// The parts that the title and the menu do not use: any use fails the test.
class UnusedShell : public CommandShell {
 public:
  ShellRun run(const std::string&, const std::vector<std::string>&) override {
    ADD_FAILURE() << "a command interpreter was started";
    return {};
  }
};
class UnusedPrinter : public PrinterDevice {
 public:
  void open() override { ADD_FAILURE() << "the printer was opened"; }
  void write(std::string_view) override {}
  void close() override {}
};
class UnusedDirectory : public DirectoryHost {
 public:
  std::string current_directory() override {
    ADD_FAILURE() << "a directory was listed";
    return {};
  }
  void read_directory(const std::string&,
                      const std::function<void(const DirectoryEntry&)>&) override {}
  std::uint64_t free_bytes(const std::string&) override { return 0; }
};

// The main program on a session of fakes: keys played back by the fake
// clock's script, an empty data file in memory.
struct Rig {
  Rig() { clock.date = LocalDate{2003, 1, 2}; }

  FakeClock clock;
  ScriptedSource keys{clock};
  TextScreen screen;
  FrameRecorder display{screen, clock};
  Keyboard keyboard{keys, clock, display};
  LineInput line_input{screen, keyboard};
  UnusedShell shell;
  CommandInterpreter interpreter{display, shell, "/bin/sh"};
  MemoryFileHost files{"", 64};
  RideFile ride_file{files};
  Printer printer{std::make_unique<UnusedPrinter>()};
  UnusedDirectory directory;
  Session session{screen,    keyboard, line_input, clock, interpreter,
                  ride_file, printer,  directory,  "1.0"};
};

::testing::AssertionResult rows_are(const FrameRecorder::Frame& frame,
                                    const screens::Rows& expected) {
  for (const auto& [row, text] : expected) {
    const std::string& shown = frame.rows[static_cast<std::size_t>(row - 1)];
    if (shown != text) {
      return ::testing::AssertionFailure()
             << "row " << row << " is \"" << shown << "\", expected \"" << text << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult menu_is_shown(const FrameRecorder::Frame& frame) {
  if (auto r = rows_are(frame, screens::header_rows("RideInfo.dat", "01-02-2003")); !r) return r;
  return rows_are(frame, screens::menu_rows());
}

// With no key pressed the title stands its 182 ticks (about 9.996 s); then
// the menu is drawn and waits for a key, here one that comes a minute after
// the start; Q ends the main program by returning.
TEST(MainProgram, TitleStandsItsTimeThenTheMenuWaits) {
  Rig rig;
  rig.keys.data("q", 60s);
  EXPECT_EQ(program_end_by([&] { main_program(rig.session); }), std::nullopt);

  const auto& frames = rig.display.frames;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].at, std::chrono::steady_clock::duration::zero());
  EXPECT_TRUE(rows_are(frames[0], screens::title_rows()));
  EXPECT_GE(ticks(frames[1].at), 182);
  EXPECT_LT(ticks(frames[1].at), 183);
  EXPECT_TRUE(menu_is_shown(frames[1]));
  EXPECT_GE(rig.clock.now().time_since_epoch(), 60s) << "the menu did not wait for the key";
  // Q leaves the whole screen cleared.
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    EXPECT_EQ(testing::trimmed_row(rig.screen, row), "") << "row " << row;
  }
}

// A key typed before the title appeared (still queued at the terminal when
// the title is drawn) does not shorten it: the title stands its full time,
// and the key is then the first menu choice.
TEST(MainProgram, KeyTypedBeforeTheTitleDoesNotShortenIt) {
  Rig rig;
  rig.keys.data("h");
  rig.keys.data(" ", 60s);  // ends the help screen's pause
  rig.keys.data("q");
  EXPECT_EQ(program_end_by([&] { main_program(rig.session); }), std::nullopt);

  const auto& frames = rig.display.frames;
  ASSERT_GE(frames.size(), 3u);
  EXPECT_TRUE(rows_are(frames[0], screens::title_rows()));
  EXPECT_GE(ticks(frames[1].at), 182) << "the title ended early";
  EXPECT_TRUE(menu_is_shown(frames[1]));
  EXPECT_LT(ticks(frames[2].at), 183) << "the menu waited for another key";
  EXPECT_TRUE(rows_are(frames[2], screens::help_rows()));
}

}  // namespace
}  // namespace velotrak
