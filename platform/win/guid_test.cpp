/*
 * Checks the GUID conversions against one sample given as fields, as bytes and as text, then
 * covers round trips, malformed input and ordering. All 16 bytes of the sample differ, so a
 * swapped or misplaced byte cannot go unnoticed.
 */
#include "win/guid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using win::GUID;

// {00112233-4455-6677-8899-AABBCCDDEEFF} as Windows stores it: the first three
// groups byte-swapped, the last two as written.
constexpr GUID kSample = {0x00112233, 0x4455, 0x6677,
                          {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
const std::vector<uint8_t> kSampleBytes = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                           0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

TEST(Guid, WritesMicrosoftBinaryOrder) {
  const auto bytes = win::GuidToBytes(kSample);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), kSampleBytes);
}

TEST(Guid, ReadsMicrosoftBinaryOrder) {
  EXPECT_EQ(win::ReadGuid(kSampleBytes.data()), kSample);
  EXPECT_EQ(win::GuidFromBytes(kSampleBytes), kSample);
}

TEST(Guid, RefusesShortByteBuffers) {
  // One byte below the minimum, the closest length that must still be refused.
  EXPECT_FALSE(win::GuidFromBytes(std::span(kSampleBytes).first(15)).has_value());
}

TEST(Guid, RoundTripsThroughBytesAndText) {
  // Data1 and Data3 have their top bits set, which exercises the highest shifts in both
  // directions.
  const GUID g = {0xDEADBEEF, 0x0102, 0xA0B0, {1, 2, 3, 4, 5, 6, 7, 8}};
  uint8_t buf[16];
  win::WriteGuid(g, buf);
  EXPECT_EQ(win::ReadGuid(buf), g);
  EXPECT_EQ(win::GuidFromString(win::GuidToString(g)), g);
}

TEST(Guid, FormatsUpperCaseBracedText) {
  EXPECT_EQ(win::GuidToString(kSample), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // Zero fields still print every digit; nothing is shortened.
  EXPECT_EQ(win::GuidToString(win::GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, ParsesWithAndWithoutBracesInEitherCase) {
  EXPECT_EQ(win::GuidFromString("{00112233-4455-6677-8899-AABBCCDDEEFF}"), kSample);
  EXPECT_EQ(win::GuidFromString("00112233-4455-6677-8899-aabbccddeeff"), kSample);
  // The processor settings sub-group of the power policy.
  const auto g = win::GuidFromString("{54533251-82BE-4824-96C1-47B60B740D00}");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Data1, 0x54533251u);
  EXPECT_EQ(g->Data2, 0x82BEu);
  EXPECT_EQ(g->Data3, 0x4824u);
  // The group written 96C1 goes into Data4 as the bytes 0x96, 0xC1, unlike the first three groups,
  // which become integers.
  EXPECT_EQ(g->Data4[0], 0x96u);
  EXPECT_EQ(g->Data4[7], 0x00u);
}

TEST(Guid, RefusesBadText) {
  // The one-brace entries are 37 characters long and fail on length, while the round brackets keep
  // 38 and reach the brace check. The misplaced hyphen keeps 36 characters and is refused at index
  // 8, where a digit stands. The underscore sits at index 23, which only the separator check
  // reads.
  const char* bad[] = {
      "",
      "{}",
      "{00112233-4455-6677-8899-AABBCCDDEEFF",   // one brace
      "00112233-4455-6677-8899-AABBCCDDEEFF}",   // one brace
      "(00112233-4455-6677-8899-AABBCCDDEEFF)",  // wrong brackets
      "{00112233-4455-6677-8899-AABBCCDDEEF}",   // short
      "{00112233-4455-6677-8899-AABBCCDDEEFFF}",  // long
      "001122334455-6677-8899-AABBCCDDEEFF-",    // misplaced hyphen
      "00112233-4455-6677-8899_AABBCCDDEEFF",    // wrong separator
      "0011223G-4455-6677-8899-AABBCCDDEEFF",    // not hex
      " 0112233-4455-6677-8899-AABBCCDDEEFF",    // blank
      "+0112233-4455-6677-8899-AABBCCDDEEFF",    // sign
      "00112233-4455-6677-8899-AABBCCDDEE\xFF",  // high byte
  };
  for (const char* text : bad) {
    EXPECT_FALSE(win::GuidFromString(text).has_value()) << text;
  }
}

TEST(Guid, OrdersByFieldsAsTheTextReads) {
  // Each value is non-zero in a different field. Data1 = 1 outranks Data2 = 0xFFFF because fields
  // compare from first to last, and the last byte of Data4 weighs least.
  const GUID a = *win::GuidFromString("00000001-0000-0000-0000-000000000000");
  const GUID b = *win::GuidFromString("00000000-FFFF-0000-0000-000000000000");
  const GUID c = *win::GuidFromString("00000000-0000-0000-0000-000000000001");
  EXPECT_LT(c, b);
  EXPECT_LT(b, a);
  EXPECT_LT(win::GUID_NULL, c);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, a);
}

}  // namespace
