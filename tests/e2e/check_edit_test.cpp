// velotrak check and velotrak edit through the real program: the findings
// of check in the form editors jump to; edit with EDITOR set to small
// scripts that change a ride, delete one, make an error and mend it, leave
// the file alone, or add a ride through A while the editor is open; and
// the save, killed at random moments, leaving the old content or the new
// whole.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness/velotrak_screens.h"
#include "processes.h"
#include "ride_fixtures.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kRide2 = "\"6-13-91\",30,1254.5,20,15,1.333333,\"Caf\x82\"\r\n";
const std::string kRide3 = "\"6-14-91\",28,1270,15.5,14,1.1,\"Rain\"\r\n";

HeadlessResult velotrak(const ScratchDir& dir, std::vector<std::string> args,
                        const Environment& env = Environment(), const std::string& input = "") {
  args.insert(args.begin(), velotrak_binary());
  return run_headless(dir, input, env, std::move(args));
}

// An editor: a shell script in the directory, run on the copy as $1.
Environment editor(const ScratchDir& dir, const std::string& script) {
  dir.write_file("editor.sh", "#!/bin/sh\n" + script);
  fs::permissions(dir / "editor.sh", fs::perms::owner_all);
  Environment env;
  env.set("EDITOR", (dir / "editor.sh").string());
  env.set("VELOTRAK", velotrak_binary());
  env.set("TMPDIR", dir.path().string());
  return env;
}

// The folders the edits left in TMPDIR (the scratch directory).
std::vector<std::string> edit_folders(const ScratchDir& dir) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("velotrak.")) folders.push_back(name);
  }
  return folders;
}

TEST(Check, NamesEveryDamagedAndDoubtfulLine) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kSunnyRide +
                                     "\"6-13-91\",30,1254.5,20\r\n15,1.333333,\"Caf\x82\"\r\n" +
                                     kRide3 + kRide3 + "\"someday\",1,1200,3,4,5,\"x\"\n");
  const HeadlessResult result = velotrak(dir, {"check"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.out,
            "RideInfo.dat:1: warning: the average speed 12.5 is not distance / time (20.25 / 1.5 = "
            "13.5) [average]\n"
            "RideInfo.dat:2: error: ends after the distance: 4 of the 7 fields\n"
            "RideInfo.dat:3: error: ends after the odometer: 3 of the 7 fields\n"
            "RideInfo.dat:5: warning: the same ride as line 4 [same-ride]\n"
            "RideInfo.dat:6: warning: stats cannot read the date \"someday\" [date]\n"
            "RideInfo.dat:6: warning: the line ends in LF, not CR LF [line-end]\n"
            "RideInfo.dat:6: warning: the average speed 4 is not distance / time (3 / 5 = .6) "
            "[average]\n"
            "RideInfo.dat:6: warning: the maximum speed 1 is below the average speed 4 [maximum]\n"
            "RideInfo.dat:6: warning: the odometer 1200 is below 1270 of the ride before (line 5) "
            "[odometer]\n"
            "4 rides, 2 errors, 7 warnings\n");
  EXPECT_EQ(result.err, "");

  dir.write_file("B.91", kSunnyRide + kRide2);
  const HeadlessResult good = velotrak(dir, {"check", "--no-warn=average", "b.91"});
  EXPECT_EQ(good.status, ExitStatus::exit_code(0));
  EXPECT_EQ(good.out, "2 rides, 0 errors, 0 warnings\n");

  const HeadlessResult missing = velotrak(dir, {"check", "NONE.DAT"});
  EXPECT_EQ(missing.status, ExitStatus::exit_code(1));
  EXPECT_EQ(missing.err, "velotrak: NONE.DAT: No such file\n");
}

// Two old logs joined with cat, each ending in its end mark: every
// subcommand names the rides that no reader sees, and import adds none
// over them.
TEST(Check, TheRidesAfterAnEndMarkAreNamedByEveryReader) {
  ScratchDir dir;
  const std::string joined = kSunnyRide + "\x1a" + kRide2 + kRide3 + "\x1a";
  dir.write_file("RideInfo.dat", joined);
  const std::string named =
      "velotrak: RideInfo.dat: line 2: an end-of-data mark (0x1A): the 2 rides after it are not "
      "read\n";
  const HeadlessResult check = velotrak(dir, {"check", "--no-warn", "average"});
  EXPECT_EQ(check.status, ExitStatus::exit_code(0));
  EXPECT_EQ(check.out,
            "RideInfo.dat:2: warning: an end-of-data mark (0x1A): the 2 rides after it are not "
            "read [end-mark]\n1 ride, 0 errors, 1 warning\n");
  for (const char* command : {"stats", "export"}) {
    const HeadlessResult result = velotrak(dir, {command});
    EXPECT_EQ(result.status, ExitStatus::exit_code(1)) << command;
    EXPECT_EQ(result.err, named) << command;
  }
  EXPECT_EQ(dir.read_file("RideInfo.dat"), joined);
}

// "-" is standard input, a pipe here, for the readers of a data file.
TEST(Check, AFileNamedDashIsStandardInput) {
  ScratchDir dir;
  const std::string rides = kRide2 + kRide3 + "\x1a" + kRide3;
  const HeadlessResult check = velotrak(dir, {"check", "--no-warn=average", "-"}, {}, rides);
  EXPECT_EQ(check.status, ExitStatus::exit_code(0)) << check.err;
  EXPECT_EQ(check.out,
            "-:3: warning: an end-of-data mark (0x1A): the 1 ride after it is not read "
            "[end-mark]\n2 rides, 0 errors, 1 warning\n");
  const HeadlessResult csv = velotrak(dir, {"export", "-"}, {}, kRide2 + kRide3);
  EXPECT_EQ(csv.status, ExitStatus::exit_code(0)) << csv.err;
  EXPECT_NE(csv.out.find("6-14-91"), std::string::npos) << csv.out;
  const HeadlessResult stats = velotrak(dir, {"stats", "-"}, {}, kRide2 + kRide3);
  EXPECT_EQ(stats.status, ExitStatus::exit_code(0)) << stats.err;
  EXPECT_FALSE(dir.read_file("-")) << "no file named -";
}

TEST(Edit, AChangedRideIsSavedWithTheModeAndTheOldContentKept) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kSunnyRide + kRide2);
  fs::permissions(dir / "RideInfo.dat",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The copy is UTF-8 with LF line ends: é is typed as é, and ü saved as 0x81.
  const Environment env = editor(dir,
                                 "grep -q 'Caf\u00e9\"$' \"$1\" || exit 3\n"
                                 "sed -i 's/Sunny/Sonnig \u00fcber/' \"$1\"\n");
  const HeadlessResult result = velotrak(dir, {"edit"}, env);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out, "RideInfo.dat: 2 rides saved; the old content is in RideInfo.dat~\n");
  EXPECT_EQ(dir.read_file("RideInfo.dat"),
            "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sonnig \x81"
            "ber\"\r\n" +
                kRide2);
  EXPECT_EQ(dir.read_file("RideInfo.dat~"), kSunnyRide + kRide2);
  EXPECT_EQ(fs::status(dir / "RideInfo.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(edit_folders(dir).empty()) << "the copy's folder stayed";
}

TEST(Edit, ADeletedRideThroughASymbolicLinkAndAnEditorWithOptions) {
  ScratchDir dir;
  fs::create_directory(dir / "log");
  dir.write_file("log/rides.dat", kSunnyRide + kRide2 + kRide3);
  fs::create_symlink("log/rides.dat", dir / "BIKE.DAT");
  Environment env = editor(dir, "[ \"$1\" = --keep ] || exit 4\nsed -i '/6-13-91/d' \"$2\"\n");
  env.set("VISUAL", (dir / "editor.sh").string() + " --keep");
  const HeadlessResult result = velotrak(dir, {"edit", "bike.dat"}, env);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  // The link still leads to the file, which holds the new content.
  EXPECT_TRUE(fs::is_symlink(dir / "BIKE.DAT"));
  EXPECT_EQ(dir.read_file("log/rides.dat"), kSunnyRide + kRide3);
  EXPECT_EQ(dir.read_file("log/rides.dat~"), kSunnyRide + kRide2 + kRide3);
}

TEST(Edit, AnErrorIsShownThenMendedOnTheSecondEdit) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kSunnyRide + kRide2);
  // The first run drops a field, the second puts it back with a new value.
  const Environment env = editor(dir,
                                 "if [ -e \"$1.once\" ]; then\n"
                                 "  sed -i 's/12.5,\"Sunny\"/12.5,2,\"Sunny\"/' \"$1\"\n"
                                 "else\n"
                                 "  touch \"$1.once\"; sed -i 's/1.5,\"Sunny\"/\"Sunny\"/' \"$1\"\n"
                                 "fi\n");
  const HeadlessResult result = velotrak(dir, {"edit"}, env, "e\n");
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_NE(result.err.find("RideInfo.dat:1: error: ends after the time: 6 of the 7 fields\n"
                            "1 ride, 1 error, 0 warnings\n"
                            "What now? (e)dit again, (d)iscard changes "),
            std::string::npos)
      << result.err;
  EXPECT_EQ(dir.read_file("RideInfo.dat"),
            "\"6-12-91\",25.5,1234.5,20.25,12.5,2,\"Sunny\"\r\n" + kRide2);
}

TEST(Edit, DiscardedOrUnansweredChangesWriteNothing) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kSunnyRide + kRide2);
  const Environment env = editor(dir, "sed -i 's/Sunny/5 \u20ac/' \"$1\"\n");
  const HeadlessResult discarded = velotrak(dir, {"edit"}, env, "d\n");
  EXPECT_EQ(discarded.status, ExitStatus::exit_code(1));
  EXPECT_NE(discarded.err.find(":1: error: '\u20ac' (U+20AC) is a character that code page 437 "
                               "lacks\n"),
            std::string::npos)
      << discarded.err;
  EXPECT_NE(discarded.err.find("velotrak: RideInfo.dat: changes discarded; nothing written\n"),
            std::string::npos);
  EXPECT_TRUE(edit_folders(dir).empty());

  // No answer (the end of the input): the edited copy is kept and named.
  const HeadlessResult unanswered = velotrak(dir, {"edit"}, env);
  EXPECT_EQ(unanswered.status, ExitStatus::exit_code(1));
  ASSERT_EQ(edit_folders(dir).size(), 1u);
  const std::string copy = (dir / edit_folders(dir)[0] / "RideInfo.dat").string();
  EXPECT_NE(unanswered.err.find(
                "velotrak: no answer; nothing written; the edited copy is kept as " + copy + "\n"),
            std::string::npos)
      << unanswered.err;
  EXPECT_EQ(dir.read_file("RideInfo.dat"), kSunnyRide + kRide2);
  EXPECT_FALSE(dir.exists("RideInfo.dat~"));
}

TEST(Edit, AnEditorThatChangesNothingWritesNothing) {
  ScratchDir dir;
  // LF line ends and an end byte: the copy differs from the file, but the
  // rider changed nothing, so nothing is rewritten.
  const std::string file = "\"6-12-91\",1,2,3,4,5,\"a\"\n\"6-13-91\",1,2,3,4,5,\"b\"\x1a";
  dir.write_file("RideInfo.dat", file);
  for (const std::string& script :
       {"true\n"s, "cat \"$1\" > \"$1.new\" && mv \"$1.new\" \"$1\"\n"s}) {
    const HeadlessResult result = velotrak(dir, {"edit"}, editor(dir, script));
    EXPECT_EQ(result.status, ExitStatus::exit_code(0)) << result.err;
    EXPECT_EQ(result.out, "no changes\n");
    EXPECT_EQ(dir.read_file("RideInfo.dat"), file);
    EXPECT_FALSE(dir.exists("RideInfo.dat~"));
  }
  const HeadlessResult failed = velotrak(dir, {"edit"}, editor(dir, "exit 7\n"));
  EXPECT_EQ(failed.status, ExitStatus::exit_code(1));
  EXPECT_NE(failed.err.find("the editor failed ("), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find(": exit status 7); nothing written\n"), std::string::npos)
      << failed.err;
}

// A ride added through A while the editor is open lands after the edited
// rides.
TEST(Edit, ARideAddedMeanwhileIsKeptAfterTheEditedOnes) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kSunnyRide + kRide2);
  const Environment env = editor(
      dir,
      "sed -i 's/Sunny/Windy/' \"$1\"\n"
      "printf 'xa6-15-91\\r1\\r2\\r3\\r4\\r5\\rAdded\\rEND\\rq' | \"$VELOTRAK\" > /dev/null\n");
  const HeadlessResult result = velotrak(dir, {"edit"}, env);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out,
            "RideInfo.dat: 2 rides saved, and 1 ride added meanwhile kept after them; the old "
            "content is in RideInfo.dat~\n");
  EXPECT_EQ(dir.read_file("RideInfo.dat"), "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Windy\"\r\n" +
                                               kRide2 + "\"6-15-91\",1,2,3,4,5,\"Added\"\r\n");
}

TEST(Edit, AFileChangedOtherwiseMeanwhileIsLeftAsItIs) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kSunnyRide + kRide2);
  const Environment env = editor(dir,
                                 "sed -i 's/Sunny/Windy/' \"$1\"\n"
                                 "printf '%s' 'another program' > RideInfo.dat\n");
  const HeadlessResult result = velotrak(dir, {"edit"}, env);
  EXPECT_EQ(result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(dir.read_file("RideInfo.dat"), "another program");
  ASSERT_EQ(edit_folders(dir).size(), 1u);
  const std::string copy = (dir / edit_folders(dir)[0] / "RideInfo.dat").string();
  EXPECT_EQ(result.err,
            "velotrak: RideInfo.dat was changed by another program while it was edited; nothing "
            "written; the edited copy is kept as " +
                copy + "\n");
  EXPECT_NE(dir.read_file(edit_folders(dir)[0] + "/RideInfo.dat").value_or("").find("Windy"),
            std::string::npos);
}

// An end request while the editor runs ends the editor, then the edit:
// nothing written, what the rider typed kept.
TEST(Edit, AnEndRequestWhileTheEditorRunsKeepsTheEditedCopy) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kSunnyRide + kRide2);
  // The editor says who it is ($$ stays the same through its exec), then
  // waits.
  const Environment env =
      editor(dir, "sed -i 's/Sunny/Windy/' \"$1\"\necho $$ > editor.pid\nexec sleep 30\n");
  const ExecArgs args({velotrak_binary(), "edit"}, env.entries(dir.path()));
  int err_pipe[2];
  ASSERT_EQ(pipe(err_pipe), 0);
  const std::string workdir = dir.path().string();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err_pipe[1], 2);
    reset_child_process();
    if (chdir(workdir.c_str()) != 0) _exit(126);
    execve(args.argv[0], args.argv.data(), args.envp.data());
    _exit(127);
  }
  close(err_pipe[1]);
  ASSERT_GT(pid, 0);
  pid_t editor_pid = 0;
  for (int i = 0; i < 10000 && editor_pid == 0; ++i) {
    const std::string said = dir.read_file("editor.pid").value_or("");
    if (!said.empty() && said.back() == '\n') editor_pid = std::stoi(said);
    if (editor_pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(editor_pid, 0);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The end request ended the editor itself (the shell execs it) with the
  // program.
  const bool left_behind = process_running(editor_pid);
  if (left_behind) kill(editor_pid, SIGKILL);
  EXPECT_FALSE(left_behind) << "the editor outlived the program";
  std::string err;
  char buffer[512];
  for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) > 0;)
    err.append(buffer, static_cast<std::size_t>(n));
  close(err_pipe[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 143);  // 128 + SIGTERM
  EXPECT_EQ(dir.read_file("RideInfo.dat"), kSunnyRide + kRide2);
  ASSERT_EQ(edit_folders(dir).size(), 1u);
  EXPECT_EQ(err, "velotrak: ended by a signal; nothing written; the edited copy is kept as " +
                     (dir / edit_folders(dir)[0] / "RideInfo.dat").string() + "\n");
  EXPECT_NE(dir.read_file(edit_folders(dir)[0] + "/RideInfo.dat").value_or("").find("Windy"),
            std::string::npos);
}

// Starts `args` in `dir` without a terminal, its standard input the bytes
// `input`, its output discarded; the pid.
pid_t start_headless(const ScratchDir& dir, const ExecArgs& args, const std::string& input) {
  int in_pipe[2];
  if (pipe(in_pipe) != 0) return -1;
  const std::string workdir = dir.path().string();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(in_pipe[0], 0);
    dup2(null, 1);
    dup2(null, 2);
    reset_child_process();
    if (chdir(workdir.c_str()) != 0) _exit(126);
    execve(args.argv[0], args.argv.data(), args.envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  if (!input.empty() && write(in_pipe[1], input.data(), input.size()) < 0) {
    ADD_FAILURE() << "the input could not be written";
  }
  close(in_pipe[1]);
  return pid;
}

// A (adding a ride on the screen) that waits for the file's lock while the
// edit saves: its ride lands in the new file, whichever of the two takes
// the lock first. The test holds the lock until both wait for it.
TEST(Edit, ARideWaitingForTheLockWhileTheEditSavesLandsInTheNewFile) {
  int edit_first = 0;
  for (int round = 0; round < 5; ++round) {
    ScratchDir dir;
    dir.write_file("RideInfo.dat", kSunnyRide + kRide2);
    const Environment env = editor(dir, "sed -i 's/Sunny/Windy/' \"$1\" && touch edited\n");
    const int held = open((dir / "RideInfo.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const pid_t edit =
        start_headless(dir, ExecArgs({velotrak_binary(), "edit"}, env.entries(dir.path())), "");
    const pid_t add = start_headless(dir, ExecArgs({velotrak_binary()}, env.entries(dir.path())),
                                     "xa6-20-91\r1\r2\r3\r4\r5\rWaited\rEND\rq");
    ASSERT_GT(edit, 0);
    ASSERT_GT(add, 0);
    for (int i = 0; i < 10000 && !dir.exists("edited"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Time for both to reach the lock (neither can pass it meanwhile).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(held);
    int edit_status = 0, add_status = 0;
    ASSERT_EQ(waitpid(edit, &edit_status, 0), edit);
    ASSERT_EQ(waitpid(add, &add_status, 0), add);
    EXPECT_TRUE(WIFEXITED(edit_status) && WEXITSTATUS(edit_status) == 0) << "round " << round;
    EXPECT_TRUE(WIFEXITED(add_status) && WEXITSTATUS(add_status) == 0) << "round " << round;
    EXPECT_EQ(dir.read_file("RideInfo.dat"),
              "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Windy\"\r\n" + kRide2 +
                  "\"6-20-91\",1,2,3,4,5,\"Waited\"\r\n")
        << "round " << round;
    // The old content kept is the file as the edit replaced it: without the
    // ride when the edit took the lock first (A then followed the rename).
    if (dir.read_file("RideInfo.dat~") == kSunnyRide + kRide2) ++edit_first;
  }
  RecordProperty("edit_first", edit_first);
}

// The save killed at random moments, 20 times: the file holds the old
// content or the new, whole, never a mix; the old content, where kept,
// whole too.
TEST(Edit, KilledDuringTheSaveTheFileIsOldOrNewWhole) {
  ScratchDir dir;
  std::string old_content;
  for (int i = 0; i < 100000; ++i) {
    old_content += "\"6-12-91\",25.5," + std::to_string(1000 + i) + ",20.25,12.5,1.5,\"Sunny\"\r\n";
  }
  std::string new_content = old_content;
  for (std::size_t at = 0; (at = new_content.find("Sunny", at)) != std::string::npos; at += 5) {
    new_content.replace(at, 5, "Windy");
  }
  // The editor marks its end, so that the kill falls after it: in the check
  // of the copy or the save.
  const Environment env = editor(dir, "sed -i 's/Sunny/Windy/' \"$1\" && touch edited\n");
  const ExecArgs args({velotrak_binary(), "edit"}, env.entries(dir.path()));
  const std::string workdir = dir.path().string();
  const auto start = [&]() {
    dir.write_file("RideInfo.dat", old_content);
    fs::remove(dir / "edited");
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      reset_child_process();
      if (chdir(workdir.c_str()) != 0) _exit(126);
      execve(args.argv[0], args.argv.data(), args.envp.data());
      _exit(127);
    }
    EXPECT_GT(pid, 0);
    while (!dir.exists("edited")) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "edit ended before its editor did";
        return pid_t{-1};
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return pid;
  };
  // A whole run first: how long the check and the save take on this
  // machine now, so that the kills spread over that time and beyond.
  const auto whole_start = std::chrono::steady_clock::now();
  const pid_t whole = start();
  ASSERT_GT(whole, 0);
  int whole_status = 0;
  waitpid(whole, &whole_status, 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - whole_start);
  ASSERT_EQ(dir.read_file("RideInfo.dat"), new_content);
  fs::remove(dir / "RideInfo.dat~");

  std::mt19937 random(20);
  int old_seen = 0, new_seen = 0;
  for (int trial = 0; trial < 20; ++trial) {
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<long long>(0, span.count() * 3 / 2)(random));
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::optional<std::string> now = dir.read_file("RideInfo.dat");
    ASSERT_TRUE(now) << "trial " << trial << ": the data file is gone";
    if (*now == old_content) {
      ++old_seen;
    } else {
      ASSERT_EQ(*now, new_content) << "trial " << trial << ": neither the old nor the new content";
      ++new_seen;
    }
    if (const std::optional<std::string> kept = dir.read_file("RideInfo.dat~")) {
      EXPECT_EQ(*kept, old_content) << "trial " << trial;
    }
    fs::remove(dir / "RideInfo.dat~");
  }
  RecordProperty("old_content", old_seen);
  RecordProperty("new_content", new_seen);
}

}  // namespace
}  // namespace velotrak::e2e
