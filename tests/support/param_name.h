// Names of parameterised test cases, which GoogleTest limits to letters, digits and '_': every
// run of other characters in a case's text becomes one '_' ("L2 64k 44.1 stereo" gives
// "L2_64k_44_1_stereo", "l3-he_32khz" gives "l3_he_32khz").
#pragma once

#include <string>
#include <string_view>

namespace tc::test {

inline std::string ParamName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (char ch : text) {
    const bool word = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= 'a' && ch <= 'z') || ch == '_';
    if (!word) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += ch;
  }
  return name;
}

}  // namespace tc::test
