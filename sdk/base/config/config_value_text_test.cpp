#include "base/config/config_value_text.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(StoredNumber, ReadsDecimalTextWithinType) {
  EXPECT_EQ(ParseStoredNumber<int32_t>("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseStoredNumber<int32_t>("2147483647"), INT32_MAX);
  EXPECT_EQ(ParseStoredNumber<int32_t>(" +42\t"), 42);
  EXPECT_EQ(ParseStoredNumber<uint32_t>("4294967295"), 4294967295u);
  EXPECT_EQ(ParseStoredNumber<uint32_t>("-1"), 4294967295u);
  EXPECT_EQ(ParseStoredNumber<uint16_t>("-1"), 65535);
  EXPECT_EQ(ParseStoredNumber<uint8_t>("007"), 7);

  for (const char* bad : {"", " ", "-", "+-1", "1 2", "12a", "0x10", "1.5", "abc"}) {
    EXPECT_FALSE(ParseStoredNumber<int32_t>(bad).has_value()) << bad;
  }
  EXPECT_FALSE(ParseStoredNumber<int32_t>("2147483648").has_value());
  EXPECT_FALSE(ParseStoredNumber<int32_t>("-2147483649").has_value());
  EXPECT_FALSE(ParseStoredNumber<uint32_t>("4294967296").has_value());
  EXPECT_FALSE(ParseStoredNumber<uint32_t>("-4294967296").has_value());
  EXPECT_FALSE(ParseStoredNumber<uint8_t>("256").has_value());
  EXPECT_FALSE(ParseStoredNumber<uint32_t>("99999999999999999999999").has_value());
}

TEST(StoredNumber, WritesBytesAsNumbers) {
  EXPECT_EQ(StoredNumberText(uint8_t(200)), "200");
  EXPECT_EQ(StoredNumberText(int32_t(-12)), "-12");
  EXPECT_EQ(StoredNumberText(uint32_t(4000000000u)), "4000000000");
}

TEST(Blob, EncodesLowerCaseHexBehindX) {
  const uint8_t bytes[] = {0x00, 0x9A, 0xFF};
  EXPECT_EQ(EncodeBlob(bytes, 3), "x009aff");
  EXPECT_EQ(EncodeBlob(nullptr, 0), "x");
  EXPECT_EQ(DecodeBlob(EncodeBlob(bytes, 3)), (Bytes{0x00, 0x9A, 0xFF}));
}

}  // namespace
}  // namespace ostrel
