/*
 * Checks which names count as recordings and how a mix of files and folders becomes one list of
 * paths. The walk runs over an in-memory tree, a map from folder path to entries plus a set of
 * unreadable folders; paths come back as the result, failures through a callback.
 */
#include "tools/recordings/recording_paths.h"

#include <gtest/gtest.h>

#include "tools/recordings/import_fakes.h"

namespace velotrak {
namespace {

using Kind = FolderEntry::Kind;

TEST(RecordingPathsTest, RecordingNames) {
  for (const char* name : {"a.gpx", "B.TCX", "c.Fit", "d.gpx.gz", "e.FIT.GZ", "x.y.tcx"}) {
    EXPECT_TRUE(has_recording_name(name)) << name;
  }
  for (const char* name : {"a.gpx.bak", "gpx", "a.gz", "a.kml", "a.fitx", "a.gpxgz", ""}) {
    EXPECT_FALSE(has_recording_name(name)) << name;
  }
}

TEST(RecordingPathsTest, FilesAsGivenFoldersWalkedInNameOrder) {
  testing::MemoryFiles files;
  files.folders["GARMIN"] = {{"Activity", Kind::folder},
                             {"Settings.FIT", Kind::file},
                             {".Trashes", Kind::folder},
                             {"notes.txt", Kind::file},
                             {"Courses", Kind::link_to_folder}};
  // Expected order is by byte value, so Old with its capital comes before a.fit.gz.
  files.folders["GARMIN/Activity"] = {{"b.fit", Kind::file},
                                      {"._a.fit", Kind::file},
                                      {"a.fit.gz", Kind::file},
                                      {"Old", Kind::folder},
                                      {"link.gpx", Kind::file}};
  files.folders["GARMIN/Activity/Old"] = {{"z.tcx", Kind::file}};
  files.folders["GARMIN/.Trashes"] = {{"gone.fit", Kind::file}};
  // The key keeps the slash of the argument, and the joined path must not double it.
  files.folders["tracks/"] = {{"x.gpx", Kind::file}};
  files.folders["locked"] = {};
  files.unreadable.insert("locked");

  std::vector<std::string> failures;
  const std::vector<std::string> paths =
      recording_paths({"ride.txt", "GARMIN", "locked", "tracks/"}, files,
                      [&](const std::string& path, const std::string& why) {
                        failures.push_back(path + ": " + why);
                      });
  // A file given directly is kept whatever its name, as ride.txt shows; the name test, the
  // skipping of dot names and the refusal to follow folder links apply inside folders.
  EXPECT_EQ(paths, (std::vector<std::string>{"ride.txt", "GARMIN/Activity/Old/z.tcx",
                                             "GARMIN/Activity/a.fit.gz", "GARMIN/Activity/b.fit",
                                             "GARMIN/Activity/link.gpx", "GARMIN/Settings.FIT",
                                             "tracks/x.gpx"}));
  EXPECT_EQ(failures, std::vector<std::string>{"locked: Permission denied"});
}

}  // namespace
}  // namespace velotrak
