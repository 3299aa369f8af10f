#include "catalogue/model_pixel_format.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ModelRecord WithFormats(uint64_t flag, uint8_t defpixelformat) {
  ModelRecord r;
  r.info.flag = flag;
  r.defpixelformat = defpixelformat;
  return r;
}

TEST(StartPixelFormat, TakesTheDefaultWhenOfferedElseTheFirstOfferedElseRaw8) {
  struct Case {
    uint64_t flag;
    uint8_t defpixelformat;
    PixelFormat expected;
  };
  const Case cases[] = {
      {0x80000000ULL | 0x4000ULL, RAW14, RAW14},          // offered
      {0x80000000ULL | 0x2000ULL, RAW16, RAW8},           // not offered: first offered
      {0x2000ULL | 0x8000ULL, RAW8, RAW12},               // RAW8 itself not offered
      {0x40000000ULL, 200, RGB888},                       // out of range
      {0x80000000ULL, HDR12HL, RAW8},                     // HDR formats have no flag bit
      {0x80000000000000ULL, RAW11, RAW11},
      {0x1ULL | 0x10ULL, RAW16, RAW8},                    // no format bit at all
      {0, 0, RAW8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartPixelFormat(WithFormats(c.flag, c.defpixelformat)), c.expected)
        << std::hex << c.flag << " " << std::dec << int(c.defpixelformat);
}

}  // namespace
}  // namespace ostrel
