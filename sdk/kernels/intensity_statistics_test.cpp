#include "kernels/intensity_statistics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels/vector_routines_tables.h"

namespace ostrel {
namespace {

// Bottom-up frame: image row y is buffer row height - 1 - y.
template <class T>
struct Frame {
  int width, height;
  std::vector<T> data;
  Frame(int w, int h, T fill) : width(w), height(h), data(size_t(w) * h, fill) {}
  T& at(int x, int y) { return data[size_t(height - 1 - y) * width + x]; }
};

TEST(IntensityStatisticsTest, PlainMeansClipTheRectangleAndScaleToEightBits) {
  Frame<uint8_t> f8(8, 6, 10);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) f8.at(x, y) = 250;  // top-left corner of the image
  EXPECT_EQ(AvgIntensityByte(8, 6, {-5, -5, 2, 2}, f8.data.data()), 250);  // clipped, not rejected
  EXPECT_EQ(AvgIntensityByte(8, 6, {0, 0, 4, 1}, f8.data.data()), (250 * 2 + 10 * 2) / 4);
  EXPECT_EQ(AvgIntensityByte(8, 6, {8, 0, 12, 6}, f8.data.data()), -1);  // wholly outside
  EXPECT_EQ(AvgIntensityByte(8, 6, {3, 3, 3, 5}, f8.data.data()), -1);   // empty
  EXPECT_EQ(AvgIntensityByte(8, 6, {0, 0, 8, 6}, nullptr), -1);

  Frame<uint16_t> f16(5, 4, 4095);
  EXPECT_EQ(AvgIntensityUshort(5, 4, {0, 0, 5, 4}, 12, f16.data.data()), 255);
  std::fill(f16.data.begin(), f16.data.end(), 4000);
  EXPECT_EQ(AvgIntensityUshort(5, 4, {0, 0, 5, 4}, 12, f16.data.data()), 250);
  EXPECT_EQ(AvgIntensityUshort(5, 4, {0, 0, 5, 4}, 8, f16.data.data()), 255);  // limited
}

TEST(IntensityStatisticsTest, PeakAverageTakesTheBrightestShare) {
  std::vector<uint32_t> hist(256, 77);
  Frame<uint8_t> f(10, 1, 0);
  for (int x = 0; x < 10; ++x) f.at(x, 0) = static_cast<uint8_t>(10 * x);
  EXPECT_EQ(PeakAverageIntensityByte(10, 10, 1, {0, 0, 10, 1}, f.data.data(), hist), 90);  // e = 1
  EXPECT_EQ(PeakAverageIntensityByte(30, 10, 1, {0, 0, 10, 1}, f.data.data(), hist), 80);  // 90, 80, 70
  EXPECT_EQ(PeakAverageIntensityByte(100, 10, 1, {0, 0, 10, 1}, f.data.data(), hist), 45);
  EXPECT_EQ(PeakAverageIntensityByte(1, 10, 1, {0, 0, 3, 1}, f.data.data(), hist), 20);   // e = 0 -> 1
  EXPECT_EQ(hist[20], 1u);
  EXPECT_EQ(hist[90], 0u);  // cleared before counting
  EXPECT_EQ(PeakAverageIntensityByte(255, 10, 1, {0, 0, 10, 1}, f.data.data(), hist), 45);  // all, not more
  EXPECT_EQ(PeakAverageIntensityByte(50, 10, 1, {0, 0, 10, 1}, f.data.data(), std::span<uint32_t>(hist).first(255)), -1);
}

TEST(IntensityStatisticsTest, PeakAverageOfWideSamplesCountsStraySamplesInTheTopBin) {
  std::vector<uint32_t> hist(1024);
  Frame<uint16_t> f(4, 4, 100);
  f.at(2, 1) = 0xFFFF;  // above 10 bits: must not index past the histogram
  EXPECT_EQ(PeakAverageIntensityUshort(5, 4, 4, {0, 0, 4, 4}, 10, f.data.data(), hist), 1023 >> 2);
  EXPECT_EQ(hist[1023], 1u);
  EXPECT_EQ(PeakAverageIntensityUshort(100, 4, 4, {0, 0, 4, 4}, 10, f.data.data(), hist),
            int((1023 + 15 * 100) / 16 >> 2));
  EXPECT_EQ(PeakAverageIntensityUshort(5, 4, 4, {0, 0, 4, 4}, 12, f.data.data(), hist), -1);  // too small
}

TEST(IntensityStatisticsTest, SixtyFourBitArithmetic) {
  // Counts whose product with the percentage leaves 32 bits (and even 64 bits).
  EXPECT_EQ(PeakSampleCount(100000, 100000, 100), 10000000000ull);
  EXPECT_EQ(PeakSampleCount(65536, 65536, 50), 2147483648ull);
  EXPECT_EQ(PeakSampleCount(1ull << 31, 1ull << 31, 255), 1ull << 62);
  EXPECT_EQ(PeakSampleCount(3, 1, 1), 1u);
  EXPECT_EQ(PeakSampleCount(7, 3, 33), 6u);
  std::vector<uint32_t> hist(256, 0);
  hist[255] = 4000000000u;
  hist[200] = 4000000000u;
  EXPECT_EQ(PeakSampleSum(hist, 5000000000ull), 255ull * 4000000000u + 200ull * 1000000000u);
  EXPECT_EQ(PeakSampleSum(hist, 1), 255u);
}

TEST(IntensityStatisticsTest, SensorSizedFrameOverflowingThirtyTwoBits) {
  // 4700 x 4600 samples of 255: the sum (5.5e9) and rows x columns x 100 (2.2e9) both
  // leave 32 bits.
  const int w = 4700, h = 4600;
  std::vector<uint8_t> frame(size_t(w) * h, 255);
  std::vector<uint32_t> hist(256);
  EXPECT_EQ(AvgIntensityByte(w, h, {0, 0, w, h}, frame.data()), 255);
  EXPECT_EQ(PeakAverageIntensityByte(100, w, h, {0, 0, w, h}, frame.data(), hist), 255);
  EXPECT_EQ(AvgIntensityGmcy(w, h, {0, 0, w, h}, frame.data()), 255);
}

TEST(IntensityStatisticsTest, YuvLumaAndGmcy) {
  // UYVY: U Y V Y; luma bytes at odd offsets.
  std::vector<uint8_t> uyvy(4 * 2 * 2, 128);
  for (size_t i = 1; i < uyvy.size(); i += 2) uyvy[i] = 0;
  EXPECT_EQ(AvgIntensityYuv(4, 2, {0, 0, 4, 2}, uyvy.data(), YuvTableY, 11), 0);  // not a wrapped value
  for (size_t i = 1; i < uyvy.size(); i += 2) uyvy[i] = 235;
  EXPECT_EQ(AvgIntensityYuv(4, 2, {0, 0, 4, 2}, uyvy.data(), YuvTableY, 11), YuvTableY[235]);

  // VUYY: V U Y Y per pixel pair. Pair 0 luma 216, pair 1 luma 100, in both rows.
  std::vector<uint8_t> vuyy = {128, 128, 216, 216, 128, 128, 100, 100,
                               128, 128, 216, 216, 128, 128, 100, 100};
  EXPECT_EQ(AvgIntensityYuv(4, 2, {0, 0, 4, 2}, vuyy.data(), YuvTableY, 6),
            (YuvTableY[216] + YuvTableY[100]) / 2);
  EXPECT_EQ(AvgIntensityYuv(4, 2, {2, 0, 4, 2}, vuyy.data(), YuvTableY, 6), YuvTableY[100]);
  // An odd left edge still reads the two luma bytes of its pair (never chroma 128),
  // divided by the one pixel of the rectangle.
  EXPECT_EQ(AvgIntensityYuv(4, 2, {3, 0, 4, 2}, vuyy.data(), YuvTableY, 6), 2 * YuvTableY[100]);
  // One pixel at the right edge of an odd-width frame stays inside the buffer.
  std::vector<uint8_t> odd = {128, 128, 90, 90, 128, 128};
  EXPECT_GE(AvgIntensityYuv(3, 1, {2, 0, 3, 1}, odd.data(), YuvTableY, 6), 0);
  EXPECT_EQ(AvgIntensityYuv(4, 2, {0, 0, 4, 2}, vuyy.data(), YuvTableY, 7), 0);  // YUV444 sums nothing
  EXPECT_EQ(AvgIntensityYuv(4, 2, {4, 0, 8, 2}, vuyy.data(), YuvTableY, 6), -1);

  std::vector<uint8_t> gmcy(6, 100);
  EXPECT_EQ(AvgIntensityGmcy(3, 2, {0, 0, 3, 2}, gmcy.data()), 150);
  gmcy[0] = 101;  // sum 601 x 3 = 1803, halved 901, / 6 = 150
  EXPECT_EQ(AvgIntensityGmcy(3, 2, {0, 0, 3, 2}, gmcy.data()), 150);
  EXPECT_EQ(AvgIntensityGmcy(3, 2, {0, 0, 0, 2}, gmcy.data()), -1);
}

// Frame of an image-processor camera: image part, then R, G, B as i64.
template <class T>
std::vector<T> IspFrame(uint64_t imageBytes, int64_t r, int64_t g, int64_t b) {
  std::vector<T> v((imageBytes + 24 + sizeof(T) - 1) / sizeof(T), 0xAB);
  const int64_t sums[3] = {r, g, b};
  std::memcpy(reinterpret_cast<uint8_t*>(v.data()) + imageBytes, sums, sizeof(sums));
  return v;
}

TEST(IntensityStatisticsTest, ImageProcessorTrailer) {
  EXPECT_EQ(IspTrailerOffset(4, 2, 0, 1), 8u);
  EXPECT_EQ(IspTrailerOffset(4, 2, 8, 2), 48u);
  EXPECT_EQ(IspTrailerOffset(4, 2, 11, 1), 16u);
  EXPECT_EQ(IspTrailerOffset(6, 2, 12, 2), 32u);  // 18 bytes rounded up past 16
  // Y = 1600 x 0.587 + 800 x 0.299 + 400 x 0.114 is 1223.999... in double precision,
  // truncated to 1223; 8 pixels -> 152.
  auto raw8 = IspFrame<uint8_t>(8, 800, 1600, 400);
  EXPECT_EQ(GetAverageIntensityIsp(4, 2, {0, 0, 4, 2}, 8, raw8.data(), 0), 152);
  EXPECT_EQ(GetAverageIntensityIsp(4, 2, {0, 0, 2, 1}, 8, raw8.data(), 0), 255);  // divisor only
  EXPECT_EQ(GetAverageIntensityIsp(4, 2, {5, 0, 9, 2}, 8, raw8.data(), 0), -1);
  auto rgb16 = IspFrame<uint16_t>(48, 8000, 16000, 4000);  // 12240 / 8 = 1530, 12 bits: / 16
  EXPECT_EQ(GetAverageIntensityIsp16(4, 2, {0, 0, 4, 2}, 12, rgb16.data(), 8), 95);
  // Hostile sums stay inside the result range.
  auto negative = IspFrame<uint8_t>(8, INT64_MIN, INT64_MIN, INT64_MIN);
  EXPECT_EQ(GetAverageIntensityIsp(4, 2, {0, 0, 4, 2}, 8, negative.data(), 0), 0);
  auto huge = IspFrame<uint8_t>(8, INT64_MAX, INT64_MAX, INT64_MAX);
  EXPECT_EQ(GetAverageIntensityIsp(4, 2, {0, 0, 4, 2}, 8, huge.data(), 0), 255);
}

}  // namespace
}  // namespace ostrel
