#pragma once

// Parameterised tests named by their cases, so that a test's name says what
// it checks and stays the same from build to build. (Each case's struct
// also has a PrintTo beside it: without one a failure prints the case's
// bytes, pointers among them, which change from build to build.)

#include <gtest/gtest.h>

#include <string>

namespace velotrak::testing {

// The name generator of cases whose `name` is a test name already:
//   INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, ::testing::Values(...), ByCaseName{});
struct ByCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace velotrak::testing
