#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace velotrak {

// The charts are checked as a person sees them: each screen is kept as a
// file under tests/tools/reports/expected/ and compared byte for byte.
// To renew the files on purpose after a change to a chart, run the test
// with VELOTRAK_RENEW=1: it writes what the chart gives now (and fails
// nothing); look at the files' diff before committing them.
inline void expect_screen(const std::string& name, const std::string& screen) {
  const std::string path = std::string(VELOTRAK_EXPECTED_DIR) + "/" + name;
  const char* renew = std::getenv("VELOTRAK_RENEW");
  if (renew != nullptr && std::string(renew) == "1") {
    std::ofstream(path, std::ios::binary) << screen;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good()) << path << " is missing: run the test with VELOTRAK_RENEW=1";
  std::ostringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(screen, expected.str()) << "the screen differs from " << path
                                    << " (VELOTRAK_RENEW=1 renews it)";
}

}  // namespace velotrak
