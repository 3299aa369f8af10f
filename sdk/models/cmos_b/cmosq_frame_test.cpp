#include "models/cmos_b/cmosq_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/plbase/pixel_formats.h"

namespace ostrel::models::cmos_b {
namespace {

// Frame records: a 200 x 200 frame, optionally with a 100 x 100 hardware region.
PlbFrame CmosQFrameOf(uint8_t format, bool region, uint32_t trailer = 0) {
  PlbFrame f;
  f.pixel_format = format;
  if (region) {
    f.region_active = 1;
    f.use_effective = 1;
    f.region = f.effective = {20, 40, 120, 140};
  }
  f.trailer_length = trailer;
  return f;
}

// The reads a frame read asked for, answering `answers` in turn (then the last).
struct CmosQReads {
  std::vector<int32_t> answers = {1};
  std::vector<std::pair<uint32_t, uint32_t>> asked;  // bytes, wait
  RawRead Read() {
    return [this](uint8_t*, uint32_t bytes, uint32_t wait_ms) {
      asked.emplace_back(bytes, wait_ms);
      return answers[std::min(asked.size(), answers.size()) - 1];
    };
  }
};

constexpr uint64_t kCmosQBuffer = 200 * 200 * 3 + 8192;

// The byte count by row form, pixel format and region.
TEST(CmosQFrameTest, ByteCountsFollowTheRowsForm) {
  struct Case {
    const char* what;
    uint8_t row;
    uint8_t format;
    bool region;
    uint32_t trailer;
    uint64_t bytes;
  };
  const Case cases[] = {
      {"variant B region, packed 12 bits", 5, RAW12PACK, true, 0, 15000},
      {"variant B region, 10 bits", 7, RAW10, true, 0, 20000},
      {"variant B region, RGB", 17, RGB888, true, 0, 30000},
      {"variant B region, YUV444", 18, YUV444, true, 0, 30000},
      {"variant B region, 8 bits", 11, RAW8, true, 0, 10000},
      {"variant B region, 8-bit YUV411 one byte", 13, YUV411, true, 0, 10000},
      {"variant B region, 11 bits", 14, RAW11, true, 0, 20000},
      {"variant B region, HDR two bytes", 9, HDR8HL, true, 0, 20000},
      {"variant B region plus the record's trailer", 8, RAW12PACK, true, 64, 15064},
      {"variant B, no region: the whole frame", 5, RAW10, false, 0, 80000},
      {"variant A ignores format and region", 1, RAW10, true, 64, 40000},
      {"variant A, row 16", 16, RGB888, false, 0, 40000},
      {"row 2: two bytes a pixel", 2, RAW8, true, 0, 80000},
      {"row 15: width x height", 15, RAW12, false, 0, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CmosQFrameBytes(c.row, CmosQFrameOf(c.format, c.region, c.trailer), 200, 200, kCmosQBuffer), c.bytes);
  }
}

// Every row has its form; the variant-B rows are the ones the region reaches.
TEST(CmosQFrameTest, RowsOfEachForm) {
  std::vector<int> format_rows;
  for (int row = 1; row <= kCmosQRows; ++row) {
    if (kCmosQFrameCounts[row - 1] == CmosQFrameCount::kFormat) format_rows.push_back(row);
  }
  EXPECT_EQ(format_rows, (std::vector<int>{5, 7, 8, 9, 11, 13, 14, 17, 18}));
  EXPECT_EQ(kCmosQFrameCounts[1], CmosQFrameCount::kDouble);
  EXPECT_EQ(kCmosQFrameCounts[14], CmosQFrameCount::kDiscard);
}

// A region outside the frame, a count past the buffer or a trailer length past it reads
// nothing.
TEST(CmosQFrameTest, NoCountReachesOutsideTheBuffer) {
  PlbFrame outside = CmosQFrameOf(RAW8, true);
  outside.effective = {150, 150, 250, 250};
  PlbFrame inverted = CmosQFrameOf(RAW8, true);
  inverted.effective = {120, 40, 20, 140};
  struct Case {
    const char* what;
    uint8_t row;
    PlbFrame frame;
    uint64_t capacity;
  };
  const Case cases[] = {
      {"region past the frame", 5, outside, kCmosQBuffer},
      {"region with its sides turned", 5, inverted, kCmosQBuffer},
      {"trailer length past the buffer", 5, CmosQFrameOf(RAW8, true, 0xFFFFFFF0u), kCmosQBuffer},
      {"variant B frame past the buffer", 5, CmosQFrameOf(RGB888, false), 200 * 200 * 2},
      {"plain frame past the buffer", 1, CmosQFrameOf(RAW8, false), 200 * 200 - 1},
      {"row 2's double frame past the buffer", 2, CmosQFrameOf(RAW8, false), 200 * 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CmosQFrameBytes(c.row, c.frame, 200, 200, c.capacity), std::nullopt);
    std::vector<uint8_t> buffer(16);
    PlbFrame frame = c.frame;
    frame.data = buffer.data();
    CmosQReads reads;
    EXPECT_EQ(ReadCmosQFrame(reads.Read(), frame, 200, 200, c.row, false, 1000, c.capacity), -1);
    EXPECT_TRUE(reads.asked.empty());
  }
  // A width that doubles past 32 bits is no count either.
  EXPECT_EQ(CmosQFrameBytes(2, CmosQFrameOf(RAW8, false), 0x80000000u, 1, 0), std::nullopt);
}

// The wait: no limit in trigger mode, else the maximum exposure / 1000 + 3000 ms.
TEST(CmosQFrameTest, WaitFollowsTriggerModeAndMaximumExposure) {
  EXPECT_EQ(CmosQFrameWaitMs(false, 2000000), 5000u);
  EXPECT_EQ(CmosQFrameWaitMs(false, 999), 3000u);
  EXPECT_EQ(CmosQFrameWaitMs(true, 2000000), 0xFFFFFFFFu);
  EXPECT_EQ(CmosQFrameWaitMs(false, 0xFFFFFFFFu), 0xFFFFFFFFu / 1000 + 3000);
}

// A read passes the count and the wait, and answers the read's result; the request's
// trailer length stays as the pipeline left it.
TEST(CmosQFrameTest, ReadAsksForTheCountWithTheWait) {
  std::vector<uint8_t> buffer(kCmosQBuffer);
  PlbFrame frame = CmosQFrameOf(RAW12PACK, true, 64);
  frame.data = buffer.data();
  CmosQReads reads;
  reads.answers = {-2};
  EXPECT_EQ(ReadCmosQFrame(reads.Read(), frame, 200, 200, 8, false, 5000, kCmosQBuffer), -2);
  EXPECT_EQ(reads.asked, (std::vector<std::pair<uint32_t, uint32_t>>{{15064, 5000}}));
  EXPECT_EQ(frame.trailer_length, 64u);
}

// Row 15 reads a still twice in its device-flag mode and answers the second frame;
// otherwise, and for preview frames, once. A failed or empty read ends at once.
TEST(CmosQFrameTest, DiscardReadsAStillTwiceInTheFlagMode) {
  struct Case {
    const char* what;
    bool flag;
    bool still;
    std::vector<int32_t> answers;
    int32_t result;
    size_t reads;
  };
  const Case cases[] = {
      {"flag, still: two reads", true, true, {1, 1}, 1, 2},
      {"flag, still: the second read's failure answers", true, true, {1, -1}, -1, 2},
      {"flag, still: an empty first read ends it", true, true, {0, 1}, 0, 1},
      {"flag, still: a failed first read ends it", true, true, {-2, 1}, -2, 1},
      {"flag, preview: one read", true, false, {1, 1}, 1, 1},
      {"no flag, still: one read", false, true, {1, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> buffer(200 * 200);
    PlbFrame frame = CmosQFrameOf(RAW8, false);
    frame.data = buffer.data();
    frame.still = c.still ? 1 : 0;
    CmosQReads reads;
    reads.answers = c.answers;
    EXPECT_EQ(ReadRawFrameWithDiscard(reads.Read(), frame, 200, 200, c.flag, 4000, buffer.size()), c.result);
    ASSERT_EQ(reads.asked.size(), c.reads);
    for (const auto& [bytes, wait] : reads.asked) {
      EXPECT_EQ(bytes, 40000u);
      EXPECT_EQ(wait, 4000u);
    }
    // The row's read takes the same path.
    CmosQReads again;
    again.answers = c.answers;
    EXPECT_EQ(ReadCmosQFrame(again.Read(), frame, 200, 200, 15, c.flag, 4000, buffer.size()), c.result);
    EXPECT_EQ(again.asked, reads.asked);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
