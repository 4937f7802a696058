// Parameterised cases named by what they test: each row of a case table carries a
// `name` (letters and digits), which becomes the last part of the test's name, and is
// what gtest prints for the case (list the row type's PrintTo beside the table).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// For INSTANTIATE_TEST_SUITE_P: the test's name from the row's `name`.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace testing_support
