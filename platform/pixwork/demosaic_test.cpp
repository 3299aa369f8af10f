/*
 * Checks pixwork_demosaic against known patch colours, against OpenCV's own conversion byte for
 * byte, and on unusual or refused arguments. Raw frames are built per arrangement code, demosaiced
 * into plain byte vectors and read back with OutStride and OutSample, which restate the output
 * layout. OpencvConversion derives the expected conversion from the letters, independently of the
 * table in the library, so a wrong pairing there shows up.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pixwork/demosaic_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork_test::ChannelAt;
using pixwork_test::CodeOf;
using pixwork_test::MakePatchMosaic;
using pixwork_test::Mosaic;
using pixwork_test::PatchColour;

constexpr int32_t kInvalidArg = int32_t(0x80070057u);
const char* const kBayerCodes[] = {"GBRG", "RGGB", "BGGR", "GRBG"};

// Bytes from one output row to the next: three samples of 1 or 2 bytes per pixel, rounded up to a
// multiple of 4. Width 9 gives 27 and so 28 bytes at 8 bits, 54 and so 56 for deep frames.
size_t OutStride(int width, bool deep) {
  return (size_t(width) * (deep ? 6 : 3) + 3) / 4 * 4;
}

// Channels count B, G, R from 0. Deep samples are copied out with memcpy because the buffer holds
// plain bytes.
unsigned OutSample(const std::vector<uint8_t>& out, int width, bool deep, int x, int y,
                   int channel) {
  const size_t i =
      size_t(y) * OutStride(width, deep) + (size_t(x) * 3 + size_t(channel)) * (deep ? 2 : 1);
  if (!deep) return out[i];
  uint16_t v;
  std::memcpy(&v, out.data() + i, 2);
  return v;
}

TEST(PixworkDemosaic, EachArrangementRestoresTheColoursOfFlatPatches) {
  // A margin of 3 leaves the inner 6 x 6 pixels of each 12 x 12 patch, away from the borders where
  // interpolation mixes neighbouring colours.
  constexpr int kPatches = 4, kSide = 12, kMargin = 3;
  for (const char* letters : kBayerCodes)
    for (int bits : {8, 12})
      for (int mode = 0; mode <= 2; ++mode) {
        const bool deep = bits > 8;
        // Scales 8-bit levels to 12 bits: 255 becomes 4080, still below 4095. It also serves as
        // the tolerance, so both depths may be off by one 8-bit level.
        const unsigned scale = deep ? 16 : 1;
        const Mosaic m = MakePatchMosaic(letters, kPatches, kSide, deep, scale);
        std::vector<uint8_t> out(OutStride(m.width, deep) * size_t(m.height));
        ASSERT_EQ(pixwork_demosaic(m.bytes.data(), out.data(), m.width, m.height, bits,
                                   CodeOf(letters), 0, mode),
                  0)
            << letters << " bits " << bits << " mode " << mode;
        unsigned worst = 0;
        for (int y = 0; y < m.height; ++y)
          for (int x = 0; x < m.width; ++x) {
            const int ix = x % kSide, iy = y % kSide;
            if (ix < kMargin || iy < kMargin || ix >= kSide - kMargin || iy >= kSide - kMargin)
              continue;
            for (int c = 0; c < 3; ++c) {
              const unsigned want = PatchColour(x / kSide, y / kSide, c) * scale;
              const unsigned got = OutSample(out, m.width, deep, x, y, c);
              // The samples are unsigned, so the smaller is taken from the larger to avoid
              // wrapping.
              worst = std::max(worst, want > got ? want - got : got - want);
            }
          }
        EXPECT_LE(worst, scale) << letters << " bits " << bits << " mode " << mode;
      }
}

// The test's own reading of the codes: the letters row by row, then OpenCV's names.
int OpencvConversion(const std::string& letters, int mode, bool deep) {
  // ChannelAt answers 0, 1 or 2 for B, G or R. For "GBRG", whose letters run down the columns, the
  // cells read row by row are G R, then B G, so the key becomes "GRBG".
  std::string rowWise;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) rowWise += "BGR"[ChannelAt(letters, row, column)];
  const std::map<std::string, std::array<int, 3>> names = {
      {"RGGB", {cv::COLOR_BayerRGGB2BGR, cv::COLOR_BayerRGGB2BGR_VNG, cv::COLOR_BayerRGGB2BGR_EA}},
      {"BGGR", {cv::COLOR_BayerBGGR2BGR, cv::COLOR_BayerBGGR2BGR_VNG, cv::COLOR_BayerBGGR2BGR_EA}},
      {"GRBG", {cv::COLOR_BayerGRBG2BGR, cv::COLOR_BayerGRBG2BGR_VNG, cv::COLOR_BayerGRBG2BGR_EA}},
      {"GBRG", {cv::COLOR_BayerGBRG2BGR, cv::COLOR_BayerGBRG2BGR_VNG, cv::COLOR_BayerGBRG2BGR_EA}},
  };
  // OpenCV's VNG conversion takes 8-bit samples only, so deep frames in mode 1 are expected to
  // come out bilinear.
  const int m = mode == 1 && deep ? 0 : mode;
  return names.at(rowWise)[size_t(m)];
}

// 150 rows span three of the bands in which deep frames are checked and held to their
// range, so every seam between bands shows.
TEST(PixworkDemosaic, OutputIsOpenCvsConversionWithPaddedRows) {
  std::mt19937 rng(7);
  for (const char* letters : kBayerCodes)
    for (int bits : {8, 12})
      for (int mode = 0; mode <= 2; ++mode)
        for (const auto& [width, height] : {std::pair{9, 7}, std::pair{14, 7}, std::pair{14, 150}}) {
          const bool deep = bits > 8;
          cv::Mat raw(height, width, deep ? CV_16UC1 : CV_8UC1);
          // 12-bit frames with a few samples beyond 4095: the output is still clamped.
          cv::randu(raw, 0, deep ? 4200 : 256);
          // The sizes reach both output paths of the edge-aware mode. Deep rows of width 14 take
          // 84 bytes without padding and are written in place; width 9 needs 2 bytes of padding
          // and goes through a continuous matrix.
          const size_t stride = OutStride(width, deep);
          std::vector<uint8_t> out(stride * size_t(height), 0xEE);  // exactly the size
          ASSERT_EQ(
              pixwork_demosaic(raw.data, out.data(), width, height, bits, CodeOf(letters), 0, mode),
              0);
          // OpenCV allocates this matrix itself, without row padding, so the comparison takes the
          // used bytes of each row and checks the padding of out separately for zeros. The 0xEE
          // fill reveals padding that was never written.
          cv::Mat want;
          cv::cvtColor(raw, want, OpencvConversion(letters, mode, deep));
          // The library skips its clamp when an averaging mode finds no input above the limit. The
          // minimum changes nothing then, so one expectation fits both routes.
          if (deep) cv::min(want, cv::Scalar::all(4095), want);
          const std::string what = std::string(letters) + " bits " + std::to_string(bits) +
                                   " mode " + std::to_string(mode) + " size " +
                                   std::to_string(width) + " x " + std::to_string(height);
          const size_t used = size_t(width) * want.elemSize();
          for (int y = 0; y < height; ++y) {
            ASSERT_EQ(0, std::memcmp(out.data() + size_t(y) * stride, want.ptr(y), used))
                << what << " row " << y;
            for (size_t i = used; i < stride; ++i)
              ASSERT_EQ(out[size_t(y) * stride + i], 0) << what;
          }
        }
}

TEST(PixworkDemosaic, GreyCodesCopyTheSampleIntoEveryChannel) {
  for (const char* letters : {"MONO", "YYYY"}) {
    const int width = 5, height = 3;
    std::vector<uint16_t> raw(size_t(width * height));
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint16_t(i * 300);  // up to 4200
    std::vector<uint8_t> out(OutStride(width, true) * height);
    ASSERT_EQ(pixwork_demosaic(raw.data(), out.data(), width, height, 12, CodeOf(letters), 0, 0),
              0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
          // Of the 15 samples just the last, 14 * 300 = 4200, exceeds the 12-bit range and must
          // come out as 4095; the one before it, 3900, passes unchanged.
          EXPECT_EQ(OutSample(out, width, true, x, y, c),
                    std::min(4095u, unsigned(raw[size_t(y * width + x)])))
              << letters << " " << x << "," << y;
        }
  }
}

// Raw frames and destinations at odd addresses (a header before the samples): the same
// picture as from aligned buffers.
TEST(PixworkDemosaic, OddAddressesGiveTheSamePicture) {
  // Width 10 gives rows of 60 bytes with no padding, so the address alone decides whether the
  // library works in place or through a copy, in the edge-aware mode too.
  const int width = 10, height = 6;
  const size_t inBytes = size_t(width * height) * 2, outBytes = OutStride(width, true) * height;
  std::vector<uint8_t> raw(inBytes + 1), aligned(outBytes), odd(outBytes + 1);
  std::mt19937 rng(11);
  // With each byte at most 15, a sample is at most 15 * 256 + 15 = 3855.
  for (uint8_t& b : raw) b = uint8_t(rng() % 16);  // samples below 4096
  // Starts at the second byte, so this buffer holds the same samples that the other call reads
  // from raw.data() + 1.
  std::vector<uint8_t> alignedRaw(raw.begin() + 1, raw.end());
  for (int mode = 0; mode <= 2; ++mode) {
    ASSERT_EQ(pixwork_demosaic(alignedRaw.data(), aligned.data(), width, height, 12, CodeOf("BGGR"),
                               0, mode),
              0);
    ASSERT_EQ(pixwork_demosaic(raw.data() + 1, odd.data() + 1, width, height, 12, CodeOf("BGGR"), 0,
                               mode),
              0);
    EXPECT_TRUE(std::equal(aligned.begin(), aligned.end(), odd.begin() + 1)) << "mode " << mode;
  }
}

TEST(PixworkDemosaic, RefusedCallsWriteNothing) {
  struct Case {
    const char* what;
    int width, height, bits;
    const char* letters;
    int reserved, mode;
  };
  const Case cases[] = {
      {"1 x 1 frame", 1, 1, 8, "RGGB", 0, 0},     {"one row", 8, 1, 8, "RGGB", 0, 0},
      {"bits 7", 8, 8, 7, "RGGB", 0, 0},          {"bits 17", 8, 8, 17, "RGGB", 0, 0},
      {"mode 3", 8, 8, 8, "RGGB", 0, 3},          {"mode -1", 8, 8, 8, "RGGB", 0, -1},
      {"code YUY2", 8, 8, 8, "YUY2", 0, 0},       {"reserved 1", 8, 8, 8, "RGGB", 1, 0},
      {"negative width", -8, 8, 8, "RGGB", 0, 0}, {"width 65536", 65536, 2, 8, "RGGB", 0, 0},
  };
  // The buffers are ample for the 8 x 8 cases: even 16-bit output needs 8 * 48 = 384 of the 512
  // bytes. A call accepted by mistake there would show as changed bytes.
  std::vector<uint8_t> raw(4096, 0x40);
  for (const Case& c : cases) {
    std::vector<uint8_t> out(512, 0xA5);
    const std::vector<uint8_t> before = out;
    EXPECT_EQ(pixwork_demosaic(raw.data(), out.data(), c.width, c.height, c.bits, CodeOf(c.letters),
                               c.reserved, c.mode),
              kInvalidArg)
        << c.what;
    // The return code alone is not enough: the arguments must be refused before the destination is
    // touched, so the fill pattern has to survive.
    EXPECT_EQ(out, before) << c.what;
  }
  std::vector<uint8_t> out(512);
  // The other arguments are valid here, so the null pointer is the one reason to refuse.
  EXPECT_EQ(pixwork_demosaic(nullptr, out.data(), 4, 4, 8, CodeOf("RGGB"), 0, 0), kInvalidArg);
  EXPECT_EQ(pixwork_demosaic(raw.data(), nullptr, 4, 4, 8, CodeOf("RGGB"), 0, 0), kInvalidArg);
}

}  // namespace
