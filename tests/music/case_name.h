// Names parameterised cases by their index, for parameters gtest would
// otherwise print as raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return "case" + std::to_string(info.index);
  }
};
