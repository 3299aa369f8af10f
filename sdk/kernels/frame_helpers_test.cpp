/*
 * Checks the frame helpers on small hand-made buffers. One table of expected pixels feeds all
 * three 4:2:2 conversions: each case is packed once per layout, converted in both colour orders
 * and compared after InOrder has put the expectation into the same order. The other tests use
 * filler bytes, unique byte values or a copy taken beforehand, so that a write in the wrong place
 * shows.
 */
#include "kernels/frame_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// One pixel pair: two lumas that share a single U and V.
struct YuvCase {
  uint8_t luma1, luma2, u, v;
  std::array<uint8_t, 6> rgb;  // red, green, blue of each pixel
};

// The studio-range primaries come out as full-scale colours (red follows V, blue
// follows U), grey stays grey, and overflow clamps. The second case's lumas differ so
// a swapped luma position shows.
constexpr YuvCase kYuvCases[] = {
    {128, 128, 128, 128, {130, 130, 130, 130, 130, 130}},
    {81, 145, 90, 240, {255, 0, 0, 255, 74, 73}},
    {41, 41, 240, 110, {0, 0, 255, 0, 0, 255}},
    {145, 145, 54, 34, {0, 255, 1, 0, 255, 1}},
    {255, 16, 128, 255, {255, 175, 255, 203, 0, 0}},
};

// The pixels in `order`: blue first swaps each pixel's first and third byte.
std::array<uint8_t, 6> InOrder(std::array<uint8_t, 6> rgb, ColourOrder order) {
  // The table is stored red first, so only blue first needs a change: {255, 0, 0, 255, 74, 73}
  // becomes {0, 0, 255, 73, 74, 255}.
  if (order == ColourOrder::kBlueFirst) {
    std::swap(rgb[0], rgb[2]);
    std::swap(rgb[3], rgb[5]);
  }
  return rgb;
}

TEST(ConvertYuv422, EveryByteOrderGivesTheSamePixelsInTheOrderAsked) {
  for (const ColourOrder order : {ColourOrder::kBlueFirst, ColourOrder::kRedFirst}) {
    for (const YuvCase& c : kYuvCases) {
      SCOPED_TRACE(std::string(order == ColourOrder::kBlueFirst ? "blue first, " : "red first, ") + "Y " +
                   std::to_string(c.luma1) + " U " + std::to_string(c.u) + " V " + std::to_string(c.v));
      // The same four values sit at different positions, so a wrong index in one form fails only
      // that form's check.
      const uint8_t vuyy[4] = {c.v, c.u, c.luma2, c.luma1};
      const uint8_t uyvy[4] = {c.u, c.luma1, c.v, c.luma2};
      const uint8_t yuyv[4] = {c.luma1, c.u, c.luma2, c.v};
      std::array<uint8_t, 6> out_a{}, out_b{}, out_yuyv{};
      ConvertYuv422A(vuyy, out_a.data(), 2, 1, order);
      ConvertYuv422B(uyvy, out_b.data(), 2, 1, order);
      ConvertYuyv(yuyv, out_yuyv.data(), 2, 1, order);
      const std::array<uint8_t, 6> want = InOrder(c.rgb, order);
      EXPECT_EQ(out_a, want) << "VUYY";
      EXPECT_EQ(out_b, want) << "UYVY";
      EXPECT_EQ(out_yuyv, want) << "YUYV";
    }
  }
}

TEST(ConvertYuv422, ConvertsWidthTimesHeightOverTwoGroupsAndNoMore) {
  std::vector<uint8_t> src(4 * 3, 128);
  std::vector<uint8_t> dst(6 * 3 + 4, 0xEE);
  // Six pixels make three groups, and the second one straddles the row end because rows carry no
  // padding. All-128 input gives (128 - 16) x 1.164 = 130 with no chroma share.
  ConvertYuv422B(src.data(), dst.data(), 3, 2, ColourOrder::kBlueFirst);  // 3 pairs
  for (size_t i = 0; i < 18; ++i) EXPECT_EQ(dst[i], 130) << i;
  // A fourth group would overwrite these four bytes.
  for (size_t i = 18; i < dst.size(); ++i) EXPECT_EQ(dst[i], 0xEE) << i;
}

TEST(CopyRoiRows, MovesTheWindowRowsToTheFrontAndAppendsTheTrailer) {
  const uint32_t w = 6, h = 4;
  // 48 frame bytes and 5 trailer bytes stay below 256, so each byte value is unique and a
  // misplaced byte cannot go unnoticed.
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
  // The first window row starts at byte (1 x 6 + 2) x 2 = 16, and the trailer moves from byte 48
  // to byte 12.
  ASSERT_TRUE(CopyRoiRows(frame.data(), w, h, 3, 2, 2, 1, 2, 5));
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + ptrdiff_t(want.size())), want);
  // A window reaching past the frame moves nothing.
  const std::vector<uint8_t> before = frame;
  // Here left 4 + 3 exceeds the width 6; in the next call top 1 + 4 exceeds the height 4.
  EXPECT_FALSE(CopyRoiRows(frame.data(), w, h, 3, 2, 4, 1, 2, 5));
  EXPECT_FALSE(CopyRoiRows(frame.data(), w, h, 3, 4, 0, 1, 2, 5));
  EXPECT_EQ(frame, before);
}

TEST(Rotate16Left4, RotatesEverySample) {
  std::vector<uint16_t> s = {0x1234, 0xF00F, 0x0001, 0x8000, 0xABCD, 0x0FFF};
  Rotate16Left4(s.data(), 3, 2);
  // The top four bits wrap round to the bottom: 0x8000 becomes 0x0008.
  EXPECT_EQ(s, (std::vector<uint16_t>{0x2341, 0x00FF, 0x0010, 0x0008, 0xBCDA, 0xFFF0}));
}

}  // namespace
}  // namespace ostrel
