#pragma once
// The name of a parameterised test case from its description: its words
// joined by "_", as a test name may hold only letters, digits and "_".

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

}  // namespace testing_support
