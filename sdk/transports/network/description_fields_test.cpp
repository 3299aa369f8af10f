#include "network/description_fields.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ShortText, ReadsItsTextAndAlwaysOccupiesItsCapacityPlusTwo) {
  struct Case {
    const char* what;
    Bytes field;
    long used;
    std::string text;
  } cases[] = {
      {"three of four", {4, 3, 'a', 'b', 'c', 'z', 0x77}, 6, "abc"},
      {"full", {2, 2, 'h', 'i'}, 4, "hi"},
      {"empty", {3, 0, 1, 2, 3}, 5, ""},
      {"zero capacity", {0, 0}, 2, ""},
      {"unset, all 0xFF", {3, 0xFF, 0xFF, 0xFF, 0xFF}, 5, ""},
      {"unset with another byte", {3, 0xFF, 0xFF, 0x00, 0xFF}, -1, ""},
      {"length above capacity", {2, 3, 'a', 'b', 'c'}, -1, ""},
      {"capacity past the body", {5, 1, 'a', 'b'}, -1, ""},
      {"one byte", {0}, -1, ""},
  };
  for (const Case& c : cases) {
    std::string text = "old";
    EXPECT_EQ(ReadShortText(text, c.field.data(), c.field.size()), c.used) << c.what;
    if (c.used >= 0) {
      EXPECT_EQ(text, c.text) << c.what;
    }
  }
}

TEST(ListBlock, TheNextFieldBeginsNBytesAfterTheCountWhateverTheElementsTook) {
  // N = 4 holds one u32, the count asks for two: the second comes from after the block.
  const Bytes body = {4, 0, 2, 1, 0, 0, 0, 9, 0, 0, 0, 0xEE};
  std::vector<uint32_t> values;
  EXPECT_EQ(ReadListBlock(values, body.data(), body.size()), 7);
  EXPECT_EQ(values, (std::vector<uint32_t>{1, 9}));

  // The elements stop at the body's end, not at N: missing ones are zero.
  const Bytes shorter = {4, 0, 3, 5, 0, 0, 0, 6, 0};
  EXPECT_EQ(ReadListBlock(values, shorter.data(), shorter.size()), 7);
  EXPECT_EQ(values, (std::vector<uint32_t>{5, 0, 0}));

  // N above the remaining bytes minus 3 refuses.
  const Bytes overrun = {5, 0, 1, 1, 0, 0, 0};
  EXPECT_EQ(ReadListBlock(values, overrun.data(), overrun.size()), -1);
  const Bytes two = {0, 0};
  EXPECT_EQ(ReadListBlock(values, two.data(), two.size()), -1);
  const Bytes none = {0, 0, 0};
  EXPECT_EQ(ReadListBlock(values, none.data(), none.size()), 3);
  EXPECT_TRUE(values.empty());
}

}  // namespace
}  // namespace ostrel
