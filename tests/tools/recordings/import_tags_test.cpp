// The tags an import writes into a ride's comment, and how they fit.
#include "tools/recordings/import_tags.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/recordings/comment_text.h"
#include "tools/ride_tags.h"

namespace velotrak {
namespace {

// Checks the tag text for each kind of ride, then reads it back with the reader of ride tags, so
// that the writer and the reader cannot drift apart. The order is fixed: climb, #indoor, #virtual,
// #ebike, then the import's own.
TEST(ImportTagsTest, WhatTheRideSays) {
  struct Row {
    const char* what;
    RecordedRide ride;
    DistanceUnit unit;
    std::vector<std::string> extra;
    const char* tags;
  };
  // An empty climb means the recording told none, which differs from a climb of zero.
  const auto ride = [](std::optional<double> climb, bool indoor, bool game, bool ebike) {
    RecordedRide r;
    r.climb_m = climb;
    r.indoor = indoor;
    r.virtual_ride = game;
    r.ebike = ebike;
    return r;
  };
  // clang-format off
  const Row rows[] = {
      {"nothing to say", ride({}, false, false, false), DistanceUnit::kilometres, {}, ""},
      {"a climb in metres", ride(649.6, false, false, false), DistanceUnit::kilometres, {},
       "climb:650m"},
      {"a climb in feet for a log in miles", ride(650.0, false, false, false),
       DistanceUnit::miles, {}, "climb:2133ft"},
      {"no climbing", ride(0.3, false, false, false), DistanceUnit::kilometres, {}, ""},
      {"a trainer", ride(12.0, true, false, false), DistanceUnit::kilometres, {},
       "climb:12m #indoor"},
      {"a game on a trainer", ride({}, true, true, false), DistanceUnit::kilometres, {},
       "#indoor #virtual"},
      {"an e-bike, and the import's own", ride({}, false, false, true), DistanceUnit::kilometres,
       {"bike:gravel", "#commute"}, "#ebike bike:gravel #commute"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string tags = import_tags(row.ride, row.unit, row.extra);
    EXPECT_EQ(tags, row.tags);
    // Each reads back as the tag it is meant to be.
    for (const RideTag& tag : read_tags(tags)) EXPECT_TRUE(tag.flag || !tag.value.empty());
    // Leaves out rides without a climb and the one of 0.3 m, which rounds to 0 and gets no tag.
    if (row.ride.climb_m && *row.ride.climb_m >= 1) {
      const auto climb = tag_value(tags, "climb");
      ASSERT_TRUE(climb);
      // Rounding to whole metres loses up to half a metre (649.6 becomes 650); 650 m become 2133
      // ft, which reads back as 650.1 m.
      EXPECT_NEAR(*climb_metres(*climb), *row.ride.climb_m, 0.5);
    }
  }
}

TEST(ImportTagsTest, TheNameIsCutSoThatTheTagsFit) {
  const std::string long_name(80, 'n');
  std::string comment = comment_with_tags(long_name, "climb:650m #indoor");
  EXPECT_EQ(comment.size(), max_comment_size);
  // The tags take 18 bytes and the blank before them one, so 50 of the 80 letters remain, 69 bytes
  // in all.
  EXPECT_EQ(comment, std::string(50, 'n') + " climb:650m #indoor");
  EXPECT_EQ(comment_with_tags("Morning ride", ""), "Morning ride");
  EXPECT_EQ(comment_with_tags("", "#indoor"), "#indoor");
  // A cut that ends in a blank leaves no blank behind.
  EXPECT_EQ(comment_with_tags(std::string(49, 'a') + " bc", "climb:650m #indoor"),
            std::string(49, 'a') + " climb:650m #indoor");
  // Tags beyond the comment's bytes: the last ones go.
  const std::string many = "bike:" + std::string(60, 'x') + " #indoor #ebike";
  // The bike tag alone is 65 bytes. With a blank that leaves 3 for the name, and there is no room
  // for #indoor or #ebike.
  EXPECT_EQ(comment_with_tags("Name", many), "Nam bike:" + std::string(60, 'x'));
}

TEST(ImportTagsTest, TheImportsOwnTags) {
  EXPECT_EQ(import_tag_text("bike:gravel"), "bike:gravel");
  EXPECT_EQ(import_tag_text("#commute"), "#commute");
  // A bare word is taken as a flag and gets its mark.
  EXPECT_EQ(import_tag_text("commute"), "#commute");
  // Refused are an empty text, a blank inside, a key or value that is missing, a mark without a
  // word, a flag that starts with a digit, and a full stop or a second mark within the word.
  for (const char* bad : {"", "two words", "bike:", ":gravel", "#", "#9", "commute.", "a#b"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(import_tag_text(bad));
  }
}

}  // namespace
}  // namespace velotrak
