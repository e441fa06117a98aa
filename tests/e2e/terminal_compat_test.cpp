// The program under other terminals: inside a real tmux (TERM tmux-256color
// or screen), with the key sequences of the Linux console, VT220, rxvt and
// the xterm modifier forms sent as raw bytes, and across resizes of the
// terminal while a screen with typed text is shown.

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "compat_support.h"

namespace velotrak::e2e {
namespace {

using Clock = std::chrono::steady_clock;
const char kFile[] = "RideInfo.dat";

// ------------------------------------------------------------------- tmux

// velotrak in a detached session of its own tmux server. A small shell in
// the pane notes the terminal settings before and after the run and the
// exit status, and then keeps the pane open, so that tmux can still be
// asked what the program left behind (screen mode, cursor).
class TmuxRun {
 public:
  explicit TmuxRun(const std::string& default_terminal) {
    static std::atomic<int> counter{0};
    socket_ = "velotrak-compat-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    env_.set("TZ", "UTC");
    env_.set("TMUX_TMPDIR", dir_.path().string());
    dir_.write_file("tmux.conf", "set -g default-terminal " + default_terminal +
                                     "\n"
                                     "set -g escape-time 0\n"
                                     "set -g status off\n");
    const std::string script =
        "stty -g > tty.before; '" + velotrak_binary() +
        "'; s=$?; stty -g > tty.after; echo $s > status.tmp; mv status.tmp exit.status; "
        "exec sleep 120";
    ToolResult r = tmux({"-f", (dir_ / "tmux.conf").string(), "new-session", "-d", "-x", "80", "-y",
                         "25", "-c", dir_.path().string(), script});
    started_ = r.code == 0;
    if (!started_) ADD_FAILURE() << "tmux new-session failed: " << r.out;
  }
  ~TmuxRun() { tmux({"kill-server"}); }

  const ScratchDir& dir() const { return dir_; }
  bool started() const { return started_; }

  ToolResult tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/tmux", "-L", socket_});
    return run_tool(args, env_, dir_.path());
  }

  // Keys by tmux's names (Home, DC, C-Left...): tmux sends each as its own
  // terminal does.
  void keys(const std::vector<std::string>& names) const {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    args.insert(args.end(), names.begin(), names.end());
    ToolResult r = tmux(args);
    if (r.code != 0) ADD_FAILURE() << "send-keys: " << r.out;
  }
  void type(const std::string& text) const {
    ToolResult r = tmux({"send-keys", "-t", "0", "-l", text});
    if (r.code != 0) ADD_FAILURE() << "send-keys -l: " << r.out;
  }

  // The pane's 25 rows, each padded to 80 columns.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::istringstream lines(tmux({"capture-pane", "-p", "-t", "0"}).out);
    std::string line;
    while (std::getline(lines, line) && out.size() < 25) {
      int glyphs = 0;
      for (const char c : line) glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (glyphs < 80) line.append(static_cast<size_t>(80 - glyphs), ' ');
      out.push_back(line);
    }
    while (out.size() < 25) out.push_back(std::string(80, ' '));
    return out;
  }
  std::string row(int r) const { return rows()[static_cast<size_t>(r - 1)]; }

  std::string format(const std::string& f) const {
    std::string out = tmux({"display-message", "-p", "-t", "0", f}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  ::testing::AssertionResult wait_until(const std::function<bool()>& condition,
                                        const std::string& what) const {
    auto deadline = Clock::now() + kDefaultTimeout;
    while (Clock::now() < deadline) {
      if (condition()) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(Millis(30));
    }
    if (condition()) return ::testing::AssertionSuccess();
    std::ostringstream screen;
    for (const std::string& r : rows()) screen << "|" << r << "|\n";
    return ::testing::AssertionFailure() << "timed out waiting for " << what << "\n"
                                         << screen.str();
  }
  ::testing::AssertionResult wait_row(int r, const std::string& text) const {
    std::string padded = text;
    int glyphs = 0;
    for (const char c : text) glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (glyphs < 80) padded.append(static_cast<size_t>(80 - glyphs), ' ');
    return wait_until([&] { return row(r) == padded; },
                      "row " + std::to_string(r) + " |" + text + "|");
  }

 private:
  ScratchDir dir_;
  Environment env_;
  std::string socket_;
  bool started_ = false;
};

class InsideTmux : public ::testing::TestWithParam<const char*> {};

TEST_P(InsideTmux, MenuEditingKeysAndQuit) {
  if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
  TmuxRun t(GetParam());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_row(13, std::string(33, ' ') + "Version 1.0"));
  t.type("x");
  ASSERT_TRUE(t.wait_row(22, "Choice?:"));
  ASSERT_TRUE(t.wait_row(25, "Press the highlighted letter..."));
  EXPECT_EQ(t.row(1), std::string(36, ' ') + "VELOTRAK" + std::string(36, ' '));
  EXPECT_EQ(t.row(3).substr(0, 28), "Current File:  RideInfo.dat ");
  EXPECT_EQ(t.row(4), std::string(80, '-'));
  for (const auto& [r, text] : menu_rows()) {
    EXPECT_EQ(t.row(r), text + std::string(80 - text.size(), ' ')) << "row " << r;
  }
  EXPECT_EQ(t.format("#{alternate_on} #{cursor_flag}"), "1 0") << "alternate screen, no cursor";

  // A line typed and edited with the keys as tmux sends them.
  t.type("a");
  ASSERT_TRUE(t.wait_row(8, "Date of Ride:? "));
  t.type("ABCDEF");
  // Home, Right, Del (B goes), End, Left, Backspace (E goes), X replaces F;
  // Home, Ins, Y is inserted.
  t.keys({"Home", "Right", "DC", "End", "Left", "BSpace", "X", "Home", "IC", "Y"});
  ASSERT_TRUE(t.wait_row(8, "Date of Ride:? YACDX"));
  EXPECT_EQ(t.format("#{cursor_x},#{cursor_y} #{cursor_flag}"), "16,7 1")
      << "the cursor on the edit position, after the Y";
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_row(9, "Maximum Speed:? "));
  // Ctrl+Left and Ctrl+Right as word moves.
  t.type("12 345");
  t.keys({"C-Left", "9", "C-Left", "C-Right", "C-Right", "7", "Enter"});
  ASSERT_TRUE(t.wait_row(10, "Odometer Reading:? "));
  EXPECT_EQ(t.row(9).substr(0, 26), "Maximum Speed:? 12 9457   ") << "the word moves";
  t.type("2\r3\r4\r5\r");
  ASSERT_TRUE(t.wait_until([&] { return t.row(15).rfind("Comments:? ", 0) == 0; }, "the comment"));
  t.type("in tmux\rEND\r");
  ASSERT_TRUE(t.wait_row(22, "Choice?:"));
  EXPECT_EQ(t.dir().read_file(kFile), "\"YACDX\",129457,2,3,4,5,\"in tmux\"\r\n");

  t.type("q");
  ASSERT_TRUE(t.wait_until([&] { return t.dir().exists("exit.status"); }, "the program's end"));
  EXPECT_EQ(t.dir().read_file("exit.status"), "0\n");
  EXPECT_EQ(t.dir().read_file("tty.after"), t.dir().read_file("tty.before"))
      << "terminal settings given back";
  EXPECT_EQ(t.format("#{alternate_on} #{cursor_flag}"), "0 1") << "normal screen, cursor shown";
}

INSTANTIATE_TEST_SUITE_P(Terms, InsideTmux, ::testing::Values("tmux-256color", "screen"),
                         [](const ::testing::TestParamInfo<const char*>& case_info) {
                           std::string name = case_info.param;
                           return name == "screen" ? std::string("Screen") : std::string("Tmux256");
                         });

// ------------------------------------------------- raw key sequences

// The bytes of other terminals' keys typed into the date of a ride: the line
// that results (as shown and as stored) and the bells rung.
struct RawKeys {
  const char* name;
  const char* term;
  std::string bytes;
  std::string line;
  int bells;
};

void PrintTo(const RawKeys& k, std::ostream* os) { *os << k.name; }

class RawKeySequences : public VelotrakTest, public ::testing::WithParamInterface<RawKeys> {};

TEST_P(RawKeySequences, ReachTheEditorAsTheirKeys) {
  const RawKeys& k = GetParam();
  s.set_env("TERM", k.term);
  start_at_menu();
  s.send("a");
  ASSERT_TRUE(s.wait_for_row(8, "Date of Ride:? "));
  ASSERT_TRUE(s.wait_for_cursor(8, 16));
  const int bells_before = s.bells();
  s.send(k.bytes);
  // The bells of a key's frame follow its cells in one write: once the last
  // key's effect stands, every bell rung has come too.
  EXPECT_TRUE(s.wait_for([&]() -> ::testing::AssertionResult {
    if (auto line = s.row_is(8, "Date of Ride:? " + k.line); !line) return line;
    if (s.bells() - bells_before == k.bells) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << s.bells() - bells_before << " bells";
  }));
  EXPECT_EQ(s.bells() - bells_before, k.bells);
  s.send("\r1\r2\r3\r4\r5\rc\r");
  ASSERT_TRUE(s.wait_until([&] { return s.dir().read_file(kFile).value_or("") != ""; },
                           kDefaultTimeout, "the ride"));
  EXPECT_EQ(s.dir().read_file(kFile), "\"" + k.line + "\",1,2,3,4,5,\"c\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RawKeySequences,
    ::testing::Values(
        // Linux console and tmux/screen: ESC [ 1 ~ Home, ESC [ 4 ~ End,
        // ESC [ [ A to E for F1 to F5 (ignored).
        RawKeys{"LinuxHomeEnd", "linux", "bcd\x1b[1~X\x1b[4~Y", "XcdY", 0},
        RawKeys{"LinuxFunctionKeysIgnored", "linux", "ab\x1b[[A\x1b[[Ec", "abc", 0},
        RawKeys{"Vt220DelIns", "linux", "abcd\x1b[1~\x1b[3~\x1b[2~X", "Xbcd", 0},
        RawKeys{"RxvtHomeEnd", "rxvt", "bcd\x1b[7~X\x1b[8~Y", "XcdY", 0},
        RawKeys{"RxvtCtrlLeft", "rxvt", "one two\x1bOdX", "one Xwo", 0},
        RawKeys{"ApplicationModeLeft", "xterm", "ab\x1bODX", "aX", 0},
        // xterm modifier forms.
        RawKeys{"XtermCtrlLeft", "xterm-256color", "one two\x1b[1;5DX", "one Xwo", 0},
        RawKeys{"XtermCtrlRight", "xterm-256color", "one two\x1b[H\x1b[1;5CX", "one Xwo", 0},
        RawKeys{"XtermCtrlEnd", "xterm-256color", "abcdef\x1b[D\x1b[D\x1b[D\x1b[1;5F", "abc", 0},
        RawKeys{"XtermShiftF1Bell", "xterm-256color", "ab\x1b[1;2Pc", "abc", 1},
        RawKeys{"XtermCtrlF5AltF1CtrlHomeBell", "xterm-256color", "ab\x1b[15;5~\x1b[1;3P\x1b[1;5Hc",
                "abc", 3},
        RawKeys{"UpShiftTabPgUpBell", "xterm-256color", "ab\x1b[A\x1b[Z\x1b[5~c", "abc", 3},
        // A sequence no terminal sends for a key goes whole.
        RawKeys{"UnknownSequenceDropped", "xterm-256color", "ab\x1b[99~\x1b[1;5Xc", "abc", 0}),
    [](const ::testing::TestParamInfo<RawKeys>& case_info) {
      return std::string(case_info.param.name);
    });

// --------------------------------------------------------------- resizes

struct ShownCell {
  std::string glyph;
  int fg;
  bool blink;
  bool operator==(const ShownCell&) const = default;
};

std::vector<ShownCell> grid(const TerminalSession& s) {
  std::vector<ShownCell> out;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      Cell cell = s.cell(r, c);
      out.push_back({cell.glyph, cell.fg, cell.blink});
    }
  }
  return out;
}

::testing::AssertionResult same_grid(const std::vector<ShownCell>& expected,
                                     const TerminalSession& s) {
  std::vector<ShownCell> actual = grid(s);
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!(expected[i] == actual[i])) {
      return ::testing::AssertionFailure()
             << "cell " << i / 80 + 1 << "," << i % 80 + 1 << ": expected \"" << expected[i].glyph
             << "\" colour " << expected[i].fg << ", shown \"" << actual[i].glyph << "\" colour "
             << actual[i].fg << "\n"
             << s.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// A ride's date half typed, the screen and the cursor noted before the
// terminal changes its size.
class Resize : public VelotrakTest {
 protected:
  void SetUp() override {
    start_at_menu();
    s.send("a6-12");
    ASSERT_TRUE(s.wait_for_text(8, "Date of Ride:? 6-12", 1));
    ASSERT_TRUE(s.wait_for_cursor(8, 20));
    before = grid(s);
    row = s.cursor_row();
    col = s.cursor_col();
  }

  std::vector<ShownCell> before;
  int row = 0, col = 0;
};

// A larger terminal: the grid is drawn again in full (the program cannot
// know what the terminal kept), with the same cells and cursor.
TEST_F(Resize, LargerRepaintsTheSameCells) {
  size_t mark = s.raw_output().size();
  s.resize(30, 100);
  ASSERT_TRUE(
      s.wait_until([&] { return s.raw_output().find("\x1b[2J", mark) != std::string::npos; },
                   kDefaultTimeout, "the repaint"));
  // The cursor comes last in the repaint's frame.
  EXPECT_TRUE(s.wait_for([&] {
    auto same = same_grid(before, s);
    return same ? s.cursor_is(row, col) : same;
  }));
  std::string repaint = s.raw_output().substr(mark);
  EXPECT_NE(repaint.find("Enter new ride information (without commas)"), std::string::npos)
      << "every row sent again";
  EXPECT_EQ(s.cursor_row(), row);
  EXPECT_EQ(s.cursor_col(), col);
  EXPECT_TRUE(s.cursor_visible());
}

// Smaller than 80x25: the notice; keys still work meanwhile; back to the
// full size, the grid with the key's effect.
TEST_F(Resize, TooSmallThenLargeAgainShowsTheFormWithWhatWasTyped) {
  s.resize(20, 70);
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("80x25") != std::string::npos; },
                           kDefaultTimeout, "the size notice"));
  s.send("-91");
  ASSERT_TRUE(s.settle());  // for what must not happen: the grid on a small terminal
  for (int r = 2; r <= 20; ++r) EXPECT_TRUE(s.row_is(r, "")) << "only the notice";

  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for_text(8, "Date of Ride:? 6-12-91", 1));
  auto expected = before;
  for (std::size_t i = 0; i < 3; ++i)
    expected[7 * 80 + 19 + i] = {std::string(1, "-91"[i]), 7, false};
  // The cursor comes last in the repaint's frame.
  EXPECT_TRUE(s.wait_for([&] {
    auto same = same_grid(expected, s);
    return same ? s.cursor_is(row, col + 3) : same;
  }));
  EXPECT_EQ(s.cursor_row(), row);
  EXPECT_EQ(s.cursor_col(), col + 3);
  EXPECT_TRUE(s.cursor_visible());

  s.send("\r");
  ASSERT_TRUE(s.wait_for_text(9, "Maximum Speed:? ", 1));
}

}  // namespace
}  // namespace velotrak::e2e
