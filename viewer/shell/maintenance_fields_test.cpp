#include "maintenance_fields.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(MaintenanceFields, Hex16) {
  struct Case {
    const char* text;
    std::optional<uint16_t> expected;
  } cases[] = {
      {"", 0},         {"  ", 0},       {"1f", 0x1F},         {" FFFF ", 0xFFFF}, {"0x10", 0x10},
      {"10000", {}},   {"1g", {}},      {"12 3", {}},         {"-1", {}},         {"x", {}},
      {"0x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHex16Field(c.text), c.expected);
  }
}

TEST(MaintenanceFields, OutBuffer) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* text;
    size_t length;
    Bytes expected;
  } cases[] = {
      {"0aFF", 2, {0x0A, 0xFF}},
      {"0aFF12", 2, {0x0A, 0xFF}},     // only Length bytes are sent
      {"0g", 1, {0x00}},               // a non-digit counts as 0
      {"g1", 1, {0x01}},
      {"abc", 3, {0xAB, 0xC0, 0x00}},  // a missing last digit leaves the low half 0
      {"  12  ", 1, {0x12}},
      {"", 2, {0, 0}},
      {"12", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHexBuffer(c.text, c.length), c.expected);
  }
}

TEST(MaintenanceFields, ShownTexts) {
  const uint8_t bytes[] = {0x00, 0x0a, 0xbc, 0xff};
  EXPECT_EQ(HexBytes(bytes), "000abcff");
  EXPECT_EQ(HexBytes({}), "");
  EXPECT_EQ(HresultLine(0), "HRESULT: OK");
  EXPECT_EQ(HresultLine(int32_t(0x80004005u)), "HRESULT: FAIL");
  EXPECT_EQ(HresultLine(int32_t(0x8007001Fu)), "HRESULT: 0x8007001f");
  EXPECT_EQ(HresultLine(1), "HRESULT: 0x00000001");
}

TEST(MaintenanceFields, AdOffset) {
  struct Case {
    const char* text;
    AdOffsetInput::Kind kind;
    int16_t value;
  } cases[] = {
      {"-255", AdOffsetInput::kValue, -255},
      {"255", AdOffsetInput::kValue, 255},
      {" +7 ", AdOffsetInput::kValue, 7},
      {"0", AdOffsetInput::kValue, 0},
      {"256", AdOffsetInput::kOutOfRange, 0},
      {"-256", AdOffsetInput::kOutOfRange, 0},
      {"99999999999", AdOffsetInput::kOutOfRange, 0},
      {"12a", AdOffsetInput::kNotANumber, 0},
      {"a", AdOffsetInput::kNotANumber, 0},
      {"1 2", AdOffsetInput::kNotANumber, 0},
      {"", AdOffsetInput::kEmpty, kAdOffsetEmpty},
      {"   ", AdOffsetInput::kEmpty, kAdOffsetEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AdOffsetInput input = ParseAdOffset(c.text);
    EXPECT_EQ(input.kind, c.kind);
    EXPECT_EQ(input.value, c.value);
  }
}

}  // namespace
}  // namespace kestrix
