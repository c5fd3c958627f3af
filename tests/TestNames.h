#pragma once
// The name of a parameterised test case from its description: its words
// joined by "_", as a test name may hold only letters, digits and "_".
// Every parameter type has a PrintTo too, so that a listing of the tests
// shows the case, not its bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string TestNameOf(std::string_view description) {
  std::string name;
  bool gap = false;
  for (const char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: a case's name from its `name` field.
struct NameFromDescription {
  template <class Info>
  std::string operator()(const Info& info) const {
    return TestNameOf(info.param.name);
  }
};

// For INSTANTIATE_TEST_SUITE_P: a case's name from what its PrintTo shows.
struct NameFromPrinted {
  template <class Info>
  std::string operator()(const Info& info) const {
    return TestNameOf(testing::PrintToString(info.param));
  }
};

}  // namespace testing_support
