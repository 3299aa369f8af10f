// What each frame driver does with its frame's region, reduction, requests and model
// flags: frame size and Bayer pattern of a region, histogram requests served once or
// per frame, the level range a camera applies itself, the monochrome and RGB-input
// specialities and the grab-path conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/log/global_options.h"
#include "kernels/bayer_arrangement.h"
#include "kernels/mirror_rotation.h"
#include "pipeline/frame_common.h"
#include "pipeline/pipeline_host.h"

namespace ostrel {
namespace {

using testing::HostOptions;
using testing::PipelineHost;

// Filled by the three hooks below through their context pointer. A test reads it after the frame
// call, so fourcc, w and h show the last call that wrote them, while stages and histograms add up
// over all frames run with the same object.
struct Seen {
  int32_t w = 0, h = 0;
  uint32_t fourcc = 0;
  std::vector<char> stages;
  int histograms = 0;
};

// Each stage is appended, so a test can check the order as well as the set of stages; w and h are
// overwritten and end as the last stage reported them.
void ProcessHook(char stage, int32_t, uint32_t, int32_t w, int32_t h, const void*, uint8_t, void* ctx) {
  Seen& s = *static_cast<Seen*>(ctx);
  s.stages.push_back(stage);
  s.w = w;
  s.h = h;
}
// Keeps the pattern code alone, which is how the region test sees the Bayer pattern that reached
// the demosaic step.
void DemosaicHook(uint32_t fourcc, int32_t, int32_t, const void*, void*, uint8_t, void* ctx) {
  static_cast<Seen*>(ctx)->fourcc = fourcc;
}
void HistogramHook(const float*, const float*, const float*, const float*, void* ctx) {
  ++static_cast<Seen*>(ctx)->histograms;
}

// The pipeline keeps plain pointers to seen, so seen must stay alive for as long as frames run on
// p.
void Hook(Pipeline* p, Seen& seen) {
  p->ProcessCallback = &ProcessHook;
  p->ProcessContext = &seen;
  p->DemosaicCallback = &DemosaicHook;
  p->DemosaicContext = &seen;
  p->HistogramCallback = &HistogramHook;
  p->HistogramContext = &seen;
}

// Sized with the pipeline's own width, height and channels, with room for a quarter turn; sample
// is the bytes per sample, 2 for a 16-bit output image. The zero fill lets a test prove that a
// refused call wrote nothing.
std::vector<uint8_t> OutBuffer(const Pipeline& p, uint32_t sample = 1) {
  return std::vector<uint8_t>(QuarterTurnBytes(uint32_t(p.Width), uint32_t(p.Height), p.OutChannels, sample), 0);
}

// Runs one frame per case on a fresh pipeline and reads the resulting size and pattern from the
// hooks, not from the output image.
TEST(ColourFrameRoad, RegionAndReductionSetSizeAndPattern) {
  struct Case {
    int32_t rect[4];
    bool has_rect;
    uint8_t factor;
    int32_t w, h;
    uint32_t fourcc;  // frame pattern 1 (RGGB) moved by the region's origin
  };
  // Factor 3 turns 60 x 45 into 20 x 15, and the odd 15 drops to 14; factors 0 and 1 leave 45 odd,
  // because nothing is divided. The region (2, 2, 42, 32) is 40 x 30, so factor 2 gives 20 x 14.
  // An even origin such as (2, 2) keeps RGGB, while (3, 5), odd both ways, gives BGGR.
  const Case cases[] = {
      {{0, 0, 0, 0}, false, 0, 60, 45, kFourccRggb}, {{0, 0, 0, 0}, false, 1, 60, 45, kFourccRggb},
      {{0, 0, 0, 0}, false, 3, 20, 14, kFourccRggb}, {{0, 0, 0, 0}, false, 2, 30, 22, kFourccRggb},
      {{1, 0, 41, 30}, true, 0, 40, 30, kFourccGbrg}, {{0, 1, 40, 31}, true, 0, 40, 30, kFourccGrbg},
      {{3, 5, 43, 35}, true, 0, 40, 30, kFourccBggr}, {{2, 2, 42, 32}, true, 2, 20, 14, kFourccRggb},
  };
  const ModelRecord m = testing::FrameModel(8);
  for (const Case& c : cases) {
    HostOptions o;
    o.Width = 60;
    o.Height = 45;
    PipelineHost host(m, o);
    Seen seen;
    Hook(host.get(), seen);
    // One full frame of samples is enough for every case, since no region or reduced frame is
    // larger.
    std::vector<uint8_t> raw(60 * 45, 100);
    std::vector<uint8_t> out = OutBuffer(*host);
    PL_ProcessColor(host.get(), raw.data(), out.data(), nullptr, c.has_rect ? c.rect : nullptr, c.factor, false,
                    nullptr);
    EXPECT_EQ(seen.w, c.w);
    EXPECT_EQ(seen.h, c.h);
    EXPECT_EQ(seen.fourcc, c.fourcc) << "region at " << c.rect[0] << ", " << c.rect[1];
    // An exact match: each of the three stages must be reported once and in this order, whatever
    // the region or factor.
    EXPECT_EQ(seen.stages, (std::vector<char>{'F', 'B', 'D'}));
  }
}

// Bit 0 asks for a single histogram and is cleared once served; bit 1 stays set and is served on
// every frame.
TEST(ColourFrameRoad, HistogramRequestsServedOnceOrEveryFrame) {
  const ModelRecord m = testing::FrameModel(8);
  struct Case {
    uint32_t bits;
    int histograms;  // over three frames
    uint32_t left;   // request bits afterwards
  };
  // With both bits set, three frames give 3 histograms and not 4: the first frame answers both
  // requests with one histogram, clears bit 0 and leaves 2.
  for (const Case c : {Case{1, 1, 0}, Case{2, 3, 2}, Case{3, 3, 2}, Case{0, 0, 0}}) {
    HostOptions o;
    o.Width = 16;
    o.Height = 12;
    PipelineHost host(m, o);
    Seen seen;
    Hook(host.get(), seen);
    host->HistogramRequestBits.store(c.bits);
    for (int k = 0; k < 3; ++k) {
      // The driver changes the raw frame in place, so each pass builds a new one.
      std::vector<uint8_t> raw = testing::BayerScene<uint8_t>(16, 12, 1, 8);
      std::vector<uint8_t> out = OutBuffer(*host);
      PL_ProcessColor(host.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
    }
    EXPECT_EQ(seen.histograms, c.histograms) << "bits " << c.bits;
    EXPECT_EQ(host->HistogramRequestBits.load(), c.left);
    EXPECT_EQ(host->HistogramRequest.load(), 0);
  }
}

// Level range set on a model whose camera applies it: the frame must come out as
// without a level range, with and without helpers; other models change.
TEST(ColourFrameRoad, CameraSideLevelRangeIsNotAppliedAgain) {
  for (const bool in_camera : {true, false}) {
    // By the rule in PL_Start, 2 processors are too few for a helper and 8 allow three, so the
    // range is checked both on the undivided frame and on a frame split into bands.
    for (const uint32_t cpus : {2u, 8u}) {
      ModelRecord m = testing::FrameModel(8);
      // The shift needs a 64-bit constant, as bit 41 lies beyond a 32-bit int.
      if (in_camera) m.info.flag |= 1ULL << 41;
      HostOptions o;
      o.Width = 24;
      o.Height = 20;
      std::vector<uint8_t> plain;
      std::vector<uint8_t> ranged;
      // Each pass gets its own pipeline with the same model and options, so the level range is the
      // one difference between plain and ranged.
      for (const bool with_range : {false, true}) {
        PipelineHost host(m, o);
        host.StartHelpers(cpus);
        if (with_range) {
          const uint8_t low[4] = {30, 30, 30, 30};
          const uint8_t high[4] = {200, 200, 200, 200};
          PL_SetLevelRange(host.get(), low, high);
        }
        std::vector<uint8_t> raw = testing::BayerScene<uint8_t>(24, 20, 1, 8);
        std::vector<uint8_t> out = OutBuffer(*host);
        PL_ProcessColor(host.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
        (with_range ? ranged : plain) = out;
      }
      // One check for both directions: the images must be equal when the camera applies the range
      // and must differ when it does not, so a range that is simply ignored everywhere fails too.
      EXPECT_EQ(plain == ranged, in_camera) << "cpus " << cpus;
    }
  }
}

// Monochrome frames: the first black level only; a camera histogram read from the
// trailer only for unreduced frames; a 16-bit grey output left 16-bit.
TEST(MonoFrameRoad, OnlyTheFirstBlackLevelCounts) {
  ModelRecord m = testing::FrameModel(8, true);
  m.supportcurve = 0;
  struct Case {
    uint16_t levels[3];
    uint8_t expected;
  };
  // The input is 100 throughout. {0, 5, 5} leaves it alone, as the second and third levels do not
  // count; 5 gives 95; 0x107 counts by its low 8 bits, 7, and gives 93; 200 exceeds the sample,
  // which stops at 0 instead of wrapping round.
  for (const Case c : {Case{{0, 5, 5}, 100}, Case{{5, 0, 0}, 95}, Case{{0x107, 0, 0}, 93}, Case{{200, 0, 0}, 0}}) {
    HostOptions o;
    o.Width = 8;
    o.Height = 6;
    o.RgbMode = 3;
    PipelineHost host(m, o);
    ASSERT_NE(host.get(), nullptr);
    // Stored levels as a loaded preset may carry them (the setter clamps to the depth).
    std::copy(c.levels, c.levels + 3, host->Settings.BlackBalance);
    std::vector<uint8_t> raw(48, 100);
    std::vector<uint8_t> out = OutBuffer(*host);
    PL_ProcessMono(host.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
    EXPECT_EQ(out[0], c.expected) << c.levels[0];
    // Index 47 is the last pixel of the 8 x 6 image. A row of 8 bytes needs no padding, so the
    // index is simply row times width plus column.
    EXPECT_EQ(out[5 * 8 + 7], c.expected);
  }
}

// The trailer and the pixels disagree on purpose, so the filled bin tells which source was used:
// bin 9 for the camera's counts, bin 77 for counting the pixels. Only factor 1 takes the trailer
// here; factor 0 counts the 48 pixels.
TEST(MonoFrameRoad, CameraHistogramFromTheTrailerOfUnreducedFrames) {
  ModelRecord m = testing::FrameModel(8, true);
  m.info.flag |= 1ULL << 41;
  for (const uint8_t factor : {uint8_t(1), uint8_t(0)}) {
    HostOptions o;
    o.Width = 8;
    o.Height = 6;
    o.RgbMode = 3;
    PipelineHost host(m, o);
    // Pixels, 64 bytes, then the camera's block: 256 u64 counts and its valid word.
    std::vector<uint8_t> raw(48 + 64 + 2068, 0);
    std::fill(raw.begin(), raw.begin() + 48, uint8_t(77));
    const uint64_t count = 1234;
    // The histogram starts at 48 + 64 = 112 and each count has 8 bytes, so this is bin 9. memcpy
    // avoids any demand on the alignment of the byte buffer.
    std::memcpy(raw.data() + 48 + 64 + 8 * 9, &count, sizeof count);
    const uint32_t valid = 1;
    // Bit 0 of this word marks the block valid. It sits at 112 + 2064 = 2176 and fills the last
    // four bytes of the 2180-byte buffer.
    std::memcpy(raw.data() + 48 + 64 + 2064, &valid, sizeof valid);
    host->HistogramRequestBits.store(1);
    std::vector<uint8_t> out = OutBuffer(*host);
    PL_ProcessMono(host.get(), raw.data(), out.data(), nullptr, nullptr, factor, false, nullptr);
    if (factor == 1) {
      EXPECT_EQ(host->Histogram[0][9], 1234.0f);
      EXPECT_EQ(host->Histogram[0][77], 0.0f);
    } else {
      EXPECT_EQ(host->Histogram[0][77], 48.0f);
      EXPECT_EQ(host->Histogram[0][9], 0.0f);
    }
  }
}

// An 8-bit sample cannot hold 3000, so finding that value in the output proves the image was not
// narrowed on the way.
TEST(MonoFrameRoad, SixteenBitGreyOutputStaysSixteenBit) {
  ModelRecord m = testing::FrameModel(12, true);
  m.supportcurve = 0;
  HostOptions o;
  o.Width = 6;
  o.Height = 4;
  o.RgbMode = 4;
  o.PixelFormat = 2;
  o.Form16 = true;
  PipelineHost host(m, o);
  ASSERT_NE(host.get(), nullptr);
  std::vector<uint16_t> raw(24, 3000);
  // The output is passed as bytes even when it holds 16-bit samples, hence 2 bytes per sample here
  // and the memcpy when reading it back.
  std::vector<uint8_t> out = OutBuffer(*host, 2);
  PL_ProcessMono16(host.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
  uint16_t first = 0;
  std::memcpy(&first, out.data(), 2);
  EXPECT_EQ(first, 3000);
}

// RGB input: the sensor table maps every colour sample; a grey frame's level range uses
// the colour tables.
TEST(RgbFrameRoad, SensorTableCoversEveryColourSample) {
  ModelRecord m = testing::FrameModel(8);
  m.supportcurve = 0;
  for (const uint32_t mode : {0u, 2u}) {
    HostOptions o;
    o.Width = 10;
    o.Height = 7;
    o.RgbMode = mode;
    o.PixelFormat = 8;
    PipelineHost host(m, o);
    g_options.pipeline_matrix = false;
    uint8_t invert[256];
    // No byte is its own inverse (127 becomes 128), so a sample that the table missed is sure to
    // fail the comparison.
    for (int i = 0; i < 256; ++i) invert[i] = uint8_t(255 - i);
    host->SensorLut = invert;
    host->Settings.SettingsMark = 0x4;
    std::vector<uint8_t> image = testing::RgbScene(10, 7, host->OutChannels, true);
    // The image is processed in place, so the expected values need a copy taken first.
    const std::vector<uint8_t> before = image;
    PL_ProcessRgb(host.get(), image.data(), nullptr, 0, nullptr, nullptr);
    // This option is global and must be restored before the checks: a failing ASSERT_EQ leaves the
    // test at once and would carry the changed value into later tests.
    g_options.pipeline_matrix = true;
    // Rounds the row up to a multiple of 4 bytes: 10 pixels of 3 samples take 30 bytes and are
    // padded to 32, while 4 samples take 40 and need no padding.
    const size_t row = (size_t(10) * host->OutChannels + 3) & ~size_t(3);
    for (int32_t y = 0; y < 7; ++y) {
      for (int32_t x = 0; x < 10; ++x) {
        const size_t at = row * size_t(y) + size_t(x) * host->OutChannels;
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(image[at + size_t(c)], 255 - before[at + size_t(c)]) << x << "," << y;
        }
        if (mode == 2) {
          // Had the table been applied to it, 0xA5 would read 0x5A.
          EXPECT_EQ(image[at + 3], 0xA5);  // the fourth sample is carried along
        }
      }
    }
  }
}

// The 8-bit raw table maps every sample only while it is installed and mode bit 0x4 is
// on; otherwise the raw frame goes on as it came.
TEST(RawFrameRoad, SensorTableAppliesOnlyWithItsModeBit) {
  uint8_t invert[256];
  for (int i = 0; i < 256; ++i) invert[i] = uint8_t(255 - i);
  struct Case {
    bool table;
    uint32_t mark;
    bool mapped;
  };
  // Mark 0x5 shows that other bits do not disturb 0x4, and 0x3 that they cannot replace it; the
  // last case sets the bit without a table, which must leave the samples alone and not read
  // through the null pointer.
  for (const Case c : {Case{true, 0x4, true}, Case{true, 0x4 | 0x1, true}, Case{true, 0x0, false},
                       Case{true, 0x3, false}, Case{false, 0x4, false}}) {
    HostOptions o;
    o.Width = 4;
    o.Height = 2;
    PipelineHost host(testing::FrameModel(8), o);
    host->SensorLut = c.table ? invert : nullptr;
    host->Settings.SettingsMark = c.mark;
    const uint8_t before[8] = {0, 1, 2, 100, 127, 128, 254, 255};
    uint8_t raw[8];
    std::memcpy(raw, before, sizeof raw);
    ApplySensorLut(*host.get(), host->Settings, raw, sizeof raw);
    for (size_t i = 0; i < sizeof raw; ++i) {
      EXPECT_EQ(raw[i], c.mapped ? 255 - before[i] : before[i]) << c.table << " " << c.mark << " " << i;
    }
  }
}

TEST(RgbFrameRoad, GreyFrameLevelRangeUsesColourTables) {
  ModelRecord m = testing::FrameModel(8);
  m.supportcurve = 0;
  for (const bool bgr : {true, false}) {
    HostOptions o;
    o.Width = 4;
    o.Height = 2;
    o.PixelFormat = 8;
    o.ColorBGR = bgr;
    PipelineHost host(m, o);
    PL_SetMono(host.get(), true);
    // Only the red bound is set: the grey bounds are untouched.
    const uint8_t low[4] = {0, 0, 0, 0};
    // Stretching 0..128 to 0..255 takes the red sample from 100 to 100 * 255 / 128 = 199.2, stored
    // as 199. Green and blue keep the full range and stay at 100.
    const uint8_t high[4] = {128, 255, 255, 255};
    PL_SetLevelRange(host.get(), low, high);
    std::vector<uint8_t> image(12 * 2, 100);
    PL_ProcessRgb(host.get(), image.data(), nullptr, 0, nullptr, nullptr);
    // Red and blue swap places with the byte order, while green is at index 1 in both.
    const size_t red = bgr ? 2 : 0;
    const size_t blue = bgr ? 0 : 2;
    EXPECT_EQ(image[red], 199) << "red through its own level table, bgr " << bgr;
    EXPECT_EQ(image[1], 100);
    EXPECT_EQ(image[blue], 100);
  }
}

// The grab path: same image as the full driver when nothing else differs, the output
// stage only for 24 (or 48) bits, and no 16-bit result from the 8-bit pipeline.
TEST(ConvertFrame, MatchesTheFrameDriverForTheSameLook) {
  for (const bool form16 : {false, true}) {
    const ModelRecord m = testing::FrameModel(form16 ? 12 : 8);
    HostOptions o;
    o.Width = 20;
    o.Height = 14;
    o.PixelFormat = form16 ? 2 : 0;
    o.Form16 = form16;
    PipelineHost driver(m, o);
    PipelineHost grab(m, o);
    // Both pipelines get the same settings, so a difference between the images can come only from
    // the path taken.
    for (Pipeline* p : {driver.get(), grab.get()}) {
      PL_SetWhiteBalanceTempTint(p, 3500, 900);
      PL_SetNegative(p, true);
      PL_SetVignet(p, 50.0, 0.1);
      PL_SetVignetEnable(p, true);
      p->Settings.StillDemosaic = 0;
    }
    std::vector<uint8_t> a = OutBuffer(*driver);
    std::vector<uint8_t> b = OutBuffer(*grab);
    if (form16) {
      std::vector<uint16_t> raw = testing::BayerScene<uint16_t>(20, 14, 1, 12);
      // Both calls alter their raw frame, so each needs its own copy of the scene.
      std::vector<uint16_t> raw2 = raw;
      PL_ProcessColor16(driver.get(), raw.data(), a.data(), nullptr, nullptr, 0, true, nullptr);
      // 24 bits asks for the output stage on an 8-bit image, even though this pipeline works on
      // 16-bit samples.
      EXPECT_TRUE(PL_ConvertFrame16(grab.get(), raw2.data(), b.data(), 24, 20, 14));
    } else {
      std::vector<uint8_t> raw = testing::BayerScene<uint8_t>(20, 14, 1, 8);
      std::vector<uint8_t> raw2 = raw;
      PL_ProcessColor(driver.get(), raw.data(), a.data(), nullptr, nullptr, 0, true, nullptr);
      EXPECT_TRUE(PL_ConvertFrame(grab.get(), raw2.data(), b.data(), 24, 20, 14));
    }
    EXPECT_EQ(a, b) << "form16 " << form16;
  }
}

// The negative setting serves as a marker for the output stage: it shows in the 24-bit image and
// is absent from the 32-bit one.
TEST(ConvertFrame, OutputStageOnlyFor24Bits) {
  const ModelRecord m = testing::FrameModel(8);
  HostOptions o;
  o.Width = 12;
  o.Height = 8;
  PipelineHost host(m, o);
  PL_SetNegative(host.get(), true);
  std::vector<uint8_t> out24 = OutBuffer(*host);
  std::vector<uint8_t> out32 = OutBuffer(*host);
  std::vector<uint8_t> raw = testing::BayerScene<uint8_t>(12, 8, 1, 8);
  std::vector<uint8_t> raw2 = raw;
  ASSERT_TRUE(PL_ConvertFrame(host.get(), raw.data(), out24.data(), 24, 12, 8));
  ASSERT_TRUE(PL_ConvertFrame(host.get(), raw2.data(), out32.data(), 32, 12, 8));
  // Compares the first row, 12 pixels of 3 samples. The same index names the same sample in both
  // images, since bits does not change the layout of the output.
  for (size_t i = 0; i < 12 * 3; ++i) EXPECT_EQ(out24[i], uint8_t(255 - out32[i])) << i;
}

// Besides the false answer, the buffer must still hold the zeros it was created with, so the
// refusal has to come before anything is written.
TEST(ConvertFrame, EightBitPipelineRefusesSixteenBitOutput) {
  const ModelRecord m = testing::FrameModel(8);
  HostOptions o;
  o.Width = 12;
  o.Height = 8;
  PipelineHost host(m, o);
  for (const uint32_t bits : {48u, 64u}) {
    std::vector<uint8_t> raw = testing::BayerScene<uint8_t>(12, 8, 1, 8);
    std::vector<uint8_t> out = OutBuffer(*host);
    EXPECT_FALSE(PL_ConvertFrame(host.get(), raw.data(), out.data(), bits, 12, 8));
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0));
  }
}

TEST(ConvertFrame, MonochromeFiltersHotPixelsBeforeGreyConversion) {
  ModelRecord m = testing::FrameModel(8, true);
  m.supportcurve = 0;
  HostOptions o;
  o.Width = 12;
  o.Height = 10;
  o.RgbMode = 3;
  PipelineHost host(m, o);
  host->Settings.DefectT1 = 50;
  host->Settings.DefectT2 = 50;
  std::vector<uint8_t> raw = testing::GreyField<uint8_t>(12, 10, 40, 8);
  std::vector<uint8_t> out = OutBuffer(*host);
  // The raw frame is dense and top-down, but the image is bottom-up: raw row 2 of 10 lands in
  // output row 7, so the pixel is at index 27 in raw and 87 in out.
  ASSERT_TRUE(PL_ConvertFrame(host.get(), raw.data(), out.data(), 24, 12, 10));
  // The hot pixel at (3, 2) is gone from both the raw frame and the image.
  EXPECT_EQ(raw[2 * 12 + 3], 40);
  EXPECT_EQ(out[(10 - 1 - 2) * 12 + 3], 40);
}

}  // namespace
}  // namespace ostrel
