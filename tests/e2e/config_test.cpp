// velotrak config through the real program: the config file written whole
// by rename, so that a reader at any moment finds the old file or the new
// one; its folder made when missing; its comments, mode and symbolic link
// kept.

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;

HeadlessResult velotrak(const ScratchDir& dir, const Environment& env,
                        std::vector<std::string> args) {
  args.insert(args.begin(), {velotrak_binary(), "config"});
  return run_headless(dir, "", env, std::move(args));
}

Environment config_home(const ScratchDir& dir) {
  Environment env;
  env.set("XDG_CONFIG_HOME", (dir / "cfg").string());
  return env;
}

TEST(Config, MakesTheFolderAndKeepsTheCommentsModeAndLink) {
  ScratchDir dir;
  const Environment env = config_home(dir);
  HeadlessResult result = velotrak(dir, env, {"units", "mi"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(dir.read_file("cfg/velotrak/config"), "units = mi\n");

  // The rider's own file, kept elsewhere and linked, private to the rider.
  fs::remove(dir / "cfg/velotrak/config");
  dir.write_file("mine", "# my settings\r\nunits = km\r\n\r\n# the end\r\n");
  fs::permissions(dir / "mine", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir / "mine", dir / "cfg/velotrak/config");
  result = velotrak(dir, env, {"week-start", "sunday"});
  EXPECT_EQ(result.status, ExitStatus::exit_code(0)) << result.err;
  result = velotrak(dir, env, {"units", "mi"});
  EXPECT_EQ(result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir / "cfg/velotrak/config"));
  EXPECT_EQ(dir.read_file("mine"),
            "# my settings\r\nunits = mi\r\n\r\n# the end\r\nweek-start = sunday\n");
  EXPECT_EQ(fs::status(dir / "mine").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // Nothing left beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "cfg/velotrak")) ++files;
  EXPECT_EQ(files, 1u);

  result = velotrak(dir, env, {});
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "units       mi            config file");
}

// One process sets the units again and again while the test reads the
// file: every read finds one whole file, old or new, never a part of one.
TEST(Config, AConcurrentReaderFindsTheOldFileOrTheNewOneWhole) {
  ScratchDir dir;
  const Environment env = config_home(dir);
  // A file of some size, so that a part of one would show.
  std::string comments;
  for (int i = 0; i < 200; ++i) comments += "# a line of the rider's notes about the settings\n";
  fs::create_directories(dir / "cfg/velotrak");
  dir.write_file("cfg/velotrak/config", comments + "units = km\n");
  const std::string as_km = comments + "units = km\n";
  const std::string as_mi = comments + "units = mi\n";

  std::atomic<bool> done{false};
  HeadlessResult writer;
  std::thread writing([&] {
    const std::string loop =
        "i=0; while [ $i -lt 150 ]; do \"$0\" config units mi && \"$0\" config units km || "
        "exit 1; i=$((i+1)); done";
    writer = run_headless(dir, "", env, {"/bin/sh", "-c", loop, velotrak_binary()}, 60s);
    done = true;
  });
  std::size_t reads = 0, seen_mi = 0;
  std::string odd;
  while (!done) {
    const std::optional<std::string> text = dir.read_file("cfg/velotrak/config");
    ++reads;
    if (text == as_mi) {
      ++seen_mi;
    } else if (text != as_km && odd.empty()) {
      odd = text.value_or("<missing>");
    }
  }
  writing.join();
  ASSERT_TRUE(writer.status);
  EXPECT_EQ(*writer.status, ExitStatus::exit_code(0)) << writer.err;
  EXPECT_EQ(odd, "") << "a reader found neither file whole";
  EXPECT_GT(seen_mi, 0u) << "of " << reads << " reads";
  EXPECT_EQ(dir.read_file("cfg/velotrak/config"), as_km);
}

TEST(Config, AFolderThatCannotBeMadeIsNamedAndNothingWritten) {
  ScratchDir dir;
  dir.write_file("cfg", "a file where the folder should be");
  const HeadlessResult result = velotrak(dir, config_home(dir), {"units", "mi"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.err,
            "velotrak: " + (dir / "cfg").string() + "/velotrak/config: Not a directory\n");
  EXPECT_EQ(dir.read_file("cfg"), "a file where the folder should be");
}

}  // namespace
}  // namespace velotrak::e2e
