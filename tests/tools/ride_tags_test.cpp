/*
 * Checks how tags are read out of a ride comment, looked up by name, and, for a climb, turned into
 * metres. The parsing cases compare whole tag lists at once, because shown() flattens a list to
 * one line of text. The lookups start from the raw comment again, while the climb conversion takes
 * only a value. Parsing lowers the case of names but keeps that of values, so the conversion has
 * to accept its units in either case.
 */
#include "tools/ride_tags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velotrak {
namespace {

// Flags come out as #name and valued tags as name=value. The '=' sets a parsed pair apart from the
// ':' typed in the comment: a:b:c becomes a=b:c, so the split is at the first colon.
std::string shown(const std::vector<RideTag>& tags) {
  std::string text;
  for (const RideTag& tag : tags) {
    if (!text.empty()) text += ' ';
    text += tag.flag ? "#" + tag.name : tag.name + "=" + tag.value;
  }
  return text;
}

TEST(RideTags, TheTagsOfAComment) {
  const struct {
    const char* comment;
    const char* tags;
    // clang-format off
  } cases[] = {
      {"Sunny", ""},
      {"to work #commute", "#commute"},
      {"#Commute #INDOOR", "#commute #indoor"},           // names in any case
      {"rain #commute, then sun.", "#commute"},           // the sentence's comma
      {"done #indoor!", "#indoor"},
      {"bike:gravel climb:650m", "bike=gravel climb=650m"},
      {"Bike:Gravel", "bike=Gravel"},                     // the value keeps its case
      {"climb:2133ft.", "climb=2133ft"},
      {"no#tag here", ""},                                // '#' inside a word
      {"# alone", ""},
      {"#1st", ""},                                       // a name starts with a letter
      {"at 12:30 home", ""},                              // a time
      {"see: the lake", ""},                              // nothing after the colon
      {"a:b:c", "a=b:c"},
      {"#a-b_c d-e:f_g", "#a-b_c d-e=f_g"},
      {"#caf\x82", ""},                                   // a name of ASCII letters only
      {"\t#commute\tbike:x\t", "#commute bike=x"},
      {"wet; #commute; climb:650m;", "#commute climb=650m"},  // a semicolon after
      {"#commute #Commute", "#commute #commute"},        // each as it stands
      {"CLIMB:650M", "climb=650M"},
      {"Long ride along the lake and back, into wind #commute climb:650m bike:road",
       "#commute climb=650m bike=road"},                  // 69 bytes
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(shown(read_tags(c.comment)), c.tags) << c.comment;
  }
}

TEST(RideTags, LookupsIgnoreTheCaseOfNames) {
  EXPECT_TRUE(has_tag("x #Commute", "commute"));
  EXPECT_TRUE(has_tag("x #commute", "COMMUTE"));
  EXPECT_TRUE(has_tag("bike:road", "bike"));
  // A bare word is not a tag, and a name has to match as a whole.
  EXPECT_FALSE(has_tag("commute", "commute"));
  EXPECT_FALSE(has_tag("#commuter", "commute"));
  // The flag #bike carries no value and is passed over; of the two valued tags the first wins.
  EXPECT_EQ(tag_value("#bike bike:road bike:gravel", "BIKE"), "road");
  EXPECT_EQ(tag_value("#bike", "bike"), std::nullopt);
}

TEST(RideTags, ClimbingInMetresOrFeet) {
  const struct {
    const char* value;
    // Empty means the text is refused: the unit must directly follow a plain unsigned number.
    // 2133ft gives 2133 * 0.3048 = 650.1384.
    std::optional<double> metres;
    // clang-format off
  } cases[] = {
      {"650m", 650.0},  {"0m", 0.0},        {"2133ft", 2133 * 0.3048}, {"12.5m", 12.5},
      {"650M", 650.0},  {"2133FT", 2133 * 0.3048}, {"2133Ft", 2133 * 0.3048},
      {"650", {}},      {"abc", {}},        {"m", {}},                 {"-5m", {}},
      {"650km", {}},    {"1e3m", {}},       {"6 50m", {}},             {"650mft", {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto metres = climb_metres(c.value);
    // Stops here on a mismatch, since *c.metres below is valid only if both sides hold a value.
    ASSERT_EQ(metres.has_value(), c.metres.has_value()) << c.value;
    if (metres) {
      EXPECT_NEAR(*metres, *c.metres, 1e-9) << c.value;
    }
  }
}

}  // namespace
}  // namespace velotrak
