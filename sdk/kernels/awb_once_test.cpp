// DllAwbOnce through its exported C signature.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ostrel.h"

namespace {

// Bottom-up B, G, R image with rows padded to 4 bytes.
template <class T>
struct BgrImage {
  int width, height;
  size_t row_bytes;
  std::vector<uint8_t> bytes;
  BgrImage(int w, int h) : width(w), height(h), row_bytes((size_t(w) * 24 * sizeof(T) + 31) / 32 * 4),
                           bytes(row_bytes * h, 0xCD) {}
  // Image row y (top first).
  T* px(int x, int y) {
    return reinterpret_cast<T*>(bytes.data() + size_t(height - 1 - y) * row_bytes + size_t(x) * 3 * sizeof(T));
  }
  void set(int x, int y, T b, T g, T r) { T* p = px(x, y); p[0] = b; p[1] = g; p[2] = r; }
  void fill(T b, T g, T r) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) set(x, y, b, g, r);
  }
};

TEST(AwbOnceTest, RaisesWeakerChannelsOfTheWholeImage) {
  // Rectangle means R 100, G 200, B 50: factors red 2, green 1, blue 4.
  BgrImage<uint8_t> img(3, 3);  // rows of 9 bytes padded to 12
  img.fill(50, 200, 100);
  img.set(2, 2, 100, 60, 200);  // outside the rectangle, corrected too, saturating
  ASSERT_EQ(DllAwbOnce(img.bytes.data(), 3, 3, 0, 0, 2, 2, 8), 0);
  const uint8_t* inside = img.px(0, 0);
  EXPECT_EQ(inside[0], 200);
  EXPECT_EQ(inside[1], 200);
  EXPECT_EQ(inside[2], 200);
  const uint8_t* outside = img.px(2, 2);
  EXPECT_EQ(outside[0], 255);
  EXPECT_EQ(outside[1], 60);
  EXPECT_EQ(outside[2], 255);
  EXPECT_EQ(img.bytes[9], 0xCD);  // row padding untouched

  // Means R 200, G 100, B 100: red keeps its values, green and blue double.
  img.fill(100, 100, 200);
  ASSERT_EQ(DllAwbOnce(img.bytes.data(), 3, 3, 0, 0, 3, 3, 8), 0);
  EXPECT_EQ(img.px(1, 1)[0], 200);
  EXPECT_EQ(img.px(1, 1)[1], 200);
  EXPECT_EQ(img.px(1, 1)[2], 200);
}

TEST(AwbOnceTest, RectangleRowsCountFromTheTopOfABottomUpImage) {
  BgrImage<uint8_t> img(2, 2);
  img.fill(100, 100, 100);
  img.set(0, 0, 50, 100, 100);  // image row 0 is the last stored row
  img.set(1, 0, 50, 100, 100);
  ASSERT_EQ(DllAwbOnce(img.bytes.data(), 2, 2, 0, 0, 2, 1, 8), 0);
  EXPECT_EQ(img.px(0, 0)[0], 100);  // blue doubled
  EXPECT_EQ(img.px(0, 1)[0], 200);
}

TEST(AwbOnceTest, TwelveBitSamplesSaturateAtTheirMaximum) {
  BgrImage<uint16_t> img(2, 2);
  img.fill(1000, 2000, 2000);  // blue factor 2
  img.set(1, 1, 3000, 2000, 5000);  // 5000 lies above 12 bits: takes the top entry
  ASSERT_EQ(DllAwbOnce(img.bytes.data(), 2, 2, 0, 0, 1, 1, 12), 0);
  EXPECT_EQ(img.px(0, 0)[0], 2000);
  EXPECT_EQ(img.px(1, 1)[0], 4095);
  EXPECT_EQ(img.px(1, 1)[2], 4095);
  EXPECT_EQ(img.px(1, 1)[1], 2000);
}

TEST(AwbOnceTest, LeavesTheImageUnchangedWhenNothingToDo) {
  BgrImage<uint8_t> img(4, 4);
  img.fill(80, 80, 80);
  img.set(3, 3, 0, 40, 10);
  const auto before = img.bytes;
  struct Case { int left, top, right, bottom; } unchanged[] = {
      {0, 0, 2, 2},      // grey rectangle: already neutral
      {4, 4, 8, 8},      // entirely outside
      {2, 0, 2, 4},      // left = right
      {-10, -10, 0, 0},  // empty after clamping
      {3, 3, 4, 4},      // blue mean 0
  };
  for (const auto& c : unchanged) {
    EXPECT_EQ(DllAwbOnce(img.bytes.data(), 4, 4, c.left, c.top, c.right, c.bottom, 8), 1);
    EXPECT_EQ(img.bytes, before);
  }
  img.set(3, 3, 40, 40, 0);  // red mean 0
  EXPECT_EQ(DllAwbOnce(img.bytes.data(), 4, 4, 3, 3, 4, 4, 8), 1);
}

TEST(AwbOnceTest, RefusesBadArgumentsWithoutTouchingMemory) {
  // A one-byte buffer: any read of the claimed image would be caught by the sanitizer.
  std::vector<uint8_t> one(1, 7);
  EXPECT_EQ(DllAwbOnce(nullptr, 4, 4, 0, 0, 4, 4, 8), 1);
  EXPECT_EQ(DllAwbOnce(one.data(), 0, 4, 0, 0, 4, 4, 8), 1);
  EXPECT_EQ(DllAwbOnce(one.data(), 4, -4, 0, 0, 4, 4, 8), 1);
  EXPECT_EQ(DllAwbOnce(one.data(), 4000, 4000, 0, 0, 4, 4, 17), 1);
  EXPECT_EQ(one[0], 7);
}

}  // namespace
