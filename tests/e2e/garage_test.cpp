// The garage with the real program: two `velotrak parts add` loops append
// to one garage at once while `velotrak parts` keeps reading it. Every line
// of both lands once, whole, each loop's lines in its order, and every read
// in between takes only whole lines (a torn line would be a line that
// cannot be read, and the reader's status 1).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/terminal_session.h"

namespace velotrak::e2e {
namespace {

constexpr int kLinesEach = 150;

std::string line_of(char bike, int i) {
  return "2026-01-01 " + std::string(1, bike) + " chain w" + std::to_string(i) + " every 3000 km";
}

TEST(GarageAppends, TwoAddsAtOnceWithAReaderLandEveryLineOnceWhole) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", "");
  dir.write_file("A", "");  // the bikes, each a data file
  dir.write_file("B", "");
  dir.write_file("Garage.txt", "# two writers\n");
  const std::string script =
      "v=\"$1\"; n=" + std::to_string(kLinesEach) +
      "\n"
      "writer() { i=1; while [ $i -le $n ]; do\n"
      "  \"$v\" parts add \"$1\" chain \"w$i\" --every 3000 km --date 2026-01-01 >/dev/null ||\n"
      "    { echo \"add $1 $i failed\" >&2; exit 1; }\n"
      "  i=$((i + 1)); done; }\n"
      "writer A & a=$!\n"
      "writer B & b=$!\n"
      "reads=0\n"
      "while kill -0 $a 2>/dev/null || kill -0 $b 2>/dev/null; do\n"
      "  \"$v\" parts --format json >/dev/null || { echo 'a read failed' >&2; exit 1; }\n"
      "  reads=$((reads + 1))\n"
      "done\n"
      "wait $a || exit 1; wait $b || exit 1\n"
      "echo \"$reads\"\n";
  const HeadlessResult result = run_headless(
      dir, "", Environment(), {"/bin/sh", "-c", script, "sh", velotrak_binary()}, 240s);
  ASSERT_TRUE(result.status && *result.status == ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_GT(std::stoi(result.out), 0) << "the reader read while the writers wrote";

  const std::optional<std::string> garage = dir.read_file("Garage.txt");
  ASSERT_TRUE(garage);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < garage->size();) {
    const std::size_t end = garage->find('\n', start);
    ASSERT_NE(end, std::string::npos) << "a last line without its line end";
    lines.push_back(garage->substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 1u + 2 * kLinesEach);
  EXPECT_EQ(lines[0], "# two writers");
  int next_a = 1, next_b = 1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] == line_of('A', next_a)) {
      ++next_a;
    } else if (lines[i] == line_of('B', next_b)) {
      ++next_b;
    } else {
      ADD_FAILURE() << "line " << i + 1 << " out of order or torn: " << lines[i];
    }
  }
  EXPECT_EQ(next_a, kLinesEach + 1);
  EXPECT_EQ(next_b, kLinesEach + 1);
}

// The data files that the garage names are read once, whatever way the
// garage itself is named.
TEST(GarageFiles, AGarageNamedByAnotherPathReadsEachFileOnce) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", "\"2026-01-05\",30,100,20,20,1,\"ride\"\r\n");
  dir.write_file("BIKE.91", "\"2026-01-06\",30,100,40,20,2,\"ride\"\r\n");
  dir.write_file("Garage.txt", "2026-01-01 rideinfo.dat chain\n2026-01-01 BIKE.91 chain\n");
  const auto parts = [&](const std::string& garage) {
    return run_headless(dir, "", Environment(),
                        {velotrak_binary(), "parts", "--garage", garage, "--format", "json"});
  };
  // The files read, and the rides of the bike rideinfo.dat.
  const auto read = [](const HeadlessResult& result) {
    const std::size_t files = result.out.find("\"files\": ");
    const std::string_view bike_rides = "{\"bike\": \"rideinfo.dat\", \"rides\": ";
    const std::size_t bike = result.out.find(bike_rides);
    if (files == std::string::npos || bike == std::string::npos) return std::string();
    return result.out.substr(files, result.out.find('\n', files) - files) + " " +
           result.out.substr(bike + bike_rides.size(), 1);
  };
  const struct {
    const char* garage;
    const char* read;
  } cases[] = {
      {"Garage.txt", "\"files\": [\"RideInfo.dat\", \"BIKE.91\"], 1"},
      {"./Garage.txt", "\"files\": [\"RideInfo.dat\", \"./BIKE.91\"], 1"},
      {".//GARAGE.TXT", "\"files\": [\"RideInfo.dat\", \".//BIKE.91\"], 1"},
  };
  for (const auto& c : cases) {
    const HeadlessResult result = parts(c.garage);
    EXPECT_EQ(result.status, ExitStatus::exit_code(0)) << c.garage << ": " << result.err;
    EXPECT_EQ(read(result), c.read) << result.out;
  }
}

}  // namespace
}  // namespace velotrak::e2e
