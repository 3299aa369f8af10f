#include "device/camera/frame_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace ostrel {
namespace {

// A front buffer over `block`, filled with `filled` bytes.
FrontBuffer Over(std::vector<uint8_t>& block, uint8_t format, uint32_t filled) {
  FrontBuffer b;
  b.pixel_format = format;
  b.data = block.data();
  b.capacity = uint32_t(block.size());
  b.filled = filled;
  return b;
}

TEST(FrameWindow, RegionsAreCutOutOfTheDeliveredWindow) {
  // An 8 x 4 RAW8 frame whose bytes count up, with two trailer bytes 0xA1 0xA2.
  struct Case {
    const char* name;
    int32_t window[4];
    int32_t roi[4];
    std::vector<uint8_t> rows;  // the cut frame, then the trailer
  } const cases[] = {
      {"no window: the whole frame", {0, 0, 0, 0}, {2, 1, 6, 3}, {10, 11, 12, 13, 18, 19, 20, 21, 0xA1, 0xA2}},
      // The device sent columns 2..7 only (6 wide); the region starts 2 columns in.
      {"a narrower window", {2, 0, 8, 4}, {4, 1, 8, 3}, {8, 9, 10, 11, 14, 15, 16, 17}},
      {"region equal to the window", {0, 0, 8, 4}, {0, 0, 8, 4}, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block(64, 0xEE);
    std::iota(block.begin(), block.begin() + 32, uint8_t(0));
    block[32] = 0xA1;
    block[33] = 0xA2;
    FrontBuffer b = Over(block, 0, 34);
    b.cropped = true;
    std::copy(c.window, c.window + 4, b.window);
    std::copy(c.roi, c.roi + 4, b.roi);
    const FrameWindow w = CutFrameWindow(b, 8, 4, nullptr);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.cropped);
    EXPECT_EQ(w.width, uint32_t(c.roi[2] - c.roi[0]));
    EXPECT_EQ(w.height, uint32_t(c.roi[3] - c.roi[1]));
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + c.rows.size()), c.rows);
  }
}

TEST(FrameWindow, PackedSamplesAreUnpackedBeforeTheCut) {
  // 4 x 2 packed: pairs (0x123, 0x456), (0x789, 0xABC) per row.
  std::vector<uint8_t> block(64, 0);
  const uint8_t row[6] = {0x23, 0x61, 0x45, 0x89, 0xC7, 0xAB};
  std::copy(row, row + 6, block.begin());
  std::copy(row, row + 6, block.begin() + 6);
  int raw_steps = 0;
  {
    FrontBuffer b = Over(block, 12, 12);
    const FrameWindow w = CutFrameWindow(b, 4, 2, [&] { ++raw_steps; });
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.unpacked);
    EXPECT_FALSE(w.cropped);
    const uint16_t* s = reinterpret_cast<const uint16_t*>(block.data());
    EXPECT_EQ(std::vector<uint16_t>(s, s + 8),
              (std::vector<uint16_t>{0x123, 0x456, 0x789, 0xABC, 0x123, 0x456, 0x789, 0xABC}));
    EXPECT_EQ(raw_steps, 1);
  }
  {
    // Cropped: unpacked over the window, then cut with two bytes a sample.
    std::copy(row, row + 6, block.begin());
    std::copy(row, row + 6, block.begin() + 6);
    FrontBuffer b = Over(block, 12, 12);
    b.cropped = true;
    const int32_t roi[4] = {2, 1, 4, 2};
    std::copy(roi, roi + 4, b.roi);
    const FrameWindow w = CutFrameWindow(b, 4, 2, [&] { ++raw_steps; });
    ASSERT_TRUE(w.ok);
    const uint16_t* s = reinterpret_cast<const uint16_t*>(block.data());
    EXPECT_EQ(std::vector<uint16_t>(s, s + 2), (std::vector<uint16_t>{0x789, 0xABC}));
    EXPECT_EQ(raw_steps, 2);
  }
}

TEST(FrameWindow, PackedFrameKeepsWhatTheDeviceAppended) {
  // 4 x 3 packed: 18 bytes, padded to 32, then two appended bytes 0xA1 0xA2; the
  // frame's size counts the 18 and the 2, not the padding.
  const uint8_t row[6] = {0x23, 0x61, 0x45, 0x89, 0xC7, 0xAB};
  struct Case {
    const char* name;
    bool cropped;
    int32_t roi[4];
    std::vector<uint16_t> samples;  // the delivered samples, then the appended bytes as one word
    uint32_t filled;                // what the block now holds
  } const cases[] = {
      {"whole frame", false, {}, {0x123, 0x456, 0x789, 0xABC, 0x123, 0x456, 0x789, 0xABC, 0x123, 0x456, 0x789, 0xABC,
                                  0xA2A1}, 26},
      {"a region of it", true, {2, 1, 4, 3}, {0x789, 0xABC, 0x789, 0xABC, 0xA2A1}, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block(64, 0xEE);
    for (size_t r = 0; r < 3; ++r) std::copy(row, row + 6, block.begin() + 6 * r);
    block[32] = 0xA1;
    block[33] = 0xA2;
    FrontBuffer b = Over(block, 12, 20);
    b.cropped = c.cropped;
    std::copy(c.roi, c.roi + 4, b.roi);
    const FrameWindow w = CutFrameWindow(b, 4, 3, nullptr);
    ASSERT_TRUE(w.ok);
    std::vector<uint16_t> got(c.samples.size());
    std::memcpy(got.data(), block.data(), got.size() * 2);
    EXPECT_EQ(got, c.samples);
    EXPECT_EQ(b.filled, c.filled);
  }
}

TEST(FrameWindow, ImpossibleWindowsLeaveTheBlockAlone) {
  struct Case {
    const char* name;
    uint8_t format;
    int32_t window[4];
    int32_t roi[4];
    uint32_t capacity;
  } const cases[] = {
      {"region outside the window", 0, {2, 0, 8, 4}, {0, 0, 4, 2}, 64},
      {"window beyond the frame", 0, {0, 0, 9, 4}, {0, 0, 4, 2}, 64},
      {"empty region", 0, {0, 0, 8, 4}, {3, 1, 3, 2}, 64},
      {"packed frame its block cannot hold unpacked", 12, {0, 0, 8, 4}, {0, 0, 8, 4}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block(64);
    std::iota(block.begin(), block.end(), uint8_t(0));
    const std::vector<uint8_t> before = block;
    FrontBuffer b = Over(block, c.format, 32);
    b.capacity = c.capacity;
    b.cropped = true;
    std::copy(c.window, c.window + 4, b.window);
    std::copy(c.roi, c.roi + 4, b.roi);
    const FrameWindow w = CutFrameWindow(b, 8, 4, nullptr);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(block, before);
  }
}

}  // namespace
}  // namespace ostrel
