/*
 * Checks how PosixFolderReader tells folders from other entries and what it reports when a folder
 * cannot be read. The tests build real entries, among them links and a FIFO, in a temporary
 * directory. is_folder() and list() treat a link to a folder differently: the first accepts it as
 * a folder, the second marks it as a link.
 */
#include "host/posix_folder_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "temp_directory.h"

namespace velotrak {
namespace {

namespace fs = std::filesystem;

TEST(PosixFolderReaderTest, EntriesAndTheirKinds) {
  TempDirectory temp;
  const fs::path root = temp.path();
  fs::create_directory(root / "Activity");
  std::ofstream(root / "ride.fit") << "x";
  fs::create_symlink(root / "Activity", root / "Courses");
  fs::create_symlink(root / "ride.fit", root / "link.fit");
  fs::create_symlink(root / "gone", root / "broken.gpx");
  // A FIFO is listed as a plain file here; its kind does not set it apart.
  ASSERT_EQ(::mkfifo((root / "pipe.gpx").c_str(), 0600), 0);

  PosixFolderReader folders;
  EXPECT_TRUE(folders.is_folder(root.string()));
  EXPECT_TRUE(folders.is_folder((root / "Courses").string())) << "a link named by the rider";
  EXPECT_FALSE(folders.is_folder((root / "ride.fit").string()));
  EXPECT_FALSE(folders.is_folder((root / "missing").string()));

  std::vector<FolderEntry> entries;
  std::string error;
  ASSERT_TRUE(folders.list(root.string(), entries, error)) << error;
  // Directory order is not fixed, so the entries are sorted by bytes, which puts capitals before
  // small letters.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  using Kind = FolderEntry::Kind;
  const std::vector<std::pair<std::string, Kind>> expected = {
      {"Activity", Kind::folder}, {"Courses", Kind::link_to_folder}, {"broken.gpx", Kind::file},
      {"link.fit", Kind::file},   {"pipe.gpx", Kind::file},          {"ride.fit", Kind::file}};
  // This must stop the test on a mismatch, since the loop below indexes entries up to the expected
  // size.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_EQ(entries[i].kind, expected[i].second) << entries[i].name;
  }
}

TEST(PosixFolderReaderTest, AFolderThatCannotBeRead) {
  TempDirectory temp;
  PosixFolderReader folders;
  std::vector<FolderEntry> entries;
  std::string error;
  EXPECT_FALSE(folders.list((temp.path() / "missing").string(), entries, error));
  EXPECT_EQ(error, "No such file or directory");
  // Root passes the permission check and could read the locked folder, so the case is left out for
  // it.
  if (::geteuid() != 0) {
    const fs::path locked = temp.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::none);
    EXPECT_FALSE(folders.list(locked.string(), entries, error));
    EXPECT_EQ(error, "Permission denied");
  }
}

}  // namespace
}  // namespace velotrak
