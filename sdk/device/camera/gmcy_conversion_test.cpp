// The complementary-colour conversion: hand-computed mosaics for the routine itself,
// and a camera of such a model handing converted frames on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <cstdint>
#include <mutex>
#include <vector>

#include "device/camera/base_impl.h"
#include "device/camera/gmcy_conversion.h"
#include "device/camera/testing/setting_slots_fixture.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

// A mosaic whose row r holds `even[r]` in its even columns and `odd[r]` in its odd ones.
template <typename T>
std::vector<T> Columns(uint32_t width, const std::vector<int>& even, const std::vector<int>& odd) {
  std::vector<T> frame;
  for (size_t r = 0; r < even.size(); ++r)
    for (uint32_t x = 0; x < width; ++x) frame.push_back(T((x & 1) != 0 ? odd[r] : even[r]));
  return frame;
}

template <typename T>
std::vector<T> Row(const std::vector<T>& frame, uint32_t width, uint32_t row) {
  return {frame.begin() + row * width, frame.begin() + (row + 1) * width};
}

TEST(GmcyConversion, HandComputedRows) {
  const struct {
    const char* name;
    std::vector<int> even, odd;  // per source row, 8 rows of 4 columns
    std::vector<uint8_t> row4, row5;
  } cases[] = {
      // Flat: the differences vanish, a and c are the level, b twice it.
      {"flat level", std::vector<int>(8, 100), std::vector<int>(8, 100), {100, 200, 100, 200}, {200, 100, 200, 100}},
      {"flat level clamped at the top", std::vector<int>(8, 200), std::vector<int>(8, 200), {200, 255, 200, 255},
       {255, 200, 255, 200}},
      // Row 4 reads source rows 4 and 6 with the differences swapped (4 mod 4 = 0);
      // row 5 reads rows 5 and 7 unswapped. -39 halves to -20, not -19.
      {"differences of both signs", {0, 0, 0, 0, 100, 80, 50, 70}, {0, 0, 0, 0, 61, 80, 90, 50},
       {135, 71, 135, 71}, {120, 110, 120, 110}},
      {"alternating extremes clamp at both ends", std::vector<int>(8, 0), std::vector<int>(8, 255),
       {255, 254, 255, 254}, {254, 0, 254, 0}},
  };
  // The mosaics repeat every two columns, so a wider frame repeats the rows' pairs:
  // 4 columns take the per-sample path, 21 and 26 the eight-at-a-time one and its tail.
  for (const auto& c : cases) {
    for (uint32_t width : {4u, 21u, 26u}) {
      SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
      std::vector<uint8_t> frame = Columns<uint8_t>(width, c.even, c.odd), scratch(frame.size());
      ASSERT_TRUE(ConvertGmcy(frame.data(), scratch.data(), width, 8, 255));
      std::vector<uint8_t> row4, row5;
      for (uint32_t x = 0; x < width; ++x) {
        row4.push_back(c.row4[x & 1]);
        row5.push_back(c.row5[x & 1]);
      }
      // The last column repeats the one two before it, whatever the width's parity.
      row4.back() = row4[width - 3];
      row5.back() = row5[width - 3];
      EXPECT_EQ(Row(frame, width, 4), row4);
      EXPECT_EQ(Row(frame, width, 5), row5);
      // The two rows at each end repeat their neighbours.
      EXPECT_EQ(Row(frame, width, 6), row4);
      EXPECT_EQ(Row(frame, width, 7), row5);
      EXPECT_EQ(Row(frame, width, 0), Row(frame, width, 2));
      EXPECT_EQ(Row(frame, width, 1), Row(frame, width, 3));
    }
  }
}

// The conversion written out sample by sample in floating point, for frames whose
// results nobody computed by hand.
template <typename T>
std::vector<T> Reference(const std::vector<T>& s, uint32_t w, uint32_t h, int max) {
  auto at = [&](uint32_t y, uint32_t x) { return double(s[size_t(y) * w + x]); };
  std::vector<T> d(s.size());
  for (uint32_t i = 0; i + 2 < h; ++i) {
    for (uint32_t j = 1; j + 1 < w; ++j) {
      const double t = std::floor((at(i, j - 1) + at(i, j + 1)) / 2) - at(i, j);
      const double u = std::floor((at(i + 2, j - 1) + at(i + 2, j + 1)) / 2) - at(i + 2, j);
      const double hh = std::floor((at(i, j) + at(i, j + 1) + at(i + 2, j) + at(i + 2, j + 1)) / 4);
      double x = (i % 4 == 0 || i % 4 == 3) ? u : t, y = (i % 4 == 0 || i % 4 == 3) ? t : u;
      if (j % 2 == 1) x = -x, y = -y;
      double v;
      if (i % 2 == 1 && j % 2 == 1) v = hh - 2 * y - std::floor(x / 2);
      else if (i % 2 == 1 || j % 2 == 1) v = 2 * hh - x + y;
      else v = hh + std::floor(y / 2) + 2 * x;
      d[size_t(i) * w + j] = T(std::clamp(v, 0.0, double(max)));
    }
    d[size_t(i) * w] = d[size_t(i) * w + 2];
    d[size_t(i) * w + w - 1] = d[size_t(i) * w + w - 3];
  }
  for (uint32_t i : {0u, 1u}) std::copy_n(d.begin() + (i + 2) * w, w, d.begin() + i * w);
  for (uint32_t i : {h - 2, h - 1}) std::copy_n(d.begin() + (i - 2) * w, w, d.begin() + i * w);
  return d;
}

TEST(GmcyConversion, NoisyFramesMatchTheConversionWrittenOut) {
  std::mt19937 rng(11);
  for (const auto& [w, h] : {std::pair{37u, 9u}, std::pair{64u, 12u}, std::pair{9u, 6u}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<uint8_t> f8(size_t(w) * h), s8(f8.size());
    std::vector<uint16_t> f16(f8.size()), s16(f8.size());
    for (size_t k = 0; k < f8.size(); ++k) {
      f8[k] = uint8_t(rng());
      f16[k] = uint16_t(rng() % 4096);
    }
    const std::vector<uint8_t> r8 = Reference(f8, w, h, 255);
    const std::vector<uint16_t> r16 = Reference(f16, w, h, 4095);
    ASSERT_TRUE(ConvertGmcy(f8.data(), s8.data(), w, h, 255));
    ASSERT_TRUE(ConvertGmcy(f16.data(), s16.data(), w, h, 4095));
    EXPECT_EQ(f8, r8);
    EXPECT_EQ(f16, r16);
  }
}

TEST(GmcyConversion, TwelveBitSamplesClampAtTheirLargestValue) {
  for (uint32_t width : {6u, 22u}) {
    std::vector<uint16_t> frame = Columns<uint16_t>(width, std::vector<int>(6, 3000), std::vector<int>(6, 3000));
    std::vector<uint16_t> scratch(frame.size());
    ASSERT_TRUE(ConvertGmcy(frame.data(), scratch.data(), width, 6, 4095));
    for (uint32_t y = 0; y < 6; ++y)
      for (uint32_t x = 0; x < width; ++x)
        EXPECT_EQ(frame[y * width + x], ((x ^ y) & 1) != 0 ? 4095 : 3000) << x << ", " << y << " of " << width;
  }
}

TEST(GmcyConversion, FramesWithoutACompleteResultRowStayAsTheyAre) {
  const struct {
    uint32_t width, height;
  } cases[] = {{3, 8}, {4, 5}, {0, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> frame(size_t(c.width) * c.height + 1, 7), scratch(frame.size());
    const std::vector<uint8_t> before = frame;
    EXPECT_FALSE(ConvertGmcy(frame.data(), scratch.data(), c.width, c.height, 255)) << c.width << "x" << c.height;
    EXPECT_EQ(frame, before);
  }
}

// Copies of the raw frames the camera hands to its raw-data callback.
struct RawFrames {
  size_t bytes = 64 * 48;
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> frames;
  static void Record(const void* data, const int32_t*, uint8_t, void* ctx) {
    auto* self = static_cast<RawFrames*>(ctx);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->frames.emplace_back(bytes, bytes + self->bytes);
  }
};

void IgnoreEvent(unsigned, void*) {}

class GmcyCameraTest : public SettingSlotsTest {};

TEST_F(GmcyCameraTest, EveryFrameOfAComplementaryModelIsConvertedBeforeTheRawHook) {
  const struct {
    const char* name;
    uint64_t flags;
    bool deep;  // RAW12 in 16-bit samples, else RAW8
    bool converted;
  } cases[] = {
      {"8-bit complementary model", kFlagGmcy8, false, true},
      {"plain colour model", 0, false, false},
      // Neither routine knows 16-bit samples of another format: read as bytes they
      // would be scrambled.
      {"deeper samples of a plain format on a complementary model", kFlagGmcy8, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlbSettings().output_format = 0;  // RGB24
    ModelRecord record = MakeTestPlbRecord(c.deep, c.flags);
    record.info.flag &= ~kFlagMono;
    record.bayer = 1;
    record.wbgain = {256, 256, 256};
    record.colormatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    OpenPlb(record, c.deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8, c.deep ? 12 : 8);
    RawFrames raw;
    raw.bytes = size_t(64) * 48 * (c.deep ? 2 : 1);
    ASSERT_EQ(camera_->put_RawCallback(&RawFrames::Record, &raw), S_OK);
    ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                             nullptr, 0),
              S_OK);
    std::vector<uint8_t> image(64 * 48 * 3);
    FrameInfo info{};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 24, 0, &info), S_OK);
    ASSERT_EQ(camera_->Stop(), S_OK);

    // Each hooked frame is one the simulated camera sent, converted or not.
    const uint64_t sent = streams_.back()->FramesSent();
    std::lock_guard<std::mutex> lock(raw.mutex);
    ASSERT_GE(raw.frames.size(), 4u);
    for (const std::vector<uint8_t>& frame : raw.frames) {
      bool matched = false;
      for (uint64_t k = 0; k <= sent && !matched; ++k) {
        std::vector<uint8_t> expected = streams_.back()->ExpectedFrame(k, k, 0);
        expected.resize(raw.bytes);
        if (c.converted) {
          std::vector<uint8_t> scratch(expected.size());
          ASSERT_TRUE(ConvertGmcy(expected.data(), scratch.data(), 64, 48, 255));
        }
        matched = frame == expected;
      }
      EXPECT_TRUE(matched);
    }
    Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
  }
}

}  // namespace
}  // namespace ostrel::testing
