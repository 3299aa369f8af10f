/*
 * Runs each row helper against an expectation worked out sample by sample, once with AVX2 allowed
 * and once with it held back, so both settings must give the same bytes. The fixture sets that
 * switch around each test. Inputs come from fixed seeds or formulas, so a failure repeats, and the
 * tests share one list of widths that straddle whole blocks, where a block loop hands over to its
 * remainder. Some tests also keep bytes or samples past the end and check that they stay as they
 * were.
 */
#include "imaging/fits_sample_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "imaging/dib_vector_forms.h"

namespace kestrix {
namespace {

class FitsSampleRows : public ::testing::TestWithParam<bool> {
 protected:
  // The switch lives outside the fixture object, so it has to be set before each test body runs.
  // TearDown puts it back to true, so that a run with AVX2 held back does not carry over into
  // later tests.
  void SetUp() override { vector_forms::AllowAvx2(GetParam()); }
  void TearDown() override { vector_forms::AllowAvx2(true); }
};

INSTANTIATE_TEST_SUITE_P(CompiledForms, FitsSampleRows, ::testing::Values(true, false),
                         [](const auto& info) {
                           return info.param ? "Avx2WhereAvailable" : "Baseline";
                         });

// Reads one sample as a number, low byte first when it has two bytes: 0x34 0x12 gives 0x1234.
unsigned SampleAt(const std::vector<uint8_t>& bytes, size_t offset, size_t sampleSize) {
  return sampleSize == 1 ? bytes[offset] : unsigned(bytes[offset] | bytes[offset + 1] << 8);
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

struct RowCase {
  size_t sampleSize;
  uint16_t flip;
};
// One-byte samples are paired only with flip 0, so the XOR in the expected value leaves them
// unchanged. With 0x8000 a two-byte 0x1234 is expected back as 0x9234.
constexpr RowCase kRowCases[] = {{1, 0}, {2, 0}, {2, 0x8000}};
// Widths around the 16-byte blocks of both sample sizes, and a long row.
constexpr size_t kWidths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 47, 48, 49, 4097};

// The row's own last third (where the reader puts a FITS row) and a separate buffer
// give every pixel three copies of its sample, flipped, and leave the row's padding.
TEST_P(FitsSampleRows, GreySamplesSpreadIntoPixelsInPlaceAndFromABuffer) {
  for (const RowCase& c : kRowCases) {
    for (size_t w : kWidths) {
      for (bool inPlace : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << "size " << c.sampleSize << " flip " << c.flip << " width " << w
                     << (inPlace ? " in place" : " from a buffer"));
        const size_t rowBytes = 3 * w * c.sampleSize;
        const std::vector<uint8_t> samples =
            RandomBytes(w * c.sampleSize, uint32_t(w * 7 + c.sampleSize));
        std::vector<uint8_t> row =
            RandomBytes(rowBytes + 3, 99);  // 3 bytes of padding after the pixels
        const std::vector<uint8_t> padding(row.end() - 3, row.end());
        const uint8_t* from = samples.data();
        if (inPlace) {
          // For 8 two-byte samples the row has 48 bytes and the source starts at byte 32, the one
          // overlap the function allows.
          std::memcpy(row.data() + 2 * w * c.sampleSize, samples.data(), samples.size());
          from = row.data() + 2 * w * c.sampleSize;
        }
        SpreadGreyRow(row.data(), from, w, c.sampleSize, c.flip);
        for (size_t x = 0; x < w; ++x) {
          // The expected value comes from the separate samples vector, because an in-place source
          // has been written over by now.
          const unsigned want = SampleAt(samples, x * c.sampleSize, c.sampleSize) ^ c.flip;
          for (size_t ch = 0; ch < 3; ++ch) {
            ASSERT_EQ(SampleAt(row, (3 * x + ch) * c.sampleSize, c.sampleSize), want)
                << "pixel " << x << " channel " << ch;
          }
        }
        EXPECT_EQ(std::vector<uint8_t>(row.end() - 3, row.end()), padding);
      }
    }
  }
}

// Blue comes from the third plane, green from the second, red from the first.
TEST_P(FitsSampleRows, ColourPlanesWeaveIntoBlueGreenRedPixels) {
  for (const RowCase& c : kRowCases) {
    for (size_t w : kWidths) {
      SCOPED_TRACE(::testing::Message()
                   << "size " << c.sampleSize << " flip " << c.flip << " width " << w);
      std::vector<std::vector<uint8_t>> planes;
      for (uint32_t p = 0; p < 3; ++p)
        planes.push_back(RandomBytes(w * c.sampleSize, uint32_t(w * 3 + p)));
      std::vector<uint8_t> row(3 * w * c.sampleSize, 0xEE);
      WeaveColourRow(row.data(), planes[0].data(), planes[1].data(), planes[2].data(), w,
                     c.sampleSize, c.flip);
      for (size_t x = 0; x < w; ++x) {
        for (size_t ch = 0; ch < 3; ++ch) {
          const unsigned want = SampleAt(planes[2 - ch], x * c.sampleSize, c.sampleSize) ^ c.flip;
          ASSERT_EQ(SampleAt(row, (3 * x + ch) * c.sampleSize, c.sampleSize), want)
              << "pixel " << x << " channel " << ch;
        }
      }
    }
  }
}

// Taking each channel of woven pixels gives back its plane.
TEST_P(FitsSampleRows, ChannelsTakenFromPixelsAreThePlanesTheyCameFrom) {
  for (size_t sampleSize : {1, 2}) {
    for (size_t w : kWidths) {
      SCOPED_TRACE(::testing::Message() << "size " << sampleSize << " width " << w);
      std::vector<std::vector<uint8_t>> planes;
      for (uint32_t p = 0; p < 3; ++p)
        planes.push_back(RandomBytes(w * sampleSize, uint32_t(w * 5 + p)));
      std::vector<uint8_t> row(3 * w * sampleSize);
      WeaveColourRow(row.data(), planes[0].data(), planes[1].data(), planes[2].data(), w,
                     sampleSize, 0);
      for (size_t channel = 0; channel < 3; ++channel) {
        // One byte more than the channel needs; its 0xEE shows a write past the end.
        std::vector<uint8_t> taken(w * sampleSize + 1, 0xEE);
        TakeChannelRow(taken.data(), row.data(), w, sampleSize, channel);
        EXPECT_EQ(std::vector<uint8_t>(taken.begin(), taken.end() - 1), planes[2 - channel])
            << "channel " << channel;
        EXPECT_EQ(taken.back(), 0xEE) << "past the end, channel " << channel;
      }
    }
  }
}

TEST_P(FitsSampleRows, SampleSignsFlipInPlace) {
  for (size_t count : kWidths) {
    std::vector<uint16_t> samples(count + 1);
    // Bits 8 to 23 of the product give a spread of values with the top bit both set and clear;
    // index 1 gives 0x3779. The vector holds one sample beyond count, which must come out
    // unflipped.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(i * 2654435761u >> 8);
    const std::vector<uint16_t> before = samples;
    FlipSampleSigns(samples.data(), count, 0x8000);
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(samples[i], before[i] ^ 0x8000) << count << " " << i;
    EXPECT_EQ(samples[count], before[count]) << "past the end, count " << count;
  }
}

}  // namespace
}  // namespace kestrix
