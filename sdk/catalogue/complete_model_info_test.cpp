/*
 * Checks CompleteModelInfo by building a record in memory, running the derivation on it and
 * comparing the derived fields with values worked out from the rules. The fixture plays the part
 * of a registration: it supplies the flag, the resolution table and the few public values, and
 * leaves the derived fields at their defaults. Rules that branch on flag bits are tested through
 * tables of cases, with the flag printed in hex when one fails. An ASSERT_TRUE on the result comes
 * before the field checks, because a refused record has unspecified contents.
 */
#include "catalogue/complete_model_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// A record as a registration leaves it before the derivation.
struct RecordFixture {
  // Owns the entries that record.restab points to, so the fixture must outlive each use of the
  // record. A copied fixture would still point into the buffer of the one it was copied from.
  std::vector<ResolutionEntry> restab;
  ModelRecord record;

  // The body reads the member, not the parameter, whose contents have been moved out by then. An
  // empty list gives preview 0, for which the derivation accepts even a null table.
  RecordFixture(uint64_t flag, std::vector<ResolutionEntry> entries) : restab(std::move(entries)) {
    record.info.name = "TEST";
    record.info.flag = flag;
    record.info.maxspeed = 3;
    record.info.preview = uint32_t(restab.size());
    record.info.still = 1;
    record.restab = restab.data();
  }
};

// The usual starting point: a two-byte format, and the large transfer block once the width reaches
// 1024.
constexpr uint64_t kUsb3Raw12 = kFlagCmos | kFlagUsb3 | kFlagRaw12 | kFlagRaw8;

// The expected size combines the width of the second entry with the height of the first, a frame
// that no single mode has. Slots beyond the third must stay zero.
TEST(CompleteModelInfo, CopiesResolutionsAndTakesLargestWidthAndHeightIndependently) {
  // The widest entry is not the tallest one.
  RecordFixture f(kUsb3Raw12, {{3712, 2808, 30, 1, 1}, {4096, 2160, 30, 1, 1}, {1360, 720, 85, 3, 1}});
  ASSERT_TRUE(CompleteModelInfo(f.record, false));
  EXPECT_EQ(f.record.maxwidth, 4096u);
  EXPECT_EQ(f.record.maxheight, 2808u);
  EXPECT_EQ(f.record.framesize, 4096u * 2808u * 2u + 16384u);
  EXPECT_EQ(f.record.info.res[1].width, 4096u);
  EXPECT_EQ(f.record.info.res[2].height, 720u);
  for (uint32_t i = 3; i < kMaxResolutions; ++i) {
    EXPECT_EQ(f.record.info.res[i].width, 0u);
    EXPECT_EQ(f.record.info.res[i].height, 0u);
  }
}

// With 500,000 pixels the three formulas give 508,192, 1,016,384 and 1,524,576 bytes, so a flag
// sorted into the wrong group cannot pass by chance.
TEST(CompleteModelInfo, FrameSizeRuleByFormatBits) {
  struct Case {
    uint64_t flag;
    uint32_t expected;
  };
  const Case cases[] = {
      {kFlagCmos | kFlagRaw8, 1000u * 500u + 8192u},                        // RAW8 only
      {kFlagCmos | kFlagRaw8 | kFlagRaw10, 2u * 1000u * 500u + 0x4000u},    // two-byte
      {kFlagCmos | 0x20000000000000ULL, 2u * 1000u * 500u + 0x4000u},       // RAW12PACK
      {kFlagCmos | 0x400000000ULL, 2u * 1000u * 500u + 0x4000u},            // UYVY
      {kFlagCmos | 0x40000000ULL, (1000u * 500u + 8192u) * 3u},             // RGB888
      {kFlagCmos | 0x40000000ULL | kFlagRaw16, (1000u * 500u + 8192u) * 3u},  // three beats two
      {kFlagCmos | 0x20000000ULL | kFlagRaw12, (1000u * 500u + 8192u) * 3u},  // YUV444
  };
  for (const Case& c : cases) {
    RecordFixture f(c.flag, {{1000, 500, 10, 1, 1}});
    ASSERT_TRUE(CompleteModelInfo(f.record, false));
    EXPECT_EQ(f.record.framesize, c.expected) << std::hex << c.flag;
  }
}

// Both presets differ from what the rules would give, 32,552,064 bytes and 0x80000, so overwriting
// either one shows.
TEST(CompleteModelInfo, KeepsPresetFrameAndBlockSize) {
  RecordFixture f(kUsb3Raw12, {{4640, 3506, 19, 1, 1}});
  f.record.framesize = 32849024;
  f.record.blocksize = 0x10000;
  ASSERT_TRUE(CompleteModelInfo(f.record, false));
  EXPECT_EQ(f.record.framesize, 32849024u);
  EXPECT_EQ(f.record.blocksize, 0x10000u);
}

// The first two cases sit on either side of the width limit. The last three have USB3 and a width
// of 4096, so only their extra bit can explain the 0.
TEST(CompleteModelInfo, BlockSizeNeedsUsb3AndWidthOf1024) {
  struct Case {
    uint64_t flag;
    uint32_t width;
    uint32_t expected;
  };
  const Case cases[] = {
      {kUsb3Raw12, 1024, 0x80000},
      {kUsb3Raw12, 1023, 0x40000},
      {kFlagCmos | kFlagUsb3OverUsb2 | kFlagRaw12, 4096, 0x40000},  // twin
      {kFlagCmos | kFlagRaw12, 1920, 0x40000},                      // plain USB2
      {kUsb3Raw12 | 0x200000000000ULL, 4096, 0},                    // network transport
      {kUsb3Raw12 | 0x8000000000000ULL, 4096, 0},                   // bit 51
      {kUsb3Raw12 | kFlagNoBandwidth, 4096, 0},                     // bit 63
  };
  for (const Case& c : cases) {
    RecordFixture f(c.flag, {{c.width, 100, 10, 1, 1}});
    ASSERT_TRUE(CompleteModelInfo(f.record, false));
    EXPECT_EQ(f.record.blocksize, c.expected) << std::hex << c.flag << " " << std::dec << c.width;
  }
}

// Most cases set several formats at once to show that the deepest one decides. The last has no
// format bit and falls through to 8.
TEST(CompleteModelInfo, MaxBitDepthFromHighestFormat) {
  struct Case {
    uint64_t flag;
    bool hdr;
    uint8_t expected;
  };
  const Case cases[] = {
      {kFlagRaw8, false, 8},
      {kFlagRaw8 | kFlagRaw10, false, 10},
      {kFlagRaw8 | kFlagRaw11, false, 11},
      {kFlagRaw8 | kFlagRaw10 | kFlagRaw12, false, 12},
      {kFlagRaw8 | 0x200000000ULL, false, 12},           // GMCY12
      {kFlagRaw8 | 0x20000000000000ULL, false, 12},      // RAW12PACK
      {kFlagRaw8 | kFlagRaw12 | kFlagRaw14, false, 14},
      {kFlagRaw8 | kFlagRaw16, false, 16},
      {kFlagRaw8 | kFlagRaw12, true, 16},                // HDR formats
      {0, false, 8},
  };
  for (const Case& c : cases) {
    RecordFixture f(kFlagCmos | c.flag, {{640, 480, 10, 1, 1}});
    ASSERT_TRUE(CompleteModelInfo(f.record, c.hdr));
    EXPECT_EQ(f.record.maxbitdepth, c.expected) << std::hex << c.flag << " hdr " << c.hdr;
  }
}

// Compares the whole flag word, so a fix-up that sets one bit too many fails as well as one that
// sets none. The plain kFlagCmos case must come back unchanged.
TEST(CompleteModelInfo, FlagFixUps) {
  struct Case {
    uint64_t stored;
    bool hdr;
    uint64_t expected;
  };
  const Case cases[] = {
      {kFlagCmos | kFlagFrameMemory, false, kFlagCmos | kFlagFrameMemory | kFlagFrameMemoryMarker},
      {kFlagCmos | kFlagCgHdr, false, kFlagCmos | kFlagCgHdr | kFlagCg},
      {kFlagCmos | kFlagCgHdr, true, kFlagCmos | kFlagCgHdr},  // HDR keeps bit 26 clear
      {kFlagCcd, false, kFlagCcd | kFlagCcdMarker},
      {kFlagCcdOther, false, kFlagCcdOther | kFlagCcdMarker},
      {kFlagCmos, false, kFlagCmos},
  };
  for (const Case& c : cases) {
    RecordFixture f(c.stored, {{640, 480, 10, 1, 1}});
    ASSERT_TRUE(CompleteModelInfo(f.record, c.hdr));
    EXPECT_EQ(f.record.info.flag, c.expected) << std::hex << c.stored;
    EXPECT_EQ(f.record.legacy.flag, uint32_t(c.expected)) << std::hex << c.stored;
  }
}

TEST(CompleteModelInfo, SizesOfA4096x3000Row) {
  // Worked by hand from the rule: 4096 x 3000 = 12,288,000 pixels.
  struct Case {
    uint64_t flag;
    uint32_t framesize;
  };
  const Case cases[] = {
      {kFlagCmos | kFlagRaw8 | kFlagRaw12, 24592384},  // 2 x p + 16384
      {kFlagCmos | kFlagRaw8, 12296192},               // p + 8192
      {kFlagCmos | 0x40000000ULL, 36888576},           // RGB888: (p + 8192) x 3
  };
  for (const Case& c : cases) {
    // The smaller second mode must not affect the result, as the buffer is sized for the largest
    // frame.
    RecordFixture f(c.flag, {{4096, 3000, 28, 1, 1}, {2048, 1500, 100, 2, 1}});
    ASSERT_TRUE(CompleteModelInfo(f.record, false));
    EXPECT_EQ(f.record.framesize, c.framesize) << std::hex << c.flag;
  }
}

TEST(CompleteModelInfo, ForcedDepthKeepsConversionGainAsGiven) {
  // RAW12 and RAW11 give 12; forced, 16, and bit 26 stays as the row gives it.
  const uint64_t raw12_raw11 = kFlagCmos | kFlagRaw12 | kFlagRaw11;
  RecordFixture plain(raw12_raw11, {{2048, 2048, 43, 1, 1}});
  ASSERT_TRUE(CompleteModelInfo(plain.record, false));
  EXPECT_EQ(plain.record.maxbitdepth, 12u);
  // Both elements need the same type for the list to be deduced, hence uint64_t{0} and not a plain
  // 0.
  for (uint64_t given : {uint64_t{0}, kFlagCg}) {
    RecordFixture forced(raw12_raw11 | kFlagCgHdr | given, {{2048, 2048, 43, 1, 1}});
    ASSERT_TRUE(CompleteModelInfo(forced.record, true));
    EXPECT_EQ(forced.record.maxbitdepth, 16u);
    // For given = 0 this fails if the hdr argument is ignored, because kFlagCgHdr would then add
    // kFlagCg.
    EXPECT_EQ(forced.record.info.flag & kFlagCg, given);
  }
}

// The flag mixes bits that need a fix-up with ones that do not, to show that the legacy copy is
// taken after the fix-ups and not before.
TEST(CompleteModelInfo, LegacyBlockCarriesLow32BitsAfterFixUps) {
  RecordFixture f(kFlagCcd | kFlagFrameMemory | kFlagUsb3 | kFlagRaw14,
                  {{2748, 2200, 7, 1, 1}, {2748, 1092, 13, 1, 1}});
  ASSERT_TRUE(CompleteModelInfo(f.record, false));
  // Bit 24 shows, bit 36 lies above the 32 bits.
  EXPECT_EQ(f.record.legacy.flag, uint32_t(kFlagCcd | kFlagFrameMemory | kFlagFrameMemoryMarker |
                                           kFlagUsb3 | kFlagRaw14));
  EXPECT_NE(f.record.info.flag & kFlagCcdMarker, 0u);
  EXPECT_STREQ(f.record.legacy.name, "TEST");
  // Compares addresses, not text: the legacy block shares the name's storage and does not hold a
  // copy.
  EXPECT_EQ(f.record.legacy.name, f.record.info.name);
  EXPECT_EQ(f.record.legacy.maxspeed, 3u);
  EXPECT_EQ(f.record.legacy.preview, 2u);
  EXPECT_EQ(f.record.legacy.still, 1u);
  EXPECT_EQ(f.record.legacy.res[1].width, 2748u);
  EXPECT_EQ(f.record.legacy.res[1].height, 1092u);
}

// Three modes with skip give 2 x 3 - 1 = 5, and two modes without it give 2. With no modes the
// subtraction must be skipped, since it would wrap to a huge unsigned count.
TEST(CompleteModelInfo, DefectSlotsPerResolutionMode) {
  RecordFixture skip(kFlagCmos | kFlagBinSkip, {{2592, 1944, 15, 1, 1}, {1280, 960, 30, 2, 1},
                                                {640, 480, 102, 4, 1}});
  ASSERT_TRUE(CompleteModelInfo(skip.record, false));
  EXPECT_EQ(skip.record.defectnum, 5u);

  RecordFixture plain(kFlagCmos, {{2592, 1944, 15, 1, 1}, {1280, 960, 30, 2, 1}});
  ASSERT_TRUE(CompleteModelInfo(plain.record, false));
  EXPECT_EQ(plain.record.defectnum, 2u);

  RecordFixture none(kFlagCmos | kFlagBinSkip, {});
  ASSERT_TRUE(CompleteModelInfo(none.record, false));
  EXPECT_EQ(none.record.defectnum, 0u);  // not 2 x 0 - 1
}

// Each bit alone must be enough to suppress the sizes. The other flags and the 4096x4096 entry
// would otherwise yield a frame size, a large block and 16 bits, so the zeros prove that the whole
// step was skipped. The defect count is still derived: 2 x 1 - 1 = 1.
TEST(CompleteModelInfo, DeviceWithoutImagesGetsNoSizesButFixUpsAndLegacy) {
  for (uint64_t bit : {0x100000000000ULL, 0x2000000000000ULL, 0x4000000000000ULL}) {
    RecordFixture f(bit | kFlagUsb3 | kFlagRaw16 | kFlagFrameMemory | kFlagBinSkip,
                    {{4096, 4096, 10, 1, 1}});
    ASSERT_TRUE(CompleteModelInfo(f.record, false));
    EXPECT_EQ(f.record.info.res[0].width, 0u);
    EXPECT_EQ(f.record.maxwidth, 0u);
    EXPECT_EQ(f.record.framesize, 0u);
    EXPECT_EQ(f.record.blocksize, 0u);
    EXPECT_EQ(f.record.maxbitdepth, 0u);
    EXPECT_NE(f.record.info.flag & kFlagFrameMemoryMarker, 0u);
    EXPECT_EQ(f.record.defectnum, 1u);
    EXPECT_EQ(f.record.legacy.preview, 1u);
  }
}

// 27200 x 20480 is 557,056,000 pixels, and twice that plus 16384 is the expected size.
TEST(CompleteModelInfo, LargestUsbFrameFitsAndLargerOnesAreRefused) {
  RecordFixture big(kUsb3Raw12, {{27200, 20480, 1, 1, 1}});
  ASSERT_TRUE(CompleteModelInfo(big.record, false));
  EXPECT_EQ(big.record.framesize, 1114128384u);

  // 2 x 65536 x 32768 + 0x4000 needs 33 bits: the 32-bit sum would wrap to 16384.
  RecordFixture wraps(kUsb3Raw12, {{65536, 32768, 1, 1, 1}});
  EXPECT_FALSE(CompleteModelInfo(wraps.record, false));
  // Three bytes per pixel overflow earlier.
  RecordFixture rgb(kFlagCmos | 0x40000000ULL, {{40000, 40000, 1, 1, 1}});
  // (40000 x 40000 + 8192) x 3 is 4,800,024,576, above the 32-bit limit of 4,294,967,295. At two
  // bytes a pixel the same frame would still fit.
  EXPECT_FALSE(CompleteModelInfo(rgb.record, false));
}

// Tests both sides of the limit: 16 entries fill the fixed array exactly, and a 17th would be
// written past its end.
TEST(CompleteModelInfo, RefusesMoreThan16ResolutionsOrAMissingTable) {
  RecordFixture f(kUsb3Raw12, std::vector<ResolutionEntry>(17, {640, 480, 10, 1, 1}));
  EXPECT_FALSE(CompleteModelInfo(f.record, false));

  RecordFixture sixteen(kUsb3Raw12, std::vector<ResolutionEntry>(16, {640, 480, 10, 1, 1}));
  EXPECT_TRUE(CompleteModelInfo(sixteen.record, false));

  RecordFixture missing(kUsb3Raw12, {{640, 480, 10, 1, 1}});
  // Cleared after construction, so preview still announces one resolution and the record
  // contradicts itself.
  missing.record.restab = nullptr;
  EXPECT_FALSE(CompleteModelInfo(missing.record, false));
}

}  // namespace
}  // namespace ostrel
