#include "imaging/frame_rows.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "imaging/byte_source.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Counting(size_t n) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), uint8_t(0));
  return b;
}

TEST(FrameRows, FlipReversesTheRowsOfEvenAndOddCounts) {
  for (size_t rows : {0u, 1u, 2u, 3u, 4u}) {
    Bytes data = Counting(rows * 3);
    FlipRows(data.data(), 3, rows);
    for (size_t r = 0; r < rows; ++r)
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(data[r * 3 + i], (rows - 1 - r) * 3 + i) << rows;
  }
}

TEST(FrameRows, BytePairsSwapAndAnOddLastByteStays) {
  Bytes data = {1, 2, 3, 4, 5};
  SwapBytePairs(data.data(), data.size());
  EXPECT_EQ(data, (Bytes{2, 1, 4, 3, 5}));
}

TEST(FrameRows, ReadingTurnsTheFrameOverAndFailsOnAShortSource) {
  const Bytes file = Counting(2 + 4 * 3);  // two bytes before the rows
  MemoryByteSource source(file);
  Bytes rows(4 * 3);
  ASSERT_TRUE(ReadRowsBottomUp(source, 2, rows.data(), 3, 4));
  EXPECT_EQ(rows, (Bytes{11, 12, 13, 8, 9, 10, 5, 6, 7, 2, 3, 4}));
  EXPECT_FALSE(ReadRowsBottomUp(source, 3, rows.data(), 3, 4));  // the last row is one byte short
}

}  // namespace
}  // namespace kestrix
