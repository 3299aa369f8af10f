#include "version_compare.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kestrix::updater {
namespace {

struct Pair {
  std::string_view a, b;
  bool less;
};

TEST(VersionLess, ComparesComponentsByValueThenByRemainingText) {
  constexpr Pair kCases[] = {
      {"4.12.27893.20250304", "4.12.27894.1", true},
      {"4.12.27894.1", "4.12.27893.20250304", false},
      {"1.2", "1.10", true},   // by value, not by characters
      {"1.10", "1.2", false},
      {"1.2", "1.2.0", true},  // a further component, even 0, is newer
      {"1.2.0", "1.2", false},
      {"4.12.27893.20250304", "4.12.27893.20250304", false},
      {"", "", false},
      {"", "1", true},
      {"x", "1", true},        // no digits counts as 0
      {"01.2", "1.2", false},  // equal values, nothing left over
      {"99999999999999999999999.1", "99999999999999999999999.2", true},
  };
  for (const Pair& c : kCases) {
    EXPECT_EQ(version_less(c.a, c.b), c.less) << c.a << " < " << c.b;
  }
}

struct Match {
  std::string_view pattern, text;
  bool matches;
};

TEST(VersionMatch, StarsAndQuestionMarks) {
  constexpr Match kCases[] = {
      {"4.12.*", "4.12.27893.20250304", true},
      {"4.1?.*", "4.12.27893.20250304", true},
      {"4.13.*", "4.12.27893.20250304", false},
      {"4.12.27893.20250304", "4.12.27893.20250304", true},
      {"4.12.27893.2025030", "4.12.27893.20250304", false},  // pattern runs out first
      {"4.12.27893.202503045", "4.12.27893.20250304", false},
      {"*", "", true},
      {"*", "1.2", true},
      {"4.*.1", "4.12.27893.1", true},
      {"4.*.1", "4.12.27893.2", false},
      {"4.*9*.1", "4.12.27893.1", true},
      {"*.20250304", "4.12.27893.20250304", true},
      {"4.12.?", "4.12.", false},  // shorter than the pattern's fixed characters
      {"????", "4.1", false},
      {"a*b*c*d*e*f*g*h*i*j*k", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const Match& c : kCases) {
    EXPECT_EQ(version_match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

}  // namespace
}  // namespace kestrix::updater
