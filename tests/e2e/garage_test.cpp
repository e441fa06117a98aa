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

}  // namespace
}  // namespace velotrak::e2e
