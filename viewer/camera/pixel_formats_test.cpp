/*
 * Checks the pixel format table and the two functions that read a camera's flag word: one counts
 * the formats the flags announce, the other tells whether those formats are all raw.
 */
#include "pixel_formats.h"

#include <gtest/gtest.h>

namespace kestrix::camera {
namespace {

TEST(PixelFormats, NumbersNamesAndAnnouncingFlags) {
  ASSERT_EQ(PixelFormats().size(), 19u);
  // The numbers run from 0 to 18 and each finds the entry carrying it; -1 and 19, just outside,
  // give null.
  for (int n = 0; n < kPixelFormatCount; ++n) EXPECT_EQ(FindPixelFormat(n)->number, n);
  EXPECT_EQ(FindPixelFormat(-1), nullptr);
  EXPECT_EQ(FindPixelFormat(19), nullptr);
  EXPECT_STREQ(FindPixelFormat(12)->name, "RAW12PACK");
  EXPECT_TRUE(FindPixelFormat(16)->hdr);
  // Entry 16 has no announcing bit, yet lookup by number still finds it.
  EXPECT_EQ(FindPixelFormat(16)->announcingFlag, 0u);
  EXPECT_EQ(FindPixelFormat(7)->labelBits, 24);
}

TEST(PixelFormats, CountAndRawTestOverTheAnnouncingFlags) {
  struct Case {
    const char* what;
    uint64_t flags;
    int count;
    // True as well when nothing is announced: an empty set holds no format that is not raw.
    bool allRaw;
  };
  const Case cases[] = {
      {"none", 0, 0, true},
      {"flags that announce nothing", 0x10 | 0x180000 | (1ull << 44), 0, true},
      {"RAW8 and RAW16", 0x80000000ull | 0x8000, 2, true},
      {"RAW8, RAW11 and RAW12 packed", 0x80000000ull | (1ull << 55) | (1ull << 53), 3, true},
      {"RAW8 and RGB888", 0x80000000ull | 0x40000000, 2, false},
      {"one YUV format", 0x8000000, 1, false},
      {"every announced format", 0x80000000ull | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x8000000 | 0x10000000 |
                                     0x20000000 | 0x40000000 | 0x100000000ull | 0x200000000ull | 0x400000000ull |
                                     (1ull << 53) | (1ull << 55),
       14, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountAnnouncedFormats(c.flags), c.count) << c.what;
    EXPECT_EQ(AllAnnouncedFormatsRaw(c.flags), c.allRaw) << c.what;
  }
}

}  // namespace
}  // namespace kestrix::camera
