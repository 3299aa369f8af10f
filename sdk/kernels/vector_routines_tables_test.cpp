/*
 * Checks the fixed conversion tables entry by entry and the Gaussian weights size by size. The
 * table tests recompute every product at run time, compare it with the compile-time entry and then
 * pin a few entries to literal values. The kernel tests follow the branches of GetGaussianKernel:
 * sizes that write nothing, sizes served by a stored row, and sizes computed from the exponential.
 */
#include "kernels/vector_routines_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ostrel {
namespace {

// Computed at run time from the definition, so the compile-time tables are checked
// against what the processor produces.
int32_t TruncFloatProduct(int a, float factor) {
  // The volatile store makes the program round the product to single precision at run time;
  // without it the compiler could fold the whole expression and the test would compare its
  // arithmetic with itself.
  volatile float product = static_cast<float>(a) * factor;
  return static_cast<int32_t>(product);
}

TEST(FixedTablesTest, YuvTablesAreTruncatedSinglePrecisionProducts) {
  struct Table { const std::array<int32_t, 256>& t; int bias; float factor; } tables[] = {
      {YuvTableY, 16, 1.164f},    {YuvTable1596, 128, 1.596f}, {YuvTable0391, 128, 0.391f},
      {YuvTable0813, 128, 0.813f}, {YuvTable2018, 128, 2.018f}};
  for (const Table& table : tables)
    for (int k = 0; k < 256; ++k) ASSERT_EQ(table.t[k], TruncFloatProduct(k - table.bias, table.factor)) << k;
  // A few anchors by hand: truncation is toward zero on both sides.
  EXPECT_EQ(YuvTableY[16], 0);
  EXPECT_EQ(YuvTableY[0], -18);     // -16 x 1.164 = -18.62
  EXPECT_EQ(YuvTableY[255], 278);   // 239 x 1.164 = 278.2
  EXPECT_EQ(YuvTable2018[0], -258); // -128 x 2.018 = -258.3
  EXPECT_EQ(YuvTable1596[255], 202); // 127 x 1.596 = 202.7
}

TEST(FixedTablesTest, GreyTablesAreTruncatedDoubleProducts) {
  for (int k = 0; k < 256; ++k) {
    volatile double r = k * 0.299, g = k * 0.587, b = k * 0.114;
    ASSERT_EQ(GreyTableR[k], static_cast<uint8_t>(r)) << k;
    ASSERT_EQ(GreyTableG[k], static_cast<uint8_t>(g)) << k;
    ASSERT_EQ(GreyTableB[k], static_cast<uint8_t>(b)) << k;
  }
  // Each weight is truncated on its own: 76.245, 149.685 and 29.07 become 76, 149 and 29, which
  // add up to 254 and not 255.
  EXPECT_EQ(GreyTableR[255] + GreyTableG[255] + GreyTableB[255], 254);
  EXPECT_EQ(GreyTableR[255], 76);
  EXPECT_EQ(GreyTableG[255], 149);
  EXPECT_EQ(GreyTableB[255], 29);
}

TEST(GaussianKernelTest, SmallSizesTakeNormalisedBinomialRows) {
  struct Case { int n; std::vector<double> expected; } cases[] = {
      {1, {1.0}},
      {2, {1.0 / 3, 2.0 / 3}},
      {3, {0.25, 0.5, 0.25}},
      {5, {0.0625, 0.25, 0.375, 0.25, 0.0625}},
      // An even size takes the first n entries of row n / 2: one-sided.
      {6, {0.03125 / 0.96875, 0.109375 / 0.96875, 0.21875 / 0.96875, 0.28125 / 0.96875,
           0.21875 / 0.96875, 0.109375 / 0.96875}},
      {7, {0.03125, 0.109375, 0.21875, 0.28125, 0.21875, 0.109375, 0.03125}},
  };
  for (const Case& c : cases) {
    // One slot more than n, filled with -1, shows a write past the end; no weight can be negative.
    std::vector<double> w(static_cast<size_t>(c.n) + 1, -1.0);
    GetGaussianKernel(w.data(), c.n);
    for (int i = 0; i < c.n; ++i) EXPECT_DOUBLE_EQ(w[i], c.expected[i]) << "n " << c.n << " i " << i;
    EXPECT_EQ(w[c.n], -1.0) << "wrote past n = " << c.n;
  }
}

TEST(GaussianKernelTest, LargeSizesSampleAGaussianAndSumToOne) {
  // 8 is the smallest size that takes the exponential branch, and an even one, so its centre 3.5
  // lies between two samples.
  for (int n : {8, 11, 21}) {
    std::vector<double> w(n);
    GetGaussianKernel(w.data(), n);
    const double c = (n - 1) / 2.0;
    const double sigma = (c - 1) * 0.3 + 0.8;
    if (n == 8) {
      EXPECT_DOUBLE_EQ(sigma, 1.55);
    }
    double sum = 0, reference_sum = 0;
    for (int i = 0; i < n; ++i) reference_sum += std::exp(-(i - c) * (i - c) / (2 * sigma * sigma));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(w[i], std::exp(-(i - c) * (i - c) / (2 * sigma * sigma)) / reference_sum, 1e-15);
      EXPECT_DOUBLE_EQ(w[i], w[n - 1 - i]);  // symmetric
      sum += w[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

TEST(GaussianKernelTest, NonPositiveSizeWritesNothing) {
  double w[2] = {-1, -1};
  GetGaussianKernel(w, 0);
  GetGaussianKernel(w, -3);
  EXPECT_EQ(w[0], -1);
  EXPECT_EQ(w[1], -1);
}

}  // namespace
}  // namespace ostrel
