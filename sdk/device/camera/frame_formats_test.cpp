// Frame preparation and copies of the delivery path, and the front-buffer store's
// lists, blocks and frame counting, without a camera.
#include "device/camera/frame_formats.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/bayer_arrangement.h"
#include "device/camera/front_buffer.h"

namespace ostrel {
namespace {

TEST(CheckBits, RequestsMustMatchTheSampleWidthOfTheOutput) {
  struct Case {
    int32_t bits;
    uint8_t output;
    HRESULT hr;
    int32_t bits_after;
  } const cases[] = {
      {0, 0, S_OK, 24},  {0, 1, S_OK, 48},           {0, 2, S_OK, 32},           {0, 3, S_OK, 8},
      {0, 4, S_OK, 16},  {0, 5, S_OK, 64},           {8, 0, S_OK, 8},            {32, 3, S_OK, 32},
      {48, 4, S_OK, 48}, {16, 0, E_INVALIDARG, 16},  {24, 1, E_INVALIDARG, 24},  {12, 3, E_INVALIDARG, 12},
      {0, 6, E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    int32_t bits = c.bits;
    EXPECT_EQ(CheckBits(bits, c.output), c.hr) << c.bits << " " << int(c.output);
    EXPECT_EQ(bits, c.bits_after) << c.bits << " " << int(c.output);
  }
}

// Rows of 5 pixels: the padded and unpadded forms differ.
TEST(CopyProcessedImage, PitchesPadOnlyWhereAsked) {
  const uint32_t w = 5, h = 2;
  std::vector<uint8_t> rgb24(RowBytes(w, 24) * h);  // 16-byte rows, one byte of padding
  for (size_t i = 0; i < rgb24.size(); ++i) rgb24[i] = uint8_t(i);
  struct Case {
    int32_t bits;
    int32_t pitch;
    size_t row;  // bytes between rows in the destination
    HRESULT hr;
  } const cases[] = {
      {24, 0, 16, S_OK}, {24, -1, 15, S_OK}, {24, 20, 20, S_OK}, {24, 14, 0, E_OUTOFMEMORY},
      {8, 0, 8, S_OK},   {8, -1, 5, S_OK},   {32, 0, 20, S_OK},  {32, -1, 20, S_OK},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(64, 0xEE);
    ASSERT_EQ(CopyProcessedImage(rgb24.data(), w, h, 0, out.data(), c.bits, c.pitch), c.hr) << c.bits << "/" << c.pitch;
    if (c.hr != S_OK) {
      EXPECT_EQ(out, std::vector<uint8_t>(64, 0xEE));
      continue;
    }
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* src = rgb24.data() + y * 16 + x * 3;
        const uint8_t* dst = out.data() + y * c.row + x * uint32_t(c.bits / 8);
        EXPECT_EQ(dst[0], src[0]) << c.bits << "/" << c.pitch;  // the first byte, not a luminance
        if (c.bits >= 24) {
          EXPECT_EQ(dst[1], src[1]);
          EXPECT_EQ(dst[2], src[2]);
        }
        if (c.bits == 32) {
          EXPECT_EQ(dst[3], 0);
        }
      }
    }
  }
}

TEST(CopyProcessedImage, GreyIntoFourChannelsLeavesTheFourthAsItWas) {
  const uint8_t grey[8] = {7, 9, 0, 0, 11, 13, 0, 0};  // 2 x 2, rows padded to 4
  std::vector<uint8_t> out(16, 0xAB);
  ASSERT_EQ(CopyProcessedImage(grey, 2, 2, 3, out.data(), 32, 0), S_OK);
  EXPECT_EQ(out, (std::vector<uint8_t>{7, 7, 7, 0xAB, 9, 9, 9, 0xAB, 11, 11, 11, 0xAB, 13, 13, 13, 0xAB}));
  const uint16_t grey16[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
  std::vector<uint16_t> out16(16, 0xBEEF);
  ASSERT_EQ(CopyProcessedImage(reinterpret_cast<const uint8_t*>(grey16), 2, 2, 4, out16.data(), 64, 0), S_OK);
  EXPECT_EQ(out16, (std::vector<uint16_t>{0x1234, 0x1234, 0x1234, 0xBEEF, 0x5678, 0x5678, 0x5678, 0xBEEF, 0x9ABC,
                                          0x9ABC, 0x9ABC, 0xBEEF, 0xDEF0, 0xDEF0, 0xDEF0, 0xBEEF}));
}

TEST(CopyRawImage, RowPitchesOfRawData) {
  const uint8_t raw[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2 bytes
  std::vector<uint8_t> out(8, 0);
  ASSERT_EQ(CopyRawImage(raw, 3, 2, 1, out.data(), 4), S_OK);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(CopyRawImage(raw, 3, 2, 1, out.data(), 2), E_OUTOFMEMORY);
  std::fill(out.begin(), out.end(), 0);
  ASSERT_EQ(CopyRawImage(raw, 3, 2, 1, out.data(), -1), S_OK);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(RawFourcc, OrderFollowsTheRegionOrigin) {
  auto text = [](uint32_t code) { return std::string(reinterpret_cast<const char*>(&code), 4); };
  EXPECT_EQ(text(RawFourcc(0, true, 1, 0, 0)), "YYYY");
  EXPECT_EQ(text(RawFourcc(0, false, 1, 0, 0)), "RGGB");
  EXPECT_EQ(text(RawFourcc(2, false, 1, 1, 0)), "GBRG");  // R G / G B from column 1: G R / B G
  EXPECT_EQ(text(RawFourcc(2, false, 1, 0, 1)), "GRBG");  // from row 1: G B / R G
  EXPECT_EQ(text(RawFourcc(2, false, 1, 1, 1)), "BGGR");
  EXPECT_EQ(text(RawFourcc(0, false, 0, 0, 0)), "GBRG");
  EXPECT_EQ(text(RawFourcc(8, false, 1, 0, 0)), "RGB8");
  EXPECT_EQ(RawFourcc(5, false, 1, 0, 0), 0x31313459u);
  EXPECT_EQ(RawFourcc(19, false, 1, 0, 0), 0u);
}

// Every sensor pattern seen from every origin parity names, cell by cell, the colour the
// sensor has there: the demosaic kernels' own table is the reference.
TEST(RawFourcc, EachCellOfAMovedOriginKeepsTheSensorsColour) {
  constexpr char kColour[3] = {'R', 'G', 'B'};
  for (uint8_t bayer = 0; bayer < 4; ++bayer) {
    for (int32_t x0 = 0; x0 < 4; ++x0) {
      for (int32_t y0 = 0; y0 < 4; ++y0) {
        const uint32_t code = RawFourcc(2, false, bayer, x0, y0);
        const uint8_t arrangement = ArrangementFromFourcc(code);
        ASSERT_EQ(kBayerFourcc[arrangement], code) << int(bayer) << " " << x0 << "," << y0;
        for (int x = 0; x < 2; ++x) {
          for (int y = 0; y < 2; ++y) {
            const int sx = (x + x0) & 1, sy = (y + y0) & 1;
            EXPECT_EQ(kArrangementRgb[4 * arrangement + 2 * x + y], kArrangementRgb[4 * bayer + 2 * sx + sy])
                << "pattern " << int(bayer) << " origin " << x0 << "," << y0 << " cell " << x << "," << y;
            EXPECT_EQ(char(code >> (8 * (2 * x + y))), kColour[kArrangementRgb[4 * bayer + 2 * sx + sy]]);
          }
        }
      }
    }
  }
}

TEST(PrepareFrame, ZeroOffsetWrapsAndSkipsFormatsWithoutIt) {
  PrepareSettings s;
  s.zero_offset = 16;
  s.software_zero_offset = true;
  std::vector<uint16_t> raw12 = {10, 100, 4095, 16};
  PrepareFrame(reinterpret_cast<uint8_t*>(raw12.data()), 2, 2, 2, s);
  EXPECT_EQ(raw12, (std::vector<uint16_t>{65530, 84, 4079, 0}));
  std::vector<uint8_t> raw8 = {10, 100, 200, 16};  // RAW8 takes no zero offset
  PrepareFrame(raw8.data(), 2, 2, 0, s);
  EXPECT_EQ(raw8, (std::vector<uint8_t>{10, 100, 200, 16}));
  s.zero_offset = 0;
  std::vector<uint16_t> untouched = {10, 100, 4095, 16};
  PrepareFrame(reinterpret_cast<uint8_t*>(untouched.data()), 2, 2, 2, s);
  EXPECT_EQ(untouched, (std::vector<uint16_t>{10, 100, 4095, 16}));
}

TEST(PrepareFrame, BinningMethodsOfFourSamples) {
  struct Case {
    uint8_t method;
    uint8_t samples[4];
    uint8_t result;
  } const cases[] = {
      {0x80, {10, 20, 30, 40}, 25},     // average
      {0x00, {200, 200, 200, 200}, 255},  // saturating sum
      {0x40, {200, 200, 200, 200}, 32},   // plain sum of 8-bit samples wraps
  };
  for (const Case& c : cases) {
    // A monochrome 4 x 4 frame: each 2 x 2 block holds the case's samples.
    std::vector<uint8_t> frame(16);
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 4; ++x) frame[y * 4 + x] = c.samples[(y % 2) * 2 + x % 2];
    PrepareSettings s;
    s.bin_factor = 2;
    s.bin_method = c.method;
    s.colour = false;
    PrepareFrame(frame.data(), 4, 4, 0, s);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4), std::vector<uint8_t>(4, c.result))
        << int(c.method);
  }
}

TEST(PrepareFrame, ZeroPaddingShiftsDeepSamplesToTheTop) {
  PrepareSettings s;
  s.zero_padding = true;
  std::vector<uint16_t> raw12 = {1, 0xFFF};
  PrepareFrame(reinterpret_cast<uint8_t*>(raw12.data()), 2, 1, 2, s);
  EXPECT_EQ(raw12, (std::vector<uint16_t>{0x10, 0xFFF0}));
  std::vector<uint16_t> raw16 = {1, 0xFFF};
  PrepareFrame(reinterpret_cast<uint8_t*>(raw16.data()), 2, 1, 4, s);
  EXPECT_EQ(raw16, (std::vector<uint16_t>{1, 0xFFF}));
}

TEST(FrontBufferStore, ListsAndRateMeasurement) {
  FrontBufferStore store(5, 3);
  ASSERT_EQ(store.Init(5, 1024, [] { return uint8_t(0x42); }), 5u);
  FrontBuffer* a = store.TakeFree();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->bin_factor, 2);
  EXPECT_EQ(a->bin_method, 0x40);
  EXPECT_EQ(a->pixel_format, 19);
  // With more than four buffers a returned one is reused first.
  store.Return(a);
  EXPECT_EQ(store.TakeFree(), a);
  FrontBuffer* b = store.TakeFree();
  // A transport engine claims the buffer it names, once.
  FrontBuffer* c = store.descriptors() + 4;
  EXPECT_EQ(store.Claim(c), c);
  EXPECT_EQ(store.Claim(c), nullptr);
  EXPECT_EQ(store.Claim(a), nullptr);  // not free
  store.Return(c);
  store.QueueFull(a, false);
  store.QueueFull(b, false);
  EXPECT_EQ(store.TakeFull(true), b);  // the newest; the older one goes back
  EXPECT_EQ(store.TakeFull(false), nullptr);

  store.ResetCounters();
  FrontBufferStore::Rate r = store.Measure(1000);
  EXPECT_EQ(r.frames, 0u);
  EXPECT_EQ(r.ms, 1u);
  // Ten frames 100 ms apart, then a measurement 2 s after the first.
  for (uint32_t i = 0; i < 10; ++i) store.CountDelivered(1000 + 100 * i);
  r = store.Measure(3000);
  EXPECT_EQ(r.delivered_total, 10u);
  EXPECT_GT(r.ms, 500u);
  // A limit of 5 frames per second refuses the next frame within the second.
  store.SetRateLimit(5);
  EXPECT_FALSE(store.LimitAllows(1950, false));
  EXPECT_TRUE(store.LimitAllows(1950, true));
  EXPECT_TRUE(store.LimitAllows(4000, false));
}

TEST(FrontBufferStore, CountIsClampedToTheStore) {
  FrontBufferStore store(2000, 3);
  EXPECT_EQ(store.Init(2000, 64, {}), uint32_t(kMaxFrontBuffers));
  store.Fini();
  EXPECT_EQ(store.count(), 0u);
}

// GCC announces AddressSanitizer with a macro, clang as a feature; the sanitizer tree
// also says so with a macro of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(OSTREL_TEST_UNDER_ASAN)
#define OSTREL_FRAME_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_FRAME_TEST_ASAN 1
#endif
#endif

// Under AddressSanitizer the bytes a stream may use of a kept block are exactly those a
// block of its own would have had; everything else reports.
void ExpectUsableFor(uint8_t* block, size_t size, size_t held) {
#if defined(OSTREL_FRAME_TEST_ASAN)
  const size_t rounded = (size + 255) & ~size_t{255};
  EXPECT_EQ(__asan_region_is_poisoned(block, rounded), nullptr);
  if (held > rounded) EXPECT_TRUE(__asan_address_is_poisoned(block + rounded));
#else
  (void)block, (void)size, (void)held;
#endif
}

void ExpectShelved(const uint8_t* block) {
#if defined(OSTREL_FRAME_TEST_ASAN)
  EXPECT_TRUE(__asan_address_is_poisoned(block));
#else
  (void)block;
#endif
}

// A stream of `count` buffers of `size` bytes, stopped and started again as `then`.
struct Stream {
  uint32_t count, size;
};
struct RestartCase {
  const char* name;
  Stream first, then;
  uint32_t kept;  // leading blocks handed out again
};
const RestartCase kRestarts[] = {
    {.name = "same stream", .first = {3, 4096}, .then = {3, 4096}, .kept = 3},
    {.name = "more buffers", .first = {2, 4096}, .then = {4, 4096}, .kept = 2},
    {.name = "fewer buffers", .first = {4, 4096}, .then = {2, 4096}, .kept = 2},
    {.name = "a slightly smaller frame", .first = {3, 4096}, .then = {3, 3000}, .kept = 3},
    {.name = "a larger frame", .first = {3, 4096}, .then = {3, 8192}, .kept = 0},
    {.name = "a frame under half the block", .first = {2, 1 << 20}, .then = {2, 4096}, .kept = 0},
};

// A stop disarms the store; the next start finds the blocks that still hold its frames.
// A start may also arm the store again without a stop between.
TEST(FrontBufferStore, ARestartUsesTheBlocksThatHoldItsFrames) {
  for (const bool stopped : {true, false}) {
    for (const RestartCase& c : kRestarts) {
      SCOPED_TRACE(std::string(c.name) + (stopped ? ", stopped" : ", armed again"));
      FrontBufferStore store(c.first.count, 0);
      ASSERT_EQ(store.Init(c.first.count, c.first.size, {}), c.first.count);
      std::vector<uint8_t*> before;
      for (uint32_t i = 0; i < c.first.count; ++i) before.push_back(store.descriptors()[i].data);
      if (stopped) {
        store.Disarm();
        EXPECT_EQ(store.count(), 0u);
        EXPECT_EQ(store.TakeFree(), nullptr);
        for (const uint8_t* block : before) ExpectShelved(block);
      }

      ASSERT_EQ(store.Init(c.then.count, c.then.size, {}), c.then.count);
      for (uint32_t i = 0; i < c.then.count; ++i) {
        FrontBuffer& d = store.descriptors()[i];
        EXPECT_EQ(d.capacity, c.then.size);
        EXPECT_EQ(d.write, d.data);
        const bool kept = i < before.size() && d.data == before[i];
        EXPECT_EQ(kept, i < c.kept) << i;
        ExpectUsableFor(d.data, c.then.size, AlignedBytes(d.data));
        // A frame fills its whole capacity.
        std::memset(d.data, 0x5A, d.capacity);
      }
      uint32_t free_count = 0;
      while (store.TakeFree() != nullptr) ++free_count;
      EXPECT_EQ(free_count, c.then.count);
    }
  }
}

// The pull-mode pool's blocks: kept at the stop, taken again by a start they serve.
TEST(SpareBlocks, AStartTakesTheKeptBlocksThatServeIt) {
  for (const RestartCase& c : kRestarts) {
    SCOPED_TRACE(c.name);
    SpareBlocks spare;
    std::vector<uint8_t*> before;
    for (uint32_t i = 0; i < c.first.count; ++i) before.push_back(spare.Take(c.first.size));
    for (uint8_t* block : before) {
      spare.Keep(block);
      ExpectShelved(block);
    }
    EXPECT_EQ(spare.size(), c.first.count);
    std::vector<uint8_t*> after;
    for (uint32_t i = 0; i < c.then.count; ++i) {
      uint8_t* block = spare.Take(c.then.size);
      ASSERT_NE(block, nullptr);
      ExpectUsableFor(block, c.then.size, AlignedBytes(block));
      std::memset(block, 0x5A, c.then.size);
      after.push_back(block);
    }
    uint32_t kept = 0;
    for (uint8_t* block : after)
      kept += std::find(before.begin(), before.end(), block) != before.end();
    EXPECT_EQ(kept, c.kept);
    // Blocks that serve and were not taken stay kept (LeakSanitizer sees them freed
    // with the spares); the others went at the first start they could not serve.
    EXPECT_EQ(spare.size(), c.kept > 0 ? c.first.count - c.kept : 0);
    for (uint8_t* block : after) FreeAligned(block);
  }
}

}  // namespace
}  // namespace ostrel
