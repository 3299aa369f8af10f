#include "kernels/frame_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ostrel {
namespace {

struct YuvCase {
  uint8_t luma1, luma2, red_chroma, blue_chroma;
  std::array<uint8_t, 6> rgb;
};

// Grey, a clamped white, and a saturated red whose green must vanish (the red chroma
// weighs 0.813 in green, the blue chroma 0.391).
constexpr YuvCase kYuvCases[] = {
    {128, 128, 128, 128, {130, 130, 130, 130, 130, 130}},
    {255, 16, 255, 128, {255, 175, 255, 202, 0, 0}},
    {81, 81, 240, 90, {253, 0, 0, 253, 0, 0}},
    {41, 144, 110, 240, {1, 0, 255, 120, 119, 255}},
};

TEST(ConvertYuv422, BothByteOrdersGiveTheSamePixels) {
  for (const YuvCase& c : kYuvCases) {
    const uint8_t form_b[4] = {c.red_chroma, c.luma1, c.blue_chroma, c.luma2};
    const uint8_t form_a[4] = {c.blue_chroma, c.red_chroma, c.luma2, c.luma1};
    std::array<uint8_t, 6> out_b{}, out_a{};
    ConvertYuv422B(form_b, out_b.data(), 2, 1);
    ConvertYuv422A(form_a, out_a.data(), 2, 1);
    EXPECT_EQ(out_b, c.rgb) << int(c.luma1);
    EXPECT_EQ(out_a, c.rgb) << int(c.luma1);
  }
}

TEST(ConvertYuv422, ConvertsWidthTimesHeightOverTwoGroupsAndNoMore) {
  std::vector<uint8_t> src(4 * 3, 128);
  std::vector<uint8_t> dst(6 * 3 + 4, 0xEE);
  ConvertYuv422B(src.data(), dst.data(), 3, 2);  // 3 pairs
  for (size_t i = 0; i < 18; ++i) EXPECT_EQ(dst[i], 130) << i;
  for (size_t i = 18; i < dst.size(); ++i) EXPECT_EQ(dst[i], 0xEE) << i;
}

TEST(CopyRoiRows, MovesTheWindowRowsToTheFrontAndAppendsTheTrailer) {
  const uint32_t w = 6, h = 4;
  std::vector<uint8_t> frame(w * h * 2 + 5);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i);
  std::vector<uint8_t> want;
  for (uint32_t y = 1; y < 3; ++y) {
    for (uint32_t x = 2; x < 5; ++x) {
      want.push_back(uint8_t((y * w + x) * 2));
      want.push_back(uint8_t((y * w + x) * 2 + 1));
    }
  }
  for (uint8_t t = 0; t < 5; ++t) want.push_back(uint8_t(w * h * 2 + t));
  ASSERT_TRUE(CopyRoiRows(frame.data(), w, h, 3, 2, 2, 1, 2, 5));
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + ptrdiff_t(want.size())), want);
  // A window reaching past the frame moves nothing.
  const std::vector<uint8_t> before = frame;
  EXPECT_FALSE(CopyRoiRows(frame.data(), w, h, 3, 2, 4, 1, 2, 5));
  EXPECT_FALSE(CopyRoiRows(frame.data(), w, h, 3, 4, 0, 1, 2, 5));
  EXPECT_EQ(frame, before);
}

TEST(Rotate16Left4, RotatesEverySample) {
  std::vector<uint16_t> s = {0x1234, 0xF00F, 0x0001, 0x8000, 0xABCD, 0x0FFF};
  Rotate16Left4(s.data(), 3, 2);
  EXPECT_EQ(s, (std::vector<uint16_t>{0x2341, 0x00FF, 0x0010, 0x0008, 0xBCDA, 0xFFF0}));
}

}  // namespace
}  // namespace ostrel
