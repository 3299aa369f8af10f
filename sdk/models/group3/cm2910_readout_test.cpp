// CM2910's readout without a device: where the camera's half-lines go, the line
// re-ordering of the four taps, a whole small window round-tripped from the camera's
// order (built here from the documented stream layout, apart from the driver's code),
// blocks of the wrong length, the footer behind the pixels, and the exposure, sequencer
// and start-up arithmetic.
#include "models/group3/cm2910_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ostrel::models::group3 {
namespace {

constexpr uint32_t kLine = kCm2910Width;
constexpr uint32_t kHalf = kLine / 2;

// ---- The camera's side, from the documented layout ----

// One final half-line as the camera sends it: for the right half mirrored first; then
// the four taps' 25-byte runs spread over 100-byte blocks pixel by pixel; then every
// 5-byte word reversed.
std::vector<uint8_t> CameraHalf(const uint8_t* final_half, bool right) {
  std::vector<uint8_t> s(final_half, final_half + kHalf);
  if (right) std::reverse(s.begin(), s.end());
  std::vector<uint8_t> taps(kHalf);
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = 0; j < 2; ++j)
      for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t n = 0; n < 17; ++n)
          for (uint32_t x = 0; x < 25; ++x) {
            const uint32_t b = (j + 2 * k) * 17 + n;
            taps[i * 3400 + j * 1700 + k * 425 + n * 25 + x] = s[b * 100 + i + 4 * x];
          }
  std::vector<uint8_t> sent(kHalf);
  for (uint32_t m = 0; m < kHalf / 5; ++m)
    for (uint32_t j = 0; j < 5; ++j) sent[5 * m + 4 - j] = taps[5 * m + j];
  return sent;
}

// A frame of `lines` lines as the camera streams it: left halves of the upper lines
// top-down, of the lower lines bottom-up, then the right halves the same way; then the
// footer.
std::vector<uint8_t> CameraStream(const std::vector<uint8_t>& frame, uint32_t lines, const std::vector<uint8_t>& footer,
                                  bool untangled = true) {
  std::vector<uint8_t> out;
  const uint32_t upper = (lines + 1) / 2;
  std::vector<uint32_t> order;
  for (uint32_t y = 0; y < upper; ++y) order.push_back(y);
  for (uint32_t y = lines; y-- > upper;) order.push_back(y);
  for (bool right : {false, true}) {
    for (uint32_t y : order) {
      const uint8_t* half = frame.data() + size_t(y) * kLine + (right ? kHalf : 0);
      if (untangled) {
        const std::vector<uint8_t> sent = CameraHalf(half, right);
        out.insert(out.end(), sent.begin(), sent.end());
      } else {
        out.insert(out.end(), half, half + kHalf);
      }
    }
  }
  out.insert(out.end(), footer.begin(), footer.end());
  return out;
}

std::vector<uint8_t> Pattern(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v(bytes);
  uint32_t x = seed;
  for (uint8_t& b : v) {
    x = x * 1664525u + 1013904223u;
    b = uint8_t(x >> 24);
  }
  return v;
}

// A transfer cut into blocks, placed one by one as the USB completions would.
struct Transfer {
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<uint32_t> lengths;
  std::vector<const uint8_t*> pointers;
  std::vector<uint8_t> destination;
  GrabPlan plan;

  Transfer(const std::vector<uint8_t>& stream, uint32_t block_size) : destination(stream.size(), 0xEE) {
    for (size_t at = 0; at < stream.size(); at += block_size) {
      const size_t n = std::min<size_t>(block_size, stream.size() - at);
      blocks.emplace_back(stream.begin() + long(at), stream.begin() + long(at + n));
    }
    for (const auto& b : blocks) lengths.push_back(uint32_t(b.size())), pointers.push_back(b.data());
    plan.destination = destination.data();
    plan.block_count = uint32_t(blocks.size());
    plan.block_size = block_size;
    plan.last_bytes = lengths.back();
    plan.frame_size = uint32_t(stream.size());
    plan.bytes_read = lengths.data();
    plan.buffers = pointers.data();
  }
  bool Place(uint32_t index, const PlacementLayout& layout, PlacementState& state) {
    return PlaceBlock(plan, index, layout, state, plan.frame_size);
  }
};

TEST(Cm2910ReadoutTest, HalfLinesGoToTheirQuadrants) {
  const PlacementLayout full = Cm2910Layout(kCm2910Height, kLine);
  struct Case {
    uint64_t piece;
    uint64_t offset;
  };
  const Case kCases[] = {
      {0, 0},                                  // the first: left half of line 0
      {10239, 10239ull * kLine},               // the upper pass ends at line 10239
      {10240, 20479ull * kLine},               // the 10,241st: left half of the last line
      {20479, 10240ull * kLine},               // the lower pass ends at line 10240
      {20480, kHalf},                          // the 20,481st: right half of line 0
      {30720, 20479ull * kLine + kHalf},       // the right halves' lower pass
      {40959, 10240ull * kLine + kHalf},       // the last: right half of line 10240
      {40960, 20480ull * kLine},               // past the pixels: the footer
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.piece);
    EXPECT_EQ(full.piece_offset(full, k.piece), k.offset);
  }
  // A 64-line window is placed within its own rows.
  const PlacementLayout window = Cm2910Layout(64, kLine);
  EXPECT_EQ(window.piece_offset(window, 32), 63ull * kLine);
  EXPECT_EQ(window.piece_offset(window, 64), uint64_t(kHalf));
  EXPECT_EQ(window.piece_offset(window, 127), 32ull * kLine + kHalf);
  EXPECT_EQ(window.piece_offset(window, 128), 64ull * kLine);
}

TEST(Cm2910ReadoutTest, LineReorderingUntanglesTapsWordsAndTheMirroredRight) {
  // Hand-picked bytes: the first pixel of tap 0 is the fifth byte sent (its word
  // reversed), tap 1's is 3400 bytes on, the second pixel of tap 0 the fourth byte, the
  // second block starts at the second run; the right half ends where it started.
  std::vector<uint8_t> scratch(kCm2910ReorderScratch);
  // Track positions through a 16-bit copy of the line, one byte at a time.
  std::vector<uint8_t> lo(kLine), hi(kLine);
  for (uint32_t p = 0; p < kLine; ++p) lo[p] = uint8_t(p), hi[p] = uint8_t(p >> 8);
  Cm2910ReorderLine(lo.data(), kLine, scratch.data());
  Cm2910ReorderLine(hi.data(), kLine, scratch.data());
  const auto from = [&](uint32_t p) { return uint32_t(hi[p]) << 8 | lo[p]; };
  EXPECT_EQ(from(0), 4u);
  EXPECT_EQ(from(1), 3404u);
  EXPECT_EQ(from(3), 3u * 3400 + 4);
  EXPECT_EQ(from(4), 3u);
  EXPECT_EQ(from(100), 29u);
  EXPECT_EQ(from(kLine - 1), kHalf + 4u);
  // A line of another width is not touched.
  std::vector<uint8_t> other(kLine - 16, 7);
  Cm2910ReorderLine(other.data(), kLine - 16, scratch.data());
  EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](uint8_t b) { return b == 7; }));
}

TEST(Cm2910ReadoutTest, TheWordFormMatchesThePlainForm) {
  std::vector<uint8_t> scratch(kCm2910ReorderScratch);
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::vector<uint8_t> wide = Pattern(kLine, seed);
    std::vector<uint8_t> plain = wide;
    Cm2910ReorderLine(wide.data(), kLine, scratch.data());
    Cm2910ReorderLinePlain(plain.data(), kLine, scratch.data());
    EXPECT_EQ(wide, plain) << seed;
  }
}

TEST(Cm2910ReadoutTest, AWindowRoundTripsFromTheCameraOrder) {
  for (uint32_t lines : {8u, 7u, 64u}) {
    SCOPED_TRACE(lines);
    const std::vector<uint8_t> frame = Pattern(size_t(lines) * kLine, lines);
    const std::vector<uint8_t> footer = Pattern(kCm2910Footer, 99);
    Transfer t(CameraStream(frame, lines, footer), 16384);
    const PlacementLayout layout = Cm2910Layout(lines, kLine);
    PlacementState state;
    for (uint32_t i = 0; i < t.blocks.size(); ++i) ASSERT_TRUE(t.Place(i, layout, state)) << i;
    EXPECT_EQ(t.plan.blocks_done.load(), t.blocks.size());
    std::vector<uint8_t> scratch(kCm2910ReorderScratch);
    Cm2910ReorderLines(t.destination.data(), lines, kLine, scratch.data());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), t.destination.begin())) << "pixels";
    EXPECT_TRUE(std::equal(footer.begin(), footer.end(), t.destination.begin() + long(frame.size()))) << "footer";
  }
}

// The receiver's own path, re-ordering each half-line as its block completes it:
// windows of odd line counts, blocks that split half-lines, the frame in a buffer of
// exactly its size; then a buffer a few bytes short of the footer, whose last block
// (the footer alone) is refused without a store past it (the sanitizer sees any).
TEST(Cm2910ReadoutTest, PlacementWithReorderingMatchesTheCameraFrame) {
  struct Case {
    uint32_t lines;
    uint32_t block;
    uint32_t short_by;  // bytes the buffer lacks
  };
  const Case kCases[] = {{1, 9999, 0}, {7, 16384, 0}, {13, 4097, 0}, {5, 13600, 0}, {3, 8160, 5}};
  std::vector<uint8_t> scratch(kCm2910ReorderScratch);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "lines " << c.lines << " block " << c.block);
    const std::vector<uint8_t> frame = Pattern(size_t(c.lines) * kLine, c.lines + c.block);
    const std::vector<uint8_t> footer = Pattern(kCm2910Footer, 7);
    Transfer t(CameraStream(frame, c.lines, footer), c.block);
    const size_t capacity = t.destination.size() - c.short_by;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity]);
    t.plan.destination = buffer.get();
    const PlacementLayout layout = Cm2910Layout(c.lines, kLine);
    PlacementState state;
    size_t placed = 0;
    for (uint32_t i = 0; i < t.blocks.size(); ++i) {
      placed += Cm2910PlaceBlock(t.plan, i, layout, state, capacity, scratch.data()) ? 1 : 0;
    }
    EXPECT_EQ(placed, t.blocks.size() - (c.short_by != 0 ? 1 : 0));
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), buffer.get())) << "pixels";
    if (c.short_by == 0) {
      EXPECT_TRUE(std::equal(footer.begin(), footer.end(), buffer.get() + frame.size())) << "footer";
    }
  }
}

// The documented placement took 20480 lines whatever the window and wrapped the footer
// into line 0: a region's footer must land behind its pixels, line 0 intact.
TEST(Cm2910ReadoutTest, ARegionsFooterLandsBehindItsPixelsAndLineZeroStaysIntact) {
  constexpr uint32_t kLines = 32;
  const std::vector<uint8_t> frame = Pattern(size_t(kLines) * kLine, 5);
  std::vector<uint8_t> footer(kCm2910Footer, 0);
  footer[48] = 0x2A;  // the sequence number
  Transfer t(CameraStream(frame, kLines, footer, false), 8192);
  const PlacementLayout layout = Cm2910Layout(kLines, kLine);
  PlacementState state;
  for (uint32_t i = 0; i < t.blocks.size(); ++i) ASSERT_TRUE(t.Place(i, layout, state));
  EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + kLine, t.destination.begin())) << "line 0";
  EXPECT_EQ(t.destination[size_t(kLines) * kLine + 48], 0x2A);
}

TEST(Cm2910ReadoutTest, ABlockOfTheWrongLengthRestartsThePlacement) {
  constexpr uint32_t kLines = 8;
  const std::vector<uint8_t> frame = Pattern(size_t(kLines) * kLine, 11);
  Transfer t(CameraStream(frame, kLines, std::vector<uint8_t>(kCm2910Footer, 1), false), 20000);
  const PlacementLayout layout = Cm2910Layout(kLines, kLine);
  PlacementState state;
  ASSERT_TRUE(t.Place(0, layout, state));
  EXPECT_EQ(state.piece, 1u);
  t.lengths[1] = 19999;  // the USB layer returned a short block
  EXPECT_FALSE(t.Place(1, layout, state));
  EXPECT_EQ(state, PlacementState{});
  EXPECT_EQ(t.plan.blocks_done.load(), 1u);
  // The next block starts again at line 0, left half.
  t.lengths[1] = 20000;
  std::fill(t.destination.begin(), t.destination.end(), 0);
  ASSERT_TRUE(t.Place(1, layout, state));
  EXPECT_TRUE(std::equal(t.blocks[1].begin(), t.blocks[1].begin() + kHalf, t.destination.begin()));
  // Lengths past the frame, and blocks beyond the count, are refused without a store.
  t.lengths[2] = 0xFFFFFFFFu;
  EXPECT_FALSE(t.Place(2, layout, state));
}

TEST(Cm2910ReadoutTest, DeepSamplesPlaceTwoByteHalfLines) {
  constexpr uint32_t kLines = 4;
  constexpr uint32_t kDeepLine = 2 * kLine;
  const std::vector<uint8_t> frame = Pattern(size_t(kLines) * kDeepLine, 3);
  std::vector<uint8_t> stream;
  for (bool right : {false, true})
    for (uint32_t y : {0u, 1u, 3u, 2u}) {
      const auto at = frame.begin() + long(size_t(y) * kDeepLine + (right ? kLine : 0));
      stream.insert(stream.end(), at, at + kLine);
    }
  stream.resize(stream.size() + kCm2910Footer, 0x55);
  Transfer t(stream, 65536);
  const PlacementLayout layout = Cm2910Layout(kLines, kDeepLine);
  PlacementState state;
  for (uint32_t i = 0; i < t.blocks.size(); ++i) ASSERT_TRUE(t.Place(i, layout, state));
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), t.destination.begin()));
  EXPECT_EQ(t.destination[frame.size()], 0x55);
}

TEST(Cm2910ReadoutTest, ExposureSequencerAndStartUp) {
  struct Case {
    uint32_t time_us;
    Cm2910Exposure e;
  };
  const Case kCases[] = {{1000, {51050020, 125000, 4629}},
                         {0, {51000020, 0, 0}},
                         {1000000, {101000020, 125000000, 4629629}},
                         // Past 34 s the 125-tick value passes 32 bits: saturated.
                         {40000000, {2051000020, 0xFFFFFFFFu, 159072862}},
                         {0xFFFFFFFFu, {0xFFFFFFFFu, 0xFFFFFFFFu, 159072862}}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.time_us);
    const Cm2910Exposure e = Cm2910ExposureOf(k.time_us);
    EXPECT_EQ(e.timer, k.e.timer);
    EXPECT_EQ(e.sensor, k.e.sensor);
    EXPECT_EQ(e.io_ticks, k.e.io_ticks);
  }
  EXPECT_EQ(Cm2910SequencerTicks(1000), 49750u);
  EXPECT_EQ(Cm2910SequencerTicks(5), 0u);
  EXPECT_EQ(Cm2910SequencerTicks(2), 0u);  // below the camera's 5 us: none, not a wrapped count
  EXPECT_EQ(Cm2910SequencerTicks(0xFFFFFFFFu), 0xFFFFFFFFu);
  const std::span<const Reg32Op> start = Cm2910StartUp();
  EXPECT_EQ(start.front(), (Reg32Op{Reg32Op::kWrite, 0x3018, 0}));
  EXPECT_EQ(start.back(), (Reg32Op{Reg32Op::kWrite, 0x10A4, 515}));
  // The exposure register of every timing block starts at 30,000 us x 125.
  size_t exposure_writes = 0;
  for (const Reg32Op& op : start) {
    if (op.kind == Reg32Op::kWrite && (op.reg & 0xFF) == 0x08 && op.reg >= 0x0600 && op.reg <= 0x1008) {
      EXPECT_EQ(op.value, 3750000u) << op.reg;
      ++exposure_writes;
    }
  }
  EXPECT_EQ(exposure_writes, 6u);
}

}  // namespace
}  // namespace ostrel::models::group3
