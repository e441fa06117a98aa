// velotrak edit keeps what the data file is: a file the rider may not
// write is refused before the editor starts, and a save keeps the file's
// owner, group, mode and hard links, writing in place where a rename would
// change them. The rider is a second user (setpriv), so these run as root.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kRide = "\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"Sunny\"\r\n";
const std::string kEdited = "\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"Windy\"\r\n";
constexpr uid_t kOwner = 2001;
constexpr uid_t kRider = 2002;

struct FileCase {
  const char* name;
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool second_link;     // another name of the same file
  bool folder_locked;   // the folder is the owner's, not writable by the rider
  const char* refused;  // what refuses it before the editor runs, or null
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class EditAsRider : public ::testing::TestWithParam<FileCase> {};

TEST_P(EditAsRider, KeepsWhatTheFileIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the edit as a second user";
  const FileCase& c = GetParam();
  ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  fs::create_directory(dir / "log");
  dir.write_file("log/RideInfo.dat", kRide);
  const std::string file = (dir / "log/RideInfo.dat").string();
  ASSERT_EQ(::chown(file.c_str(), c.uid, c.gid), 0);
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  if (c.second_link) fs::create_hard_link(file, dir / "log/also.dat");
  ASSERT_EQ(::chown((dir / "log").c_str(), kOwner, kOwner), 0);
  fs::permissions(dir / "log", c.folder_locked ? fs::perms::owner_all | fs::perms::group_read |
                                                     fs::perms::group_exec |
                                                     fs::perms::others_read | fs::perms::others_exec
                                               : fs::perms::all);
  dir.write_file("editor.sh", "#!/bin/sh\ntouch \"$TMPDIR/ran\"\nsed -i 's/Sunny/Windy/' \"$1\"\n");
  fs::permissions(dir / "editor.sh", fs::perms::all);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  Environment env;
  env.set("EDITOR", (dir / "editor.sh").string());
  env.set("TMPDIR", dir.path().string());
  const HeadlessResult result = run_headless(
      dir, "", env,
      {"/usr/bin/setpriv", "--reuid=" + std::to_string(kRider), "--regid=" + std::to_string(kRider),
       "--clear-groups", velotrak_binary(), "edit", "log/RideInfo.dat"});
  ASSERT_TRUE(result.status);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, c.uid);
  EXPECT_EQ(after.st_gid, c.gid);
  EXPECT_EQ(after.st_mode & 07777, c.mode);
  if (c.refused) {
    EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
    EXPECT_EQ(result.err, "velotrak: " + std::string(c.refused) + ": Permission denied\n");
    EXPECT_FALSE(dir.exists("ran")) << "the editor ran";
    EXPECT_EQ(dir.read_file("log/RideInfo.dat"), kRide);
    return;
  }
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out,
            "log/RideInfo.dat: 1 ride saved; the old content is in log/RideInfo.dat~\n");
  EXPECT_EQ(dir.read_file("log/RideInfo.dat"), kEdited);
  EXPECT_EQ(dir.read_file("log/RideInfo.dat~"), kRide);
  if (c.second_link) {
    EXPECT_EQ(dir.read_file("log/also.dat"), kEdited);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditAsRider,
    ::testing::Values(
        // Another rider's log that this one may not write: as A says.
        FileCase{"AnotherRidersLog", kOwner, kOwner, 0664, false, false, "log/RideInfo.dat"},
        // The rider's own log, made read-only.
        FileCase{"ReadOnlyOwnLog", kRider, kRider, 0444, false, false, "log/RideInfo.dat"},
        // A log of the group that the rider may write: its owner stays.
        FileCase{"GroupLogKeepsItsOwner", kOwner, kRider, 0664, false, false, nullptr},
        // The rider's own log with a second name: both names see the edit.
        FileCase{"HardLinkKeepsBothNames", kRider, kRider, 0640, true, false, nullptr},
        // A folder the rider may not write has no room for the old content.
        FileCase{"LockedFolder", kRider, kRider, 0600, false, true, "log/RideInfo.dat~"},
        // The plain case: the rider's own log in the rider's folder.
        FileCase{"OwnLog", kRider, kRider, 0644, false, false, nullptr}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The backup is named where it is: beside the file a link leads to, in the
// letter case of the file on disk.
TEST(EditBackup, IsNamedThroughLinksAndInTheCaseOnDisk) {
  ScratchDir dir;
  fs::create_directory(dir / "data");
  fs::create_directory(dir / "work");
  dir.write_file("data/rides.dat", kRide);
  fs::create_symlink("../data/rides.dat", dir / "work/RideInfo.dat");
  dir.write_file("editor.sh", "#!/bin/sh\nsed -i 's/Sunny/Windy/' \"$1\"\n");
  fs::permissions(dir / "editor.sh", fs::perms::owner_all);
  Environment env;
  env.set("EDITOR", (dir / "editor.sh").string());
  env.set("TMPDIR", dir.path().string());
  const HeadlessResult linked =
      run_headless(dir, "", env, {velotrak_binary(), "edit", "work/RideInfo.dat"});
  EXPECT_EQ(linked.out,
            "work/RideInfo.dat: 1 ride saved; the old content is in work/../data/rides.dat~\n")
      << linked.err;
  EXPECT_TRUE(dir.exists("data/rides.dat~"));
  EXPECT_TRUE(fs::is_symlink(dir / "work/RideInfo.dat"));
  dir.write_file("editor.sh", "#!/bin/sh\nsed -i 's/Windy/Sunny/' \"$1\"\n");
  const HeadlessResult upper =
      run_headless(dir, "", env, {velotrak_binary(), "edit", "DATA/RIDES.DAT"});
  EXPECT_EQ(upper.out, "DATA/RIDES.DAT: 1 ride saved; the old content is in data/rides.dat~\n")
      << upper.err;
}

}  // namespace
}  // namespace velotrak::e2e
