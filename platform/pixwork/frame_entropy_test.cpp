/*
 * Checks the frame choice on synthetic grey frames whose entropies are known beforehand, then the
 * inputs that must give -1. Frame() builds them from a function of the pixel index, with padded
 * rows as in a 24-bit bitmap.
 */
#include "pixwork/pixwork.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 33;  // odd: rows carry padding
constexpr int kHeight = 16;

size_t Stride() { return size_t(dib_layout::Stride(kWidth, 24)); }

// A grey 24-bit frame whose luminance at pixel i is level(i).
std::vector<uint8_t> Frame(const std::function<uint8_t(int)>& level) {
  // 33 pixels take 99 bytes and the stride is 100, so one byte per row keeps 0xEE. Code that
  // ignored the stride would shift its samples and mix this value in.
  std::vector<uint8_t> f(Stride() * kHeight, 0xEE);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t v = level(y * kWidth + x);
      for (int c = 0; c < 3; ++c) f[size_t(y) * Stride() + size_t(x) * 3 + size_t(c)] = v;
    }
  }
  return f;
}

TEST(PixworkEntropy, TheFrameWithTheRichestLuminanceWins) {
  // 33 x 16 = 528 pixels: every level 0..255 at least twice, 16 of them three times.
  const auto uniform = Frame([](int i) { return uint8_t(i % 256); });
  // 264 pixels of either level give exactly 1 bit; the constant frame gives 0 and the uniform one
  // just under 8.
  const auto twoLevels = Frame([](int i) { return uint8_t(i % 2 ? 200 : 10); });
  const auto constant = Frame([](int) { return uint8_t(77); });
  // Moving the winner through all three places rules out an answer that depends on order.
  for (int position = 0; position < 3; ++position) {
    SCOPED_TRACE(position);
    std::vector<const uint8_t*> frames = {twoLevels.data(), constant.data()};
    frames.insert(frames.begin() + position, uniform.data());
    EXPECT_EQ(pxop_entropy(frames.data(), 3, kWidth, kHeight), position);
  }
  // Two equal winners: the lower index is expected.
  const std::vector<const uint8_t*> tie = {constant.data(), uniform.data(), uniform.data()};
  EXPECT_EQ(pxop_entropy(tie.data(), 3, kWidth, kHeight), 1);
  const std::vector<const uint8_t*> colours = {constant.data(), twoLevels.data()};
  EXPECT_EQ(pxop_entropy(colours.data(), 2, kWidth, kHeight), 1);
}

TEST(PixworkEntropy, NoFramesOrBadSizesGiveMinusOne) {
  const auto frame = Frame([](int i) { return uint8_t(i); });
  const uint8_t* one[] = {frame.data()};
  const uint8_t* withNull[] = {frame.data(), nullptr};
  EXPECT_EQ(pxop_entropy(one, 0, kWidth, kHeight), -1);
  EXPECT_EQ(pxop_entropy(nullptr, 1, kWidth, kHeight), -1);
  EXPECT_EQ(pxop_entropy(withNull, 2, kWidth, kHeight), -1);
  EXPECT_EQ(pxop_entropy(one, 1, 0, kHeight), -1);
  EXPECT_EQ(pxop_entropy(one, 1, kWidth, -3), -1);
  // The same frame with valid arguments is accepted, so the refusals above come from the spoilt
  // argument.
  EXPECT_EQ(pxop_entropy(one, 1, kWidth, kHeight), 0);
}

}  // namespace
