#pragma once

// End-to-end test harness: runs a program (velotrak by default) in a
// pseudo-terminal and reads its screen back through libvterm.
//
// Rows and columns are counted from 1 at the top left, as on the screen of
// the program. Every wait has a timeout and returns a result instead of
// hanging; the destructor kills the child if it is still running and removes
// the session's temporary directory.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "temp_directory.h"

struct VTerm;
struct VTermScreen;

namespace velotrak::e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Generous defaults: test machines are noisy, and a wait that succeeds
// returns as soon as its condition holds.
inline constexpr Millis kDefaultTimeout = 10s;
inline constexpr Millis kDefaultQuiet = 300ms;

// Path of the built velotrak binary.
std::string velotrak_binary();

// argv and envp arrays for execve, built before fork so that the child
// allocates nothing.
struct ExecArgs {
  ExecArgs(std::vector<std::string> argv, std::vector<std::string> env);
  std::vector<std::string> storage_argv;
  std::vector<std::string> storage_env;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// In a child after fork: default signal actions, the signals in `blocked`
// (none when null) blocked, and no descriptor of the test process but 0, 1
// and 2.
void reset_child_process(const sigset_t* blocked = nullptr);

// In a child after fork: a new session with the pty's slave side as its
// controlling terminal and standard streams, reset as above, then the
// program in workdir (exit status 126 when workdir cannot be entered, 127
// when the program cannot be started).
[[noreturn]] void exec_on_terminal(int slave, const std::string& workdir, const ExecArgs& args,
                                   const sigset_t* blocked = nullptr);

// A fresh temporary directory, removed with everything in it on destruction,
// with the file operations the tests use on it.
class ScratchDir {
 public:
  const std::filesystem::path& path() const { return temp_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return path() / name; }

  // Writes a file byte for byte (creating or replacing it).
  void write_file(const std::string& name, const std::string& bytes) const;
  // The exact bytes of a file; nullopt when it does not exist.
  std::optional<std::string> read_file(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  TempDirectory temp_;
};

// How a child ended.
struct ExitStatus {
  bool exited = false;  // ended with exit(code)
  int code = -1;        // valid when exited
  int signal = 0;       // the signal that killed it, when !exited
  bool operator==(const ExitStatus&) const = default;

  static ExitStatus exit_code(int c) { return {true, c, 0}; }
  static ExitStatus killed_by(int s) { return {false, -1, s}; }
  std::string describe() const;
};
void PrintTo(const ExitStatus& status, std::ostream* os);

// One screen cell as the terminal shows it.
struct Cell {
  std::string glyph;       // UTF-8; " " for an empty cell
  int fg = 7;              // 0-15 (bright colours 8-15); default foreground is 7
  int bg = 0;              // 0-15; default background is 0
  bool fg_default = true;  // no colour was set for this cell
  bool blink = false;
  bool bold = false;
};

// The environment of the child. It starts from nothing but what is listed
// here, so the tests do not depend on the environment they run in.
struct Environment {
  std::map<std::string, std::string> vars;
  Environment();
  void set(const std::string& name, const std::string& value) { vars[name] = value; }
  void unset(const std::string& name) { vars.erase(name); }
  // "NAME=value" strings; HOME is set to home when not set explicitly.
  std::vector<std::string> entries(const std::filesystem::path& home) const;
};

// clang-format off
enum class Key {
  Enter, Esc, Tab, ShiftTab, Backspace,
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on
// The xterm byte sequence of a key.
std::string key_bytes(Key key);

class TerminalSession {
 public:
  // Creates the temporary directory; nothing runs until start().
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Set-up before start(). argv defaults to the velotrak binary alone.
  TerminalSession& set_argv(std::vector<std::string> argv);
  TerminalSession& set_size(int rows, int cols);
  TerminalSession& set_env(const std::string& name, const std::string& value);
  TerminalSession& unset_env(const std::string& name);
  // Bytes typed before the program starts: they wait in the terminal's
  // queue (and its echo) from the moment the pty exists, so the program
  // finds them there however soon it looks.
  TerminalSession& set_typed_ahead(std::string bytes);

  // The working directory of the child (also its HOME).
  const ScratchDir& dir() const { return dir_; }

  // Starts the child in a new pty; fails the current test when it cannot.
  void start();
  bool running();
  pid_t pid() const { return pid_; }

  // Changes the terminal's size while the program runs (the program gets
  // SIGWINCH); the screen keeps what fits.
  void resize(int rows, int cols);

  // Input.
  void send(const std::string& bytes);
  void send(Key key) { send(key_bytes(key)); }

  // Waiting. Each reads the program's output meanwhile, returns as soon as
  // its condition holds and fails (returning false) after the timeout.
  ::testing::AssertionResult wait_until(const std::function<bool()>& condition,
                                        Millis timeout = kDefaultTimeout,
                                        const std::string& what = "condition");
  // check() succeeds; after the timeout, the check's own failure (what
  // differs, with the screen).
  ::testing::AssertionResult wait_for(const std::function<::testing::AssertionResult()>& check,
                                      Millis timeout = kDefaultTimeout);
  // text appears at row, starting at col (col 0: anywhere in the row).
  ::testing::AssertionResult wait_for_text(int row, const std::string& text, int col = 0,
                                           Millis timeout = kDefaultTimeout);
  // The whole row is text (as row_is).
  ::testing::AssertionResult wait_for_row(int row, const std::string& text,
                                          Millis timeout = kDefaultTimeout);
  // The cursor is shown at row, col. The program moves it there and shows it
  // at the end of a frame, after the cells.
  ::testing::AssertionResult wait_for_cursor(int row, int col, Millis timeout = kDefaultTimeout);
  // Nothing arrives for quiet; false when output never stops within timeout.
  // Only for what has no condition to wait for: that nothing (more) happens.
  ::testing::AssertionResult settle(Millis quiet = kDefaultQuiet, Millis timeout = kDefaultTimeout);
  // Reads whatever output is there now, without waiting.
  void pump();

  // Screen.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  Cell cell(int row, int col) const;
  std::string row_text(int row) const;  // cols() glyphs, UTF-8
  std::string text(int row, int col, int length) const;
  ::testing::AssertionResult row_is(int row, const std::string& expected) const;
  // The cursor is shown at row, col.
  ::testing::AssertionResult cursor_is(int row, int col) const;
  // Every row blank.
  bool screen_blank() const;
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // libvterm's shape number, 0 when never set
  bool alt_screen() const { return alt_screen_; }
  int bells() const { return bells_; }
  // The whole screen with row numbers, the cursor and the modes.
  std::string dump() const;

  // The rows of the alternate screen as they stood when the program last
  // left it (empty when it never did): what the user saw last.
  const std::vector<std::string>& last_alternate_screen() const { return last_alt_rows_; }

  // All bytes the program wrote, in order.
  const std::string& raw_output() const { return raw_; }

  // Process.
  void kill(int signal);
  // The exit status, or nullopt after the timeout. Reads the remaining
  // output; afterwards terminal_settings() holds the pty's final state.
  std::optional<ExitStatus> wait_exit(Millis timeout = kDefaultTimeout);
  // The pty's termios when the session started and as it is now (after the
  // exit: as the program left it).
  const termios& initial_settings() const { return initial_termios_; }
  std::optional<termios> terminal_settings() const;

 private:
  friend struct VTermHooks;
  void feed(const char* bytes, size_t length);
  // Reads from the master for at most wait; returns false at end of output.
  bool read_some(Millis wait);
  void reap_if_exited();

  ScratchDir dir_;
  std::vector<std::string> argv_;
  Environment env_;
  std::string typed_ahead_;
  int rows_ = 25;
  int cols_ = 80;

  pid_t pid_ = -1;
  int master_ = -1;
  bool output_ended_ = false;
  std::optional<ExitStatus> exit_status_;
  termios initial_termios_{};

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string raw_;
  std::vector<std::string> last_alt_rows_;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  bool alt_screen_ = false;
  int bells_ = 0;
};

// Every byte below 0x20 in the output is ESC, CR, LF, BS or BEL: no other
// raw control byte reaches the terminal.
::testing::AssertionResult only_harmless_control_bytes(const std::string& output);

// Compares the termios fields a program changes for raw mode.
::testing::AssertionResult same_terminal_settings(const termios& expected, const termios& actual);

// A run without a terminal: no controlling terminal (a new session), stdin a
// pipe fed with input, stdout and stderr captured.
struct HeadlessResult {
  std::optional<ExitStatus> status;  // nullopt: timed out (the child was killed)
  std::string out;
  std::string err;
};
HeadlessResult run_headless(const ScratchDir& dir, const std::string& input,
                            const Environment& env = Environment(),
                            std::vector<std::string> argv = {}, Millis timeout = kDefaultTimeout);

}  // namespace velotrak::e2e
