/*
 * Checks the mirror and rotation kernels against a simple pixel model that knows nothing of
 * padding or tiles. Random grids are written into padded buffers, run through the kernels, and
 * compared with the same mirror and turn applied to the grid. Separate cases with fixed numbers
 * cover row flips longer than one copy block, stride arithmetic, refused quarter turns and the
 * growth of the scratch.
 */
#include "kernels/mirror_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// An image as a grid of pixels, independent of the padded buffer layout, and the
// geometric operations as pixel maps.
struct Grid {
  uint32_t width = 0, height = 0, channels = 0;
  std::vector<uint32_t> samples;  // row-major, channels per pixel, no padding
  uint32_t At(uint32_t y, uint32_t x, uint32_t k) const {
    return samples[(size_t(y) * width + x) * channels + k];
  }
};

// Builds the result by pulling: `from` receives a target position and returns the source (y, x) it
// is taken from. The loops must run row by row, pixel by pixel, since samples are appended in the
// order that At() indexes them.
template <typename F>
Grid Map(const Grid& in, uint32_t width, uint32_t height, F from) {
  Grid out{width, height, in.channels, {}};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const auto [sy, sx] = from(y, x);
      for (uint32_t k = 0; k < in.channels; ++k) out.samples.push_back(in.At(sy, sx, k));
    }
  return out;
}

// Mirroring keeps width and height, so the second step can still use the dimensions of `g`
// although it reads from `out`.
Grid ModelMirror(const Grid& g, uint32_t direction) {
  Grid out = g;
  if (direction & 1)
    out = Map(out, g.width, g.height, [&](uint32_t y, uint32_t x) { return std::pair{y, g.width - 1 - x}; });
  if (direction & 2)
    out = Map(out, g.width, g.height, [&](uint32_t y, uint32_t x) { return std::pair{g.height - 1 - y, x}; });
  return out;
}

enum class Turn { None, Ccw, Half, Cw };

// The lambdas hold the inverse of the forward mapping, because Map asks where a target pixel comes
// from. For a counter-clockwise turn, r = w - 1 - x and c = y give the source (c, w - 1 - r).
Grid ModelTurn(const Grid& g, Turn turn) {
  const uint32_t w = g.width, h = g.height;
  switch (turn) {
    case Turn::None: return g;
    case Turn::Half: return Map(g, w, h, [&](uint32_t y, uint32_t x) { return std::pair{h - 1 - y, w - 1 - x}; });
    // A turned image is h wide and w high; (y, x) goes to (w - 1 - x, y) / (x, h - 1 - y).
    case Turn::Ccw: return Map(g, h, w, [&](uint32_t r, uint32_t c) { return std::pair{c, w - 1 - r}; });
    case Turn::Cw: return Map(g, h, w, [&](uint32_t r, uint32_t c) { return std::pair{h - 1 - c, r}; });
  }
  return g;
}

// A padded buffer holding `grid`, with `spare` bytes after what the layout needs.
template <typename T>
std::vector<T> ToBuffer(const Grid& g, size_t totalBytes, T fill) {
  // The size is given in bytes and converted to samples. Padding and spare samples keep `fill`, so
  // later checks can tell whether a kernel wrote there.
  std::vector<T> buffer(totalBytes / sizeof(T), fill);
  const size_t stride = OutputRowBytes(g.width, g.channels, sizeof(T)) / sizeof(T);
  for (uint32_t y = 0; y < g.height; ++y)
    for (uint32_t x = 0; x < g.width; ++x)
      for (uint32_t k = 0; k < g.channels; ++k)
        buffer[y * stride + size_t(x) * g.channels + k] = T(g.At(y, x, k));
  return buffer;
}

// Compares pixels only and ignores padding. ASSERT_EQ leaves just this helper on a mismatch, which
// is why the function returns void.
template <typename T>
void ExpectBufferHolds(const std::vector<T>& buffer, const Grid& g) {
  const size_t stride = OutputRowBytes(g.width, g.channels, sizeof(T)) / sizeof(T);
  for (uint32_t y = 0; y < g.height; ++y)
    for (uint32_t x = 0; x < g.width; ++x)
      for (uint32_t k = 0; k < g.channels; ++k)
        ASSERT_EQ(buffer[y * stride + size_t(x) * g.channels + k], g.At(y, x, k))
            << "pixel (" << y << ", " << x << ") sample " << k;
}

Grid RandomGrid(uint32_t w, uint32_t h, uint32_t c, uint32_t maxValue, std::mt19937& rng) {
  Grid g{w, h, c, {}};
  std::uniform_int_distribution<uint32_t> v(0, maxValue);
  for (size_t i = 0; i < size_t(w) * h * c; ++i) g.samples.push_back(v(rng));
  return g;
}

// Runs the mirror before the turn, the same order in which the expected grid is built. The order
// matters, since a left-right mirror and a quarter turn do not commute.
template <typename T>
void RunKernels(std::vector<T>& buffer, RotateScratch& scratch, uint32_t direction, Turn turn,
                uint32_t w, uint32_t h, uint32_t c) {
  const size_t bytes = buffer.size() * sizeof(T);
  // The stored IPP switch alternates between cases: results must not depend on it.
  if constexpr (sizeof(T) == 1) {
    MirrorImage(uint8_t(direction), w, h, buffer.data(), c, direction % 2 == 1);
    if (turn == Turn::Half) Rotate180(buffer.data(), w, h, c);
    if (turn == Turn::Ccw) {
      ASSERT_TRUE(Rotate90Ccw(buffer.data(), bytes, &scratch, w, h, c));
    }
    if (turn == Turn::Cw) {
      ASSERT_TRUE(Rotate90Cw(buffer.data(), bytes, &scratch, w, h, c));
    }
  } else {
    MirrorImage16(uint8_t(direction), w, h, buffer.data(), c, direction % 2 == 0);
    if (turn == Turn::Half) Rotate180_16(buffer.data(), w, h, c);
    if (turn == Turn::Ccw) {
      ASSERT_TRUE(Rotate90Ccw16(buffer.data(), bytes, &scratch, w, h, c));
    }
    if (turn == Turn::Cw) {
      ASSERT_TRUE(Rotate90Cw16(buffer.data(), bytes, &scratch, w, h, c));
    }
  }
}

template <typename T>
void CheckEveryCombination() {
  // The seed is fixed per sample type, and one generator serves all cases, so a failing case sees
  // the same pixels again on the next run.
  std::mt19937 rng(sizeof(T));
  // Wide, tall, single-row, single-column and square images, with odd and even sides, so that
  // middle rows and middle pixels occur as well as rows with and without padding.
  const std::pair<uint32_t, uint32_t> sizes[] = {{5, 3}, {3, 5}, {7, 4}, {1, 6}, {6, 1}, {2, 2}};
  for (const uint32_t c : {1u, 3u, 4u})
    for (const auto& [w, h] : sizes)
      for (uint32_t direction = 0; direction < 4; ++direction)
        for (const Turn turn : {Turn::None, Turn::Ccw, Turn::Half, Turn::Cw}) {
          SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " c=" + std::to_string(c) +
                       " dir=" + std::to_string(direction) + " turn=" + std::to_string(int(turn)));
          const Grid g = RandomGrid(w, h, c, sizeof(T) == 1 ? 255 : 65535, rng);
          // Eight bytes beyond the larger orientation act as a guard area behind the image.
          const size_t bytes = QuarterTurnBytes(w, h, c, sizeof(T)) + 8;
          std::vector<T> buffer = ToBuffer<T>(g, bytes, T(0xA5));
          RotateScratch scratch;
          // Reserves exactly the unturned image, the least that a quarter turn accepts, although
          // the turned image may be larger.
          ASSERT_TRUE(scratch.Reserve(OutputImageBytes(w, h, c, sizeof(T))));
          RunKernels(buffer, scratch, direction, turn, w, h, c);
          const Grid expected = ModelTurn(ModelMirror(g, direction), turn);
          ExpectBufferHolds(buffer, expected);
          if (turn == Turn::Ccw || turn == Turn::Cw) {
            // New rows are padded for the new width with zeros; nothing past them moves.
            const size_t stride = OutputRowBytes(h, c, sizeof(T)) / sizeof(T);
            for (uint32_t r = 0; r < w; ++r)
              for (size_t i = size_t(h) * c; i < stride; ++i) ASSERT_EQ(buffer[r * stride + i], 0);
            // Checking starts behind the larger of the two layouts, because a smaller turned image
            // leaves old pixels behind it. For 5 x 3 with one 8-bit sample the source takes 24
            // bytes and the result 20, so the guard starts at 24.
            const size_t end = std::max(stride * w, OutputImageBytes(w, h, c, sizeof(T)) / sizeof(T));
            for (size_t i = end; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], T(0xA5)) << i;
          }
        }
}

TEST(MirrorRotation, EveryMirrorAndTurnMatchesThePixelModel8) { CheckEveryCombination<uint8_t>(); }
TEST(MirrorRotation, EveryMirrorAndTurnMatchesThePixelModel16) { CheckEveryCombination<uint16_t>(); }

// Rows longer than the block the row swap goes through, with padding: every row,
// padding included, lands at its mirrored position; the middle row of an odd height
// stays.
template <typename T>
void CheckWideRowFlip(uint32_t width, uint32_t height, uint32_t channels) {
  const size_t stride = OutputRowBytes(width, channels, sizeof(T)) / sizeof(T);
  std::vector<T> image(stride * height);
  // Each sample, padding included, gets a value derived from its index, so the comparison of whole
  // strides also notices padding that did not move with its row.
  for (size_t i = 0; i < image.size(); ++i) image[i] = T(i * 2654435761u >> 7);
  std::vector<T> flipped = image;
  if constexpr (sizeof(T) == 1)
    MirrorImage(2, width, height, flipped.data(), channels, false);
  else
    MirrorImage16(2, width, height, flipped.data(), channels, false);
  for (uint32_t r = 0; r < height; ++r)
    ASSERT_TRUE(std::equal(flipped.begin() + r * stride, flipped.begin() + (r + 1) * stride,
                           image.begin() + (height - 1 - r) * stride))
        << width << "x" << height << "x" << channels << " row " << r;
}

TEST(MirrorRotation, TopBottomFlipOfRowsLongerThanOneBlock) {
  // The strides are 4100, 9004, 4100 and 10936 bytes, so each row needs a short last block after
  // one or two full ones of 4096. Heights 5 and 3 have a middle row that must stay.
  CheckWideRowFlip<uint8_t>(4097, 5, 1);
  CheckWideRowFlip<uint8_t>(3001, 4, 3);
  CheckWideRowFlip<uint16_t>(2049, 3, 1);
  CheckWideRowFlip<uint16_t>(1367, 6, 4);
}

TEST(MirrorRotation, TwoPixelQuarterTurns) {
  // A, B in one row (1 sample each): counter-clockwise gives B over A, clockwise A over B.
  for (const bool ccw : {true, false}) {
    // One row of 4 bytes becomes two rows of 4 bytes, hence the 8-byte buffer for two pixels.
    std::vector<uint8_t> buffer = {'A', 'B', 0, 0, 0, 0, 0, 0};
    RotateScratch scratch;
    ASSERT_TRUE(AllocRotateBuffer(scratch, 0, 0, 2, 1, 1));
    ASSERT_TRUE(ccw ? Rotate90Ccw(buffer.data(), buffer.size(), &scratch, 2, 1, 1)
                    : Rotate90Cw(buffer.data(), buffer.size(), &scratch, 2, 1, 1));
    EXPECT_EQ(buffer[0], ccw ? 'B' : 'A');  // rows of 1 pixel are 4 bytes
    EXPECT_EQ(buffer[4], ccw ? 'A' : 'B');
  }
}

TEST(MirrorRotation, HalfTurnSwapsCornersAndKeepsTheCentre) {
  // The fourth byte of each row is padding and must stay in place. Rows 0 and 2 trade pixels
  // crosswise, while row 1 is reversed on its own.
  std::vector<uint8_t> buffer = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};  // 3 x 3, one sample
  Rotate180(buffer.data(), 3, 3, 1);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{9, 8, 7, 0, 6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST(MirrorRotation, RowPaddingFollowsTheNewWidth) {
  EXPECT_EQ(OutputRowBytes(3, 3, 1), 12u);
  EXPECT_EQ(OutputRowBytes(5, 3, 1), 16u);
  // 3 pixels x 3 samples x 2 bytes are 18 bytes, rounded up to 20.
  EXPECT_EQ(OutputRowBytes(3, 3, 2), 20u);
  EXPECT_EQ(QuarterTurnBytes(3, 5, 3, 1), 60u);  // 5 x 12 before, 3 x 16 after
  EXPECT_EQ(QuarterTurnBytes(7, 2, 3, 1), 56u);  // 2 x 24 before, 7 x 8 after
}

TEST(MirrorRotation, QuarterTurnRefusesShortBuffersAndMissingScratch) {
  // 7 x 2, three samples: 48 bytes as it is, 56 once turned.
  std::vector<uint8_t> image(48);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i);
  const auto before = image;
  RotateScratch scratch;
  ASSERT_TRUE(AllocRotateBuffer(scratch, 0, 0, 7, 2, 3));
  // The scratch holds 56 bytes here, so the 48-byte image buffer is the only reason for these two
  // refusals.
  EXPECT_FALSE(Rotate90Ccw(image.data(), image.size(), &scratch, 7, 2, 3));
  EXPECT_FALSE(Rotate90Cw(image.data(), image.size(), &scratch, 7, 2, 3));
  EXPECT_EQ(image, before);

  // From here on the buffer is long enough, so the next refusals can only come from the scratch.
  // resize() keeps the first 48 bytes, which are compared with `before` further down.
  image.resize(56);
  EXPECT_FALSE(Rotate90Ccw(image.data(), image.size(), nullptr, 7, 2, 3));
  RotateScratch small;
  // One byte less than the 48 bytes of the unturned image, to hit the exact limit.
  ASSERT_TRUE(small.Reserve(47));
  EXPECT_FALSE(Rotate90Cw(image.data(), image.size(), &small, 7, 2, 3));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), image.begin()));
  EXPECT_TRUE(Rotate90Cw(image.data(), image.size(), &scratch, 7, 2, 3));
}

TEST(MirrorRotation, ScratchCoversTheLargestFrameAndGrowsWithoutShrinking) {
  RotateScratch scratch;
  EXPECT_EQ(scratch.capacity(), 0u);
  EXPECT_EQ(scratch.data(), nullptr);
  // Model of 100 x 10 pixels, current frame 20 x 4, three samples.
  ASSERT_TRUE(AllocRotateBuffer(scratch, 100, 10, 20, 4, 3));
  // The upright orientation decides: 100 x 10 takes 300 x 10 = 3000 bytes, but 10 x 100 pads its
  // 30-byte rows to 32 and takes 3200.
  const size_t largest = std::max(OutputRowBytes(100, 3, 1) * 10, OutputRowBytes(10, 3, 1) * 100);
  EXPECT_EQ(scratch.capacity(), largest);
  const uint8_t* first = scratch.data();
  // 50 x 5 needs at most 800 bytes, and the model frame still asks for 3200, so Reserve returns
  // early and the pointer stays the same.
  ASSERT_TRUE(AllocRotateBuffer(scratch, 100, 10, 50, 5, 3));  // fits: kept as it is
  EXPECT_EQ(scratch.data(), first);
  // 16-bit samples: the 16-bit strides apply.
  ASSERT_TRUE(AllocRotateBuffer16(scratch, 100, 10, 20, 4, 3));
  // Both orientations need 6000 bytes here, since rows of 600 and 60 bytes need no padding.
  const size_t largest16 = std::max(OutputRowBytes(100, 3, 2) * 10, OutputRowBytes(10, 3, 2) * 100);
  EXPECT_EQ(scratch.capacity(), largest16);
  EXPECT_GT(largest16, largest);
  // A request for 4 bytes leaves the larger buffer in place.
  ASSERT_TRUE(AllocRotateBuffer(scratch, 0, 0, 1, 1, 1));
  EXPECT_EQ(scratch.capacity(), largest16);
}

}  // namespace
}  // namespace ostrel
