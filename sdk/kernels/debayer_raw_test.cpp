// The stand-alone demosaic export, called through the public C declarations.
#include "kernels/debayer_raw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ostrel.h"
#include "kernels/demosaic_reference.h"

namespace ostrel {
namespace {

// Feeds small Bayer, packed 4:2:2 and grey frames to the demosaic export and checks the returned
// code and the output bytes. Expected pixels come from a separate reference demosaic, from a
// second conversion by the export itself, or from values worked out in the test. Each random frame
// is held twice, as plain numbers for the expectation and as packed samples for the call, and its
// fixed seed makes a failure repeatable. Output buffers are often filled with a marker byte first,
// so a write outside the image shows up.
constexpr HRESULT kInvalidArg = int32_t(0x80070057u);
// The first character sits in the lowest byte: 0x42474752 is 52 47 47 42 in memory, "RGGB".
constexpr uint32_t kRggb = 0x42474752, kBggr = 0x52474742, kGrbg = 0x47425247,
                   kGbrg = 0x47524247, kMono = 0x4F4E4F4D, kYuy2 = 0x32595559;

// Four samples per pixel for 32 and 64 bits, else three; samples are 16 bits wide from 48 bits up.
// Five pixels at 24 bits take 15 bytes, padded to a row of 16.
size_t RowBytes(int w, int bits) {
  return demosaic_reference::RefStrideBytes(w, bits == 32 || bits == 64 ? 4 : 3, bits >= 48);
}

// Both members hold the same samples in the same order, rows unpadded.
struct Source {
  std::vector<uint32_t> values;
  std::vector<uint8_t> bytes;  // 8-bit or 16-bit samples
};

Source RandomSource(int w, int h, int bits, uint32_t seed) {
  std::mt19937 rng(seed);
  // The upper bound is inclusive, so 12 bits give 0 to 4095. The shift needs `bits` below 32.
  std::uniform_int_distribution<uint32_t> dist(0, (1u << bits) - 1);
  Source s;
  s.values.resize(size_t(w) * h);
  for (auto& v : s.values) v = dist(rng);
  if (bits == 8) {
    s.bytes.assign(s.values.begin(), s.values.end());
  } else {
    // Anything but 8 bits is stored as 16-bit words in the machine's byte order, which is how the
    // export reads a wide source.
    std::vector<uint16_t> wide(s.values.begin(), s.values.end());
    s.bytes.resize(wide.size() * 2);
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!wide.empty()) std::memcpy(s.bytes.data(), wide.data(), s.bytes.size());
  }
  return s;
}

// Bayer frames: the bilinear method with the fixed blue-first table, top-down rows.
TEST(DeBayerV2, BayerCodesGiveTheBilinearImage) {
  struct Case {
    uint32_t fourcc;
    int index, bits, out_bits, w, h;
  };
  // The second column is the arrangement index the code must map to; 0x41414141 is no known code
  // and so expects 0, the same as GBRG. Odd widths exercise row padding (7 pixels at 24 bits: 21
  // bytes in a row of 24), and 4 x 4 is the smallest frame that is converted.
  const Case cases[] = {{kRggb, 1, 8, 24, 7, 5}, {kBggr, 2, 8, 32, 6, 9},
                        {kGrbg, 3, 12, 48, 9, 7}, {kGbrg, 0, 16, 64, 8, 8},
                        {0x41414141, 0, 10, 48, 5, 6}, {kRggb, 1, 4 + 10, 64, 4, 4}};
  for (const Case& c : cases) {
    const Source src = RandomSource(c.w, c.h, c.bits, uint32_t(c.w * 100 + c.h));
    const int ch = c.out_bits == 32 || c.out_bits == 64 ? 4 : 3;
    std::vector<uint8_t> out(RowBytes(c.w, c.out_bits) * c.h, 0xA5);
    // Copied after the marker fill, so bytes that neither side writes, such as padding or a fourth
    // sample, still compare equal, while a stray write by the export does not.
    std::vector<uint8_t> expected = out;
    uint8_t table[16];
    demosaic_reference::RefArrangementTable(true, table);
    demosaic_reference::RefInput in;
    in.width = c.w;
    in.height = c.h;
    in.raw = src.values.data();
    in.bayer_index = c.index;
    in.table = table;
    in.bit_depth = c.bits;
    in.wide = c.bits > 8;
    in.channels = ch;
    in.upside_down = true;
    demosaic_reference::RefDemosaic(0, in, expected);
    EXPECT_EQ(Ostrel_deBayerV2(c.fourcc, c.w, c.h, src.bytes.data(), out.data(), uint8_t(c.bits),
                               uint8_t(c.out_bits)),
              0);
    EXPECT_EQ(out, expected) << std::hex << c.fourcc << std::dec << " " << c.bits;
  }
}

TEST(DeBayerV2, WideSourceToBytesKeepsTheLowBitsOfTheShiftedResult) {
  const int w = 9, h = 6;
  const Source src = RandomSource(w, h, 12, 4);
  for (int out_bits : {24, 32}) {
    const int ch = out_bits / 8;
    // The same frame at double the output width serves as the expectation: 48 bits for 24, 64 for
    // 32.
    std::vector<uint8_t> wide(RowBytes(w, ch == 3 ? 48 : 64) * h, 0);
    ASSERT_EQ(Ostrel_deBayerV2(kRggb, w, h, src.bytes.data(), wide.data(), 12, uint8_t(out_bits * 2)), 0);
    std::vector<uint8_t> narrow(RowBytes(w, out_bits) * h, 0x5A);
    ASSERT_EQ(Ostrel_deBayerV2(kRggb, w, h, src.bytes.data(), narrow.data(), 12, uint8_t(out_bits)), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < ch; ++k) {
          // Twelve significant bits mean a shift of 12 - 8 = 4, so a wide result of 0x0ABC must
          // arrive as 0xAB.
          uint16_t v;
          std::memcpy(&v, &wide[y * RowBytes(w, out_bits * 2) + (x * ch + k) * 2], 2);
          const uint8_t got = narrow[y * RowBytes(w, out_bits) + x * ch + k];
          if (k == 3)
            EXPECT_EQ(got, 0);  // the fourth sample comes from a zeroed intermediate
          else
            EXPECT_EQ(got, uint8_t(v >> 4));
        }
  }
}

TEST(DeBayerV2, RefusesWhatItCannotConvertAndWritesNothing) {
  struct Case {
    uint32_t fourcc;
    int32_t w, h;
    int bits, out_bits;
    HRESULT expected;
  };
  // Eight-bit sources cannot fill 16-bit output samples, for Bayer and grey alike. Bayer depths
  // must lie in 8 to 16.
  const Case cases[] = {
      {kRggb, 8, 8, 8, 48, kInvalidArg},  {kRggb, 8, 8, 8, 64, kInvalidArg},
      {kRggb, 8, 8, 7, 24, kInvalidArg},  {kRggb, 8, 8, 17, 48, kInvalidArg},
      {kRggb, 8, 8, 12, 16, kInvalidArg}, {kRggb, -8, 8, 12, 48, kInvalidArg},
      {kMono, 8, 8, 8, 48, kInvalidArg},  {kMono, 8, 8, 20, 24, kInvalidArg},
      {kRggb, 3, 8, 8, 24, 0},            // below 4 pixels: accepted, nothing written
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> src(8 * 8 * 2, 9);
    // Eight bytes per pixel, enough for the largest output format, so even a wrongly accepted case
    // stays inside the buffer.
    std::vector<uint8_t> out(8 * 8 * 8, 0xC3);
    const auto before = out;
    EXPECT_EQ(Ostrel_deBayerV2(c.fourcc, c.w, c.h, src.data(), out.data(), uint8_t(c.bits),
                               uint8_t(c.out_bits)),
              c.expected)
        << c.bits << " " << c.out_bits;
    EXPECT_EQ(out, before);
  }
  std::vector<uint8_t> buffer(64 * 8);
  // E_POINTER, returned for either missing buffer once both dimensions are above zero.
  EXPECT_EQ(Ostrel_deBayerV2(kRggb, 8, 8, nullptr, buffer.data(), 8, 24), int32_t(0x80004003u));
  EXPECT_EQ(Ostrel_deBayerV2(kRggb, 8, 8, buffer.data(), nullptr, 8, 24), int32_t(0x80004003u));
  // An empty frame succeeds before the pointers are looked at, so null buffers are accepted here.
  EXPECT_EQ(Ostrel_deBayerV2(kRggb, 0, 8, nullptr, nullptr, 8, 24), 0);
}

// 4:2:2 input in the YUYV byte order (luma 1, U, luma 2, V) gives six bytes per pair,
// blue first as the Bayer conversions give them, with no row padding, whatever the
// depth and output bits say.
TEST(DeBayerV2, Yuy2PairsBecomeTwentyFourBitPixels) {
  constexpr uint32_t kYuyv = 0x56595559;
  // A grey pair, then the studio-range red (Y 81, U 90, V 240) beside a brighter pixel.
  const uint8_t src[8] = {128, 128, 128, 128, 81, 90, 145, 240};
  // Blue, green, red for each of four pixels. The last pixel shares U and V with the one before it
  // and differs by luma alone; its red is held at 255.
  const std::vector<uint8_t> want = {130, 130, 130, 130, 130, 130, 0, 0, 255, 73, 74, 255};
  for (const uint32_t fourcc : {kYuy2, kYuyv}) {
    std::vector<uint8_t> out(want.size() + 4, 0xC3);
    EXPECT_EQ(Ostrel_deBayerV2(fourcc, 2, 2, src, out.data(), 12, 48), 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 12), want);
    EXPECT_EQ(out[12], 0xC3);  // width x height / 2 pairs and no more
  }
}

TEST(DeBayerV2, GreyFramesFillEveryColour) {
  const int w = 5, h = 3;
  // 12-bit grey to 24 bits: each sample shifted right by 4 into three bytes.
  const Source s12 = RandomSource(w, h, 12, 8);
  std::vector<uint8_t> out(RowBytes(w, 24) * h, 0xEE);
  ASSERT_EQ(Ostrel_deBayerV2(kMono, w, h, s12.bytes.data(), out.data(), 12, 24), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[y * RowBytes(w, 24) + x * 3 + k], uint8_t(s12.values[y * w + x] >> 4));
    EXPECT_EQ(out[y * RowBytes(w, 24) + 15], 0xEE);  // row padding untouched
  }
  // 8-bit grey to 32 bits: fourth byte 0, rows of width x 4 bytes.
  const Source s8 = RandomSource(w, h, 8, 9);
  std::vector<uint8_t> out32(w * 4 * h, 0xEE);
  ASSERT_EQ(Ostrel_deBayerV2(0x59595959, w, h, s8.bytes.data(), out32.data(), 8, 32), 0);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_EQ(out32[i * 4], s8.values[i]);
    EXPECT_EQ(out32[i * 4 + 3], 0);
  }
  // 16-bit grey to 48 bits: three equal words.
  const Source s16 = RandomSource(w, h, 16, 10);
  std::vector<uint8_t> out48(RowBytes(w, 48) * h, 0);
  ASSERT_EQ(Ostrel_deBayerV2(kMono, w, h, s16.bytes.data(), out48.data(), 16, 48), 0);
  uint16_t v;
  // Row 2, pixel 4, second sample: rows are 32 bytes (30 padded), pixels 6, so the offset is 64 +
  // 24 + 2 = 90. This is the last pixel of the frame, so a wrong stride would miss it.
  std::memcpy(&v, &out48[RowBytes(w, 48) * 2 + 4 * 6 + 2], 2);
  EXPECT_EQ(v, s16.values[2 * w + 4]);
}

TEST(DeBayer, IsTheTwentyFourBitConversion) {
  const Source src = RandomSource(6, 6, 10, 12);
  // Both buffers start out identical, so the two padding bytes of each 20-byte row cannot make
  // them differ.
  std::vector<uint8_t> a(RowBytes(6, 24) * 6, 1), b = a;
  EXPECT_EQ(Ostrel_deBayer(kBggr, 6, 6, src.bytes.data(), a.data(), 10), 0);
  EXPECT_EQ(Ostrel_deBayerV2(kBggr, 6, 6, src.bytes.data(), b.data(), 10, 24), 0);
  EXPECT_EQ(a, b);
}

TEST(DeBayerV2Raw, UnknownCodeIsGbrg) {
  const Source src = RandomSource(7, 7, 8, 13);
  std::vector<uint8_t> a(RowBytes(7, 24) * 7, 0), b = a;
  EXPECT_EQ(DeBayerV2Raw(kGbrg, 7, 7, src.bytes.data(), a.data(), 8, 24), 0);
  EXPECT_EQ(DeBayerV2Raw(0, 7, 7, src.bytes.data(), b.data(), 8, 24), 0);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace ostrel
