/*
 * Runs a program on a pseudo terminal, or with no terminal at all, and lets a test see what a user
 * would see. Bytes read from the pty master go through feed into libvterm, which keeps the grid of
 * cells, while the hooks copy cursor, modes and bells into the session and raw_ keeps the whole
 * stream. Nothing reads in the background: the screen moves on only inside calls that read, such
 * as wait_until, settle, send and wait_exit. Arguments, environment and typed-ahead input are
 * taken up by start, which runs once. When the child is reaped its status is kept, and from then
 * on its pid is not used again.
 */
#include "harness/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>

namespace velotrak::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Splits the code point into groups of 6 bits from its low end, the lead byte taking what remains:
// 0x2588 becomes E2 96 88.
std::string utf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Number of code points in a UTF-8 text (continuation bytes not counted).
int code_points(const std::string& text) {
  int n = 0;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The VGA text palette, for terminals driven in 24-bit colour.
// clang-format off
constexpr std::array<std::array<int, 3>, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on

int nearest_vga(int r, int g, int b) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    const auto& colour = kVgaPalette[static_cast<std::size_t>(i)];
    long dr = r - colour[0], dg = g - colour[1], db = b - colour[2];
    long d = dr * dr + dg * dg + db * db;
    // Strictly smaller, so the lower index wins a tie; -1 means that nothing has been compared
    // yet.
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// Colour index 0-15 of a libvterm colour; fallback for the default colour.
int colour_index(const VTermColor& colour, int fallback, bool* is_default) {
  // The default flag is reported apart from the index, because a default foreground and an
  // explicit colour 7 both come out as 7.
  bool deflt = (colour.type & VTERM_COLOR_DEFAULT_MASK) != 0;
  if (is_default) *is_default = deflt;
  if (deflt) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    // The terminal numbers its colours in ANSI order (1 red, 4 blue); the
    // text screen in PC order (1 blue, 4 red).
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int idx = colour.indexed.idx;
    // Bright colours follow the same order, 8 higher: ANSI 9 is 1 + 8 and becomes 4 + 8 = 12.
    if (idx < 16) return kAnsiToPc[idx % 8] + (idx >= 8 ? 8 : 0);
    // Indices from 16 up pass unmapped, so they equal none of the 16 text colours.
    return idx;
  }
  return nearest_vga(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

std::optional<ExitStatus> decode_wait_status(int status) {
  if (WIFEXITED(status)) return ExitStatus::exit_code(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return ExitStatus::killed_by(WTERMSIG(status));
  return std::nullopt;
}

}  // namespace

std::string velotrak_binary() { return VELOTRAK_BINARY; }

// ------------------------------------------------------------- child process

ExecArgs::ExecArgs(std::vector<std::string> a, std::vector<std::string> e)
    : storage_argv(std::move(a)), storage_env(std::move(e)) {
  // The pointers lead into the strings stored here, so those must stay unchanged until execve.
  // Building them before the fork leaves the child nothing to allocate.
  for (auto& s : storage_argv) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : storage_env) envp.push_back(s.data());
  envp.push_back(nullptr);
}

// Runs in the child between fork and execve. Ignored signals and the signal mask survive an
// execve, so without this the program would inherit what the test process has set, such as the
// SIGPIPE that run_headless ignores. A given blocked set becomes the program's whole mask.
void reset_child_process(const sigset_t* blocked) {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD,
                  SIGWINCH, SIGALRM}) {
    signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, blocked ? blocked : &none, nullptr);
  // Closes what the child inherited from the test process, such as the pty masters and pipe ends
  // of other runs. Held open here, they would keep an end of file or a hang-up from arriving
  // there. The cap keeps the loop short where the limit is huge or unknown.
  long max_fd = sysconf(_SC_OPEN_MAX);
  if (max_fd < 0 || max_fd > 65536) max_fd = 65536;
  for (int fd = 3; fd < max_fd; ++fd) close(fd);
}

// Does not return: the child ends with 126 if the directory cannot be entered and with 127 if the
// program cannot be executed, which the test then sees as the exit status.
void exec_on_terminal(int slave, const std::string& workdir, const ExecArgs& args,
                      const sigset_t* blocked) {
  // The order counts. Only a session leader can take a controlling terminal, so setsid comes
  // before TIOCSCTTY, and the three dup2 calls come before reset_child_process, which closes the
  // descriptors from 3 up.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  reset_child_process(blocked);
  if (chdir(workdir.c_str()) != 0) _exit(126);
  execve(args.argv[0], args.argv.data(), args.envp.data());
  _exit(127);
}

// ---------------------------------------------------------------- ScratchDir

void ScratchDir::write_file(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write fixture " << name;
}

std::optional<std::string> ScratchDir::read_file(const std::string& name) const {
  std::ifstream in(path() / name, std::ios::binary);
  // Nothing means that the file could not be opened; an empty file gives an empty string, so a
  // test can tell the two apart.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::exists(const std::string& name) const {
  std::error_code ec;
  // symlink_status does not follow a link, so a link whose target is gone still counts as
  // existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path() / name, ec));
}

// ---------------------------------------------------------------- ExitStatus

std::string ExitStatus::describe() const {
  if (exited) return "exit status " + std::to_string(code);
  return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

void PrintTo(const ExitStatus& status, std::ostream* os) { *os << status.describe(); }

// --------------------------------------------------------------- Environment

Environment::Environment() {
  // entries hands on these variables, those a test sets, and HOME. Nothing is taken from the
  // environment in which the tests run, so their results do not depend on it.
  vars["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  vars["TERM"] = "xterm-256color";
  vars["LC_ALL"] = "C.UTF-8";
  vars["SHELL"] = "/bin/sh";
}

std::vector<std::string> Environment::entries(const std::filesystem::path& home) const {
  std::vector<std::string> out;
  // A HOME set by the test wins; otherwise the program gets the directory passed in, which for
  // both kinds of run here is the scratch directory.
  if (!vars.count("HOME")) out.push_back("HOME=" + home.string());
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

// ----------------------------------------------------------------------- Keys

std::string key_bytes(Key key) {
  // clang-format off
  switch (key) {
    // These are the bytes xterm sends in its normal cursor key mode, ESC [ A for Up and not ESC O
    // A. Enter is a carriage return, as from a real keyboard; turning it into a line feed is up to
    // the terminal settings.
    case Key::Enter: return "\r";
    case Key::Esc: return "\x1b";
    case Key::Tab: return "\t";
    case Key::ShiftTab: return "\x1b[Z";
    case Key::Backspace: return "\x7f";
    case Key::Up: return "\x1b[A";
    case Key::Down: return "\x1b[B";
    case Key::Right: return "\x1b[C";
    case Key::Left: return "\x1b[D";
    case Key::Home: return "\x1b[H";
    case Key::End: return "\x1b[F";
    case Key::PgUp: return "\x1b[5~";
    case Key::PgDn: return "\x1b[6~";
    case Key::Ins: return "\x1b[2~";
    case Key::Del: return "\x1b[3~";
    case Key::F1: return "\x1bOP";
    case Key::F2: return "\x1bOQ";
    case Key::F3: return "\x1bOR";
    case Key::F4: return "\x1bOS";
    case Key::F5: return "\x1b[15~";
    case Key::F6: return "\x1b[17~";
    case Key::F7: return "\x1b[18~";
    case Key::F8: return "\x1b[19~";
    case Key::F9: return "\x1b[20~";
    case Key::F10: return "\x1b[21~";
    case Key::F11: return "\x1b[23~";
    case Key::F12: return "\x1b[24~";
  }
  // clang-format on
  return "";
}

// ------------------------------------------------------------ libvterm hooks

struct VTermHooks {
  // start gives libvterm the session as the user pointer, and each hook gets it back here.
  static TerminalSession* self(void* user) { return static_cast<TerminalSession*>(user); }
  static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
    // libvterm counts rows and columns from 0, the session from 1: position 0,0 is kept as 1,1.
    self(user)->cursor_row_ = pos.row + 1;
    self(user)->cursor_col_ = pos.col + 1;
    (void)visible;
    return 1;
  }
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    // clang-format off
    switch (prop) {
      // Which member of the value is filled depends on the property: a boolean for the two
      // switches, a number for the shape.
      case VTERM_PROP_CURSORVISIBLE: self(user)->cursor_visible_ = value->boolean; break;
      case VTERM_PROP_ALTSCREEN: self(user)->alt_screen_ = value->boolean; break;
      case VTERM_PROP_CURSORSHAPE: self(user)->cursor_shape_ = value->number; break;
      default: break;
    }
    // clang-format on
    return 1;
  }
  static int bell(void* user) {
    ++self(user)->bells_;
    return 1;
  }
};

namespace {
// The entries are matched by position and must keep the order of libvterm's struct. Damage and
// scrolling need no hook, because cell asks libvterm for the current contents each time.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                  // damage
    nullptr,                  // moverect
    VTermHooks::movecursor,   // movecursor
    VTermHooks::settermprop,  // settermprop
    VTermHooks::bell,         // bell
    nullptr,                  // resize
    nullptr,                  // sb_pushline
    nullptr,                  // sb_popline
};
}  // namespace

// ----------------------------------------------------------- TerminalSession

TerminalSession::TerminalSession() : argv_{velotrak_binary()} {}

TerminalSession::~TerminalSession() {
  // A program still running is killed and then waited for, so that neither a process nor a zombie
  // outlives the test. Once exit_status_ is set the pid has been given back to the system and may
  // belong to another process.
  if (pid_ > 0 && !exit_status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

TerminalSession& TerminalSession::set_argv(std::vector<std::string> argv) {
  argv_ = std::move(argv);
  return *this;
}

TerminalSession& TerminalSession::set_size(int rows, int cols) {
  // Only start takes these values over. With the program running, resize is the call to use, since
  // it also tells libvterm and the pty.
  rows_ = rows;
  cols_ = cols;
  return *this;
}

TerminalSession& TerminalSession::set_env(const std::string& name, const std::string& value) {
  env_.set(name, value);
  return *this;
}

TerminalSession& TerminalSession::unset_env(const std::string& name) {
  env_.unset(name);
  return *this;
}

TerminalSession& TerminalSession::set_typed_ahead(std::string bytes) {
  typed_ahead_ = std::move(bytes);
  return *this;
}

void TerminalSession::start() {
  if (pid_ > 0) {
    ADD_FAILURE() << "session already started";
    return;
  }
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Without this libvterm's screen layer ignores the switch to the alternate screen, and
  // alt_screen_ would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);

  // The size is given when the pty is opened, so the program finds the right one with its first
  // query.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty failed: " << strerror(errno);
    return;
  }
  // Read before the program exists, hence the settings it has not yet touched.
  tcgetattr(slave, &initial_termios_);
  // Written before the fork, so that the keys already wait in the terminal when the program
  // starts.
  if (!typed_ahead_.empty() && write(master_, typed_ahead_.data(), typed_ahead_.size()) !=
                                   static_cast<ssize_t>(typed_ahead_.size())) {
    ADD_FAILURE() << "typing ahead failed: " << strerror(errno);
  }

  ExecArgs args(argv_, env_.entries(dir_.path()));
  std::string workdir = dir_.path().string();
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << strerror(errno);
    close(slave);
    return;
  }
  // The child does not come back from this call; only the parent goes on below.
  if (pid == 0) exec_on_terminal(slave, workdir, args);
  pid_ = pid;
  // The parent must not keep the slave open: reading the master reports the end only after the
  // last holder has closed it, and output_ended_ depends on that.
  close(slave);
  // From here on a full or empty pty makes write and read return at once, so send can take output
  // in between instead of hanging.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void TerminalSession::resize(int rows, int cols) {
  // Output already waiting was drawn for the old size, so it is fed before the grid changes.
  pump();
  rows_ = rows;
  cols_ = cols;
  if (vt_) vterm_set_size(vt_, rows, cols);
  if (master_ >= 0) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // This makes the kernel send SIGWINCH to the foreground processes. libvterm has its new size
    // by then, so the repaint lands in the new grid.
    ioctl(master_, TIOCSWINSZ, &size);
  }
}

bool TerminalSession::running() {
  reap_if_exited();
  return pid_ > 0 && !exit_status_;
}

void TerminalSession::reap_if_exited() {
  // The system gives out an exit status once, so after a successful reaping the stored one answers
  // all later questions.
  if (pid_ <= 0 || exit_status_) return;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) exit_status_ = decode_wait_status(status);
}

void TerminalSession::feed(const char* bytes, size_t length) {
  // The bytes join raw_ before the search, so that a sequence split over two reads is found there
  // in one piece.
  size_t old_size = raw_.size();
  raw_.append(bytes, length);
  // Leaving the alternate screen (ESC [ ? 1049 l, also 1047 and 47): take a
  // picture of it just before the final byte, which is what switches.
  size_t fed = 0;
  // The longest of the sequences has 8 bytes, so one that is still incomplete begins at most 7
  // before the old end.
  size_t from = old_size > 8 ? old_size - 8 : 0;
  for (;;) {
    size_t best = std::string::npos;
    for (const char* leave : {"\x1b[?1049l", "\x1b[?1047l", "\x1b[?47l"}) {
      size_t at = raw_.find(leave, from);
      if (at != std::string::npos) {
        size_t final_byte = at + strlen(leave) - 1;
        // Offsets are those of raw_, where the new bytes begin at old_size. Among the spellings
        // the one that ends first is taken, to keep the feeding in stream order.
        if (final_byte >= old_size + fed && final_byte < best) best = final_byte;
      }
    }
    if (best == std::string::npos) break;
    // With 100 old bytes ending in ESC [ ? 1 0 and a read of "49l", the match is at 95 and its
    // final byte at 102. So upto is 2: "49" is fed, the picture taken, and the "l" that switches
    // follows later.
    size_t upto = best - old_size;
    vterm_input_write(vt_, bytes + fed, upto - fed);
    vterm_screen_flush_damage(screen_);
    // A leave sequence sent while the normal screen is already showing must not replace the
    // picture with that screen.
    if (alt_screen_) {
      last_alt_rows_.clear();
      for (int r = 1; r <= rows_; ++r) last_alt_rows_.push_back(row_text(r));
    }
    fed = upto;
    // Continue the search after this sequence.
    from = best + 1;
  }
  vterm_input_write(vt_, bytes + fed, length - fed);
  vterm_screen_flush_damage(screen_);
}

bool TerminalSession::read_some(Millis wait) {
  // True is returned only when bytes were fed. With nothing left to read from, the call still
  // sleeps up to 10 ms, so that the loops waiting around it do not spin.
  if (master_ < 0 || output_ended_) {
    if (wait.count() > 0) std::this_thread::sleep_for(std::min(wait, Millis(10)));
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, static_cast<int>(wait.count()));
  // A poll broken off by a signal counts as nothing read; callers loop and ask again.
  if (ready <= 0) return false;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    feed(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // EIO: every holder of the slave side has closed it.
    output_ended_ = true;
  }
  return false;
}

void TerminalSession::pump() {
  // Takes what is waiting at this moment. An empty pty does not mean that the program has finished
  // drawing, which is why tests wait for a condition or for quiet.
  while (read_some(Millis(0))) {
  }
}

void TerminalSession::send(const std::string& bytes) {
  if (master_ < 0) {
    ADD_FAILURE() << "send before start";
    return;
  }
  // Both directions are served in turn. The terminal takes only a limited amount of unread input,
  // and a program blocked in its own output would never come to read it if this side did not pump.
  size_t done = 0;
  auto deadline = Clock::now() + kDefaultTimeout;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      ADD_FAILURE() << "write to pty failed: " << strerror(errno);
      return;
    }
    // The program is not reading; keep its output flowing meanwhile.
    pump();
    // The deadline is set once for the whole text and does not start again with each part written.
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "program does not take input\n" << dump();
      return;
    }
    pollfd p{master_, POLLOUT, 0};
    poll(&p, 1, 10);
  }
}

::testing::AssertionResult TerminalSession::wait_until(const std::function<bool()>& condition,
                                                       Millis timeout, const std::string& what) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    pump();
    if (condition()) return ::testing::AssertionSuccess();
    // The clock is looked at after the condition, so the condition is tested at least once, even
    // with a timeout of 0.
    if (Clock::now() >= deadline) break;
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    // Output ends the wait early; without any, the condition is still tested every 50 ms, as it
    // may look at something else, such as a file. The lower bound of 1 ms avoids a busy loop just
    // before the deadline.
    read_some(std::clamp(left, Millis(1), Millis(50)));
  }
  // Reaped here so that the message can say that the program has ended, often the real reason for
  // the timeout.
  reap_if_exited();
  return ::testing::AssertionFailure()
         << "timed out after " << timeout.count() << " ms waiting for " << what
         << (exit_status_ ? " (program ended: " + exit_status_->describe() + ")" : "") << "\n"
         << dump();
}

::testing::AssertionResult TerminalSession::wait_for(
    const std::function<::testing::AssertionResult()>& check, Millis timeout) {
  // Only the truth of the check passes through wait_until, so after a failure it is run once more
  // for its own message.
  if (wait_until([&] { return static_cast<bool>(check()); }, timeout)) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult last = check();
  if (last) return last;  // it came true just after the timeout
  return ::testing::AssertionFailure()
         << "timed out after " << timeout.count() << " ms: " << last.message();
}

::testing::AssertionResult TerminalSession::wait_for_row(int row, const std::string& wanted,
                                                         Millis timeout) {
  return wait_for([&] { return row_is(row, wanted); }, timeout);
}

::testing::AssertionResult TerminalSession::wait_for_cursor(int row, int col, Millis timeout) {
  return wait_for([&] { return cursor_is(row, col); }, timeout);
}

::testing::AssertionResult TerminalSession::wait_for_text(int row, const std::string& wanted,
                                                          int col, Millis timeout) {
  std::ostringstream what;
  what << "\"" << wanted << "\" on row " << row;
  if (col > 0) what << " at column " << col;
  // text counts cells while wanted is UTF-8, so the length is taken in code points: a text of two
  // glyphs with 3 bytes each covers 2 cells, not 6.
  int length = code_points(wanted);
  return wait_until(
      [&] {
        // A column above 0 asks for the text exactly there; otherwise anywhere in the row will do.
        if (col > 0) return text(row, col, length) == wanted;
        return row_text(row).find(wanted) != std::string::npos;
      },
      timeout, what.str());
}

::testing::AssertionResult TerminalSession::settle(Millis quiet, Millis timeout) {
  auto start = Clock::now();
  auto last_output = start;
  for (;;) {
    if (read_some(Millis(10))) {
      // Each read starts the quiet time anew, while the timeout runs from the beginning.
      last_output = Clock::now();
      continue;
    }
    // An ended output counts as settled at once, since nothing more can come.
    if (output_ended_ || Clock::now() - last_output >= quiet) return ::testing::AssertionSuccess();
    if (Clock::now() - start >= timeout) {
      return ::testing::AssertionFailure()
             << "output did not stop within " << timeout.count() << " ms\n"
             << dump();
    }
  }
}

Cell TerminalSession::cell(int row, int col) const {
  Cell out;
  // Before start, or outside the screen, the answer is a default Cell, and libvterm is not asked.
  if (!screen_ || row < 1 || row > rows_ || col < 1 || col > cols_) return out;
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  out.glyph.clear();
  // A cell can hold a base character with combining marks, and all of them form its glyph. One
  // that was never written or has been erased holds none and reads as a space, so texts compare
  // the same either way.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
    out.glyph += utf8(c.chars[i]);
  if (out.glyph.empty()) out.glyph = " ";
  // Default colours count as 7 on 0, light grey on black; fg_default keeps the difference for the
  // foreground.
  out.fg = colour_index(c.fg, 7, &out.fg_default);
  out.bg = colour_index(c.bg, 0, nullptr);
  out.blink = c.attrs.blink;
  out.bold = c.attrs.bold;
  return out;
}

std::string TerminalSession::text(int row, int col, int length) const {
  std::string out;
  // Stops at the last column, so a text that begins near the edge comes back shorter than asked
  // for.
  for (int c = col; c < col + length && c <= cols_; ++c) out += cell(row, c).glyph;
  return out;
}

std::string TerminalSession::row_text(int row) const { return text(row, 1, cols_); }

::testing::AssertionResult TerminalSession::row_is(int row, const std::string& expected) const {
  std::string padded = expected;
  int length = code_points(expected);
  // Padding to the full width makes leftovers behind the text a failure: a text of 5 glyphs on 80
  // columns demands 75 spaces after it, and an empty one demands an empty row.
  if (length < cols_) padded.append(static_cast<size_t>(cols_ - length), ' ');
  std::string actual = row_text(row);
  if (actual == padded) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << row << "\n  expected |" << padded << "|\n  actual   |" << actual << "|\n"
         << dump();
}

::testing::AssertionResult TerminalSession::cursor_is(int row, int col) const {
  // A hidden cursor fails even in the right place.
  if (cursor_visible_ && cursor_row_ == row && cursor_col_ == col) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "cursor expected shown at " << row << "," << col << "\n"
                                       << dump();
}

bool TerminalSession::screen_blank() const {
  // Only glyphs are compared, so a screen of coloured spaces is blank too.
  std::string blank(static_cast<size_t>(cols_), ' ');
  for (int r = 1; r <= rows_; ++r) {
    if (row_text(r) != blank) return false;
  }
  return true;
}

std::string TerminalSession::dump() const {
  std::ostringstream out;
  out << "screen (" << rows_ << "x" << cols_ << "), cursor " << cursor_row_ << "," << cursor_col_
      << (cursor_visible_ ? " visible" : " hidden") << ", "
      << (alt_screen_ ? "alternate" : "normal") << " screen";
  if (exit_status_) out << ", program ended: " << exit_status_->describe();
  out << "\n     +" << std::string(static_cast<size_t>(cols_), '-') << "+\n";
  for (int r = 1; r <= rows_; ++r) {
    char label[16];
    snprintf(label, sizeof label, "%4d ", r);
    out << label << "|" << row_text(r) << "|\n";
  }
  out << "     +" << std::string(static_cast<size_t>(cols_), '-') << "+\n";
  return out.str();
}

void TerminalSession::kill(int signal) {
  // If the program has already ended, this notices it and no signal is sent. If it ends just
  // after, its pid stays taken until it is reaped, so the signal cannot reach another process.
  reap_if_exited();
  if (pid_ > 0 && !exit_status_) ::kill(pid_, signal);
}

std::optional<ExitStatus> TerminalSession::wait_exit(Millis timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Pumping goes on during the wait, because a program whose last output does not fit into the
    // pty could not get to its end.
    pump();
    reap_if_exited();
    if (exit_status_) break;
    // Nothing means that the program still runs; it is left running, for the test to look at or
    // the destructor to kill.
    if (Clock::now() >= deadline) return std::nullopt;
    read_some(Millis(20));
  }
  // Take what is still buffered in the pty. The slave is closed when the
  // last process holding it has gone; a left-over grandchild holding it
  // must not make this hang, so the drain stops after a quiet spell.
  auto drain_deadline = Clock::now() + Millis(2000);
  // The drain ends after 200 ms without output, and after 2 seconds in any case.
  auto last_output = Clock::now();
  while (!output_ended_ && Clock::now() < drain_deadline &&
         Clock::now() - last_output < Millis(200)) {
    if (read_some(Millis(20))) last_output = Clock::now();
  }
  return exit_status_;
}

std::optional<termios> TerminalSession::terminal_settings() const {
  if (master_ < 0) return std::nullopt;
  termios t{};
  // On Linux the master reports the settings of the slave side, so they can still be read after
  // the program has gone.
  if (tcgetattr(master_, &t) != 0) return std::nullopt;
  return t;
}

::testing::AssertionResult only_harmless_control_bytes(const std::string& output) {
  for (size_t i = 0; i < output.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(output[i]);
    // ESC passes, as its sequences are not judged here. Bytes from 0x80 up pass as well, since in
    // UTF-8 output they are parts of characters.
    if (c < 0x20 && c != 0x1b && c != '\r' && c != '\n' && c != '\b' && c != 0x07) {
      // The message shows up to 20 bytes on either side, unprintable ones in hex, to help find the
      // place in the stream.
      size_t from = i > 20 ? i - 20 : 0;
      std::ostringstream context;
      for (size_t j = from; j < std::min(output.size(), i + 20); ++j) {
        unsigned char d = static_cast<unsigned char>(output[j]);
        if (d >= 0x20 && d < 0x7f) {
          context << d;
        } else {
          char hex[8];
          snprintf(hex, sizeof hex, "\\x%02X", d);
          context << hex;
        }
      }
      return ::testing::AssertionFailure()
             << "raw control byte 0x" << std::hex << int(c) << std::dec << " at offset " << i
             << " of " << output.size() << ": ..." << context.str() << "...";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_terminal_settings(const termios& expected, const termios& actual) {
  std::ostringstream diff;
  // Differences are gathered and not returned at the first, so one failure shows all the fields
  // and control characters that changed.
  auto field = [&](const char* name, unsigned long e, unsigned long a) {
    if (e != a)
      diff << "  " << name << ": expected 0x" << std::hex << e << ", actual 0x" << a << std::dec
           << "\n";
  };
  field("c_iflag", expected.c_iflag, actual.c_iflag);
  field("c_oflag", expected.c_oflag, actual.c_oflag);
  field("c_cflag", expected.c_cflag, actual.c_cflag);
  field("c_lflag", expected.c_lflag, actual.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    if (expected.c_cc[i] != actual.c_cc[i]) {
      diff << "  c_cc[" << i << "]: expected " << int(expected.c_cc[i]) << ", actual "
           << int(actual.c_cc[i]) << "\n";
    }
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal settings differ:\n" << diff.str();
}

// -------------------------------------------------------------- run_headless

HeadlessResult run_headless(const ScratchDir& dir, const std::string& input, const Environment& env,
                            std::vector<std::string> argv, Millis timeout) {
  HeadlessResult result;
  if (argv.empty()) argv = {velotrak_binary()};

  // Standard output goes to a file outside dir, whose contents tests compare.
  TempDirectory out_dir;
  const std::string out_name = (out_dir.path() / "stdout").string();
  // A file does not fill up as a pipe does, so the loop below has only input and standard error to
  // serve.
  int out_fd = open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int in_pipe[2], err_pipe[2];
  if (out_fd < 0 || pipe(in_pipe) != 0 || pipe(err_pipe) != 0) {
    ADD_FAILURE() << "cannot set up a headless run: " << strerror(errno);
    return result;
  }

  ExecArgs args(argv, env.entries(dir.path()));
  std::string workdir = dir.path().string();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    dup2(in_pipe[0], 0);
    dup2(out_fd, 1);
    dup2(err_pipe[1], 2);
    // This also closes the child's copies of the pipe ends. If it kept the writing end of its own
    // input, it would never see that input end.
    reset_child_process();
    if (chdir(workdir.c_str()) != 0) _exit(126);
    execve(args.argv[0], args.argv.data(), args.envp.data());
    _exit(127);
  }
  // The parent lets go of the child's ends; with its own copy of err_pipe[1] open, the read below
  // would never report end of file.
  close(in_pipe[0]);
  close(err_pipe[1]);
  close(out_fd);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << strerror(errno);
    close(in_pipe[1]);
    close(err_pipe[0]);
    return result;
  }
  // The loop tries both pipes on every turn, whatever poll has reported, so neither call may
  // block.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  // This holds for the whole test process from now on. A write to a child that has gone fails with
  // EPIPE instead, which the loop takes as the end of the input.
  signal(SIGPIPE, SIG_IGN);  // the child may end before it has read all input

  int in_fd = in_pipe[1];
  int err_fd = err_pipe[0];
  size_t written = 0;
  if (input.empty()) {
    // Without input the program gets its end of file at once.
    close(in_fd);
    in_fd = -1;
  }
  auto deadline = Clock::now() + timeout;
  int status = 0;
  bool reaped = false;
  // Both conditions are needed: a child may end with messages still in the pipe, or close its
  // standard error long before it ends.
  while (!reaped || err_fd >= 0) {
    if (Clock::now() >= deadline) break;
    pollfd fds[2];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    // The limit of 20 ms brings the loop back to waitpid and the deadline even when neither pipe
    // has anything to report.
    poll(fds, static_cast<nfds_t>(n), 20);
    if (in_fd >= 0) {
      ssize_t w = write(in_fd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      // Closing after the last byte is what tells the program that its input is complete.
      if (written == input.size() || (w < 0 && errno != EAGAIN && errno != EINTR)) {
        close(in_fd);
        in_fd = -1;
      }
    }
    if (err_fd >= 0) {
      char buffer[4096];
      ssize_t r = read(err_fd, buffer, sizeof buffer);
      if (r > 0) {
        result.err.append(buffer, static_cast<size_t>(r));
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        close(err_fd);
        err_fd = -1;
      }
    }
    if (!reaped && waitpid(pid, &status, WNOHANG) == pid) reaped = true;
  }
  // On a timeout the child is killed and status stays empty, which is how a caller tells it from a
  // normal end. A child that has ended while something else still holds its standard error keeps
  // its real status.
  if (!reaped) {
    ::kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    result.status = decode_wait_status(status);
  }
  if (in_fd >= 0) close(in_fd);
  if (err_fd >= 0) close(err_fd);

  // Read only now, with the child gone, so that all it wrote is there; after a timeout that is
  // what it wrote before the kill.
  std::ifstream out_file(out_name, std::ios::binary);
  result.out.assign(std::istreambuf_iterator<char>(out_file), std::istreambuf_iterator<char>());
  return result;
}

}  // namespace velotrak::e2e
