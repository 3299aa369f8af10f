// White and black balance measurement: the rectangle inside a region and after a skip,
// the colours of Bayer sites, camera sums from the trailer, and when continuous white
// balance runs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pipeline/balance_measurement.h"
#include "pipeline/frame_trailer.h"
#include "pipeline/pipeline_host.h"
#include "pipeline/raw_stage.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using testing::HostOptions;
using testing::PipelineHost;

HostOptions Size(int32_t w, int32_t h, uint8_t format = 0, uint32_t mode = 0, bool bgr = true) {
  HostOptions o;
  o.Width = w;
  o.Height = h;
  o.PixelFormat = format;
  o.RgbMode = mode;
  o.ColorBGR = bgr;
  return o;
}

void SetRect(int32_t* px, int32_t l, int32_t t, int32_t r, int32_t b) {
  px[0] = l;
  px[1] = t;
  px[2] = r;
  px[3] = b;
}

// A grey frame of `w` x `h` (bottom-up) whose image pixel (x, y) is value(x, y).
template <typename Fn>
std::vector<uint8_t> GreyFrame(int32_t w, int32_t h, Fn value) {
  std::vector<uint8_t> f(size_t(w * h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) f[size_t((h - 1 - y) * w + x)] = uint8_t(value(x, y));
  }
  return f;
}

TEST(BalanceMeasurement, RectangleInRegionAndAfterSkip) {
  // 8-bit samples cannot hold the columns: measure through a 16-bit pipeline.
  const ModelRecord mono16 = testing::FrameModel(12, true);
  HostOptions o = Size(700, 500, 2, 3);
  o.Form16 = true;
  PipelineHost host16(mono16, o);
  Pipeline& q = *host16;
  struct Case {
    int32_t rect[4];
    int32_t roi[4];
    bool has_roi;
    uint8_t factor;
    int32_t frame_w, frame_h;  // of the frame handed in
    int16_t level;             // expected, -1: unchanged
  };
  // Image pixel value = x (columns), so the level is the mean measured column.
  const Case cases[] = {
      {{100, 100, 200, 200}, {50, 50, 650, 450}, true, 0, 600, 400, 99},   // columns 50..149
      {{50, 50, 650, 450}, {50, 50, 650, 450}, true, 0, 600, 400, 299},    // the whole region
      {{49, 50, 650, 450}, {50, 50, 650, 450}, true, 0, 600, 400, -1},     // one wider: refused
      {{50, 50, 651, 450}, {50, 50, 650, 450}, true, 0, 600, 400, -1},
      {{600, 0, 900, 10}, {0, 0, 0, 0}, false, 0, 700, 500, 649},          // clipped to the frame
      {{101, 101, 203, 203}, {0, 0, 0, 0}, false, 2, 350, 250, 74},        // columns 50..99
  };
  for (const Case& c : cases) {
    const uint16_t before[3] = {7, 7, 7};
    std::vector<uint16_t> frame(size_t(c.frame_w * c.frame_h));
    for (int32_t y = 0; y < c.frame_h; ++y) {
      for (int32_t x = 0; x < c.frame_w; ++x) frame[size_t((c.frame_h - 1 - y) * c.frame_w + x)] = uint16_t(x);
    }
    SetRect(q.AbbRectPx, c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    std::copy(before, before + 3, q.Settings.BlackBalance);
    BBInitMono(q, PlBalanceFrame{frame.data(), nullptr, c.has_roi ? c.roi : nullptr, c.factor, 0});
    const int16_t expected = c.level < 0 ? 7 : c.level;
    EXPECT_EQ(int16_t(q.Settings.BlackBalance[0]), expected) << c.rect[0] << "," << c.rect[2];
    EXPECT_EQ(int16_t(q.Settings.BlackBalance[2]), expected);
  }
}

TEST(BalanceMeasurement, BayerCellColoursInBothByteOrders) {
  for (const bool bgr : {true, false}) {
    for (uint8_t pattern = 0; pattern < 4; ++pattern) {
      const ModelRecord m = testing::FrameModel(8);
      HostOptions o = Size(4, 4, 0, 0, bgr);
      o.BayerPattern = pattern;
      PipelineHost host(m, o);
      Pipeline& p = *host;
      SetRect(p.AbbRectPx, 2, 0, 4, 2);  // one 2 x 2 cell
      // Stored rows: image row y is stored row 3 - y; colours by stored position.
      std::vector<uint8_t> raw(16);
      for (int32_t sy = 0; sy < 4; ++sy) {
        for (int32_t x = 0; x < 4; ++x) {
          const int colour = testing::SiteColour(pattern, x, sy);
          raw[size_t(sy * 4 + x)] = uint8_t(10 * (colour + 1));
        }
      }
      BBInitRaw(p, PlBalanceFrame{raw.data(), nullptr, nullptr, 0, pattern});
      EXPECT_EQ(p.Settings.BlackBalance[0], 10) << "red, pattern " << int(pattern) << " bgr " << bgr;
      EXPECT_EQ(p.Settings.BlackBalance[1], 20);
      EXPECT_EQ(p.Settings.BlackBalance[2], 30);
    }
  }
}

TEST(BalanceMeasurement, CameraSumsFromTheTrailer) {
  const ModelRecord m = testing::FrameModel(8);
  PipelineHost host(m, Size(8, 8));
  Pipeline& p = *host;
  p.IspBlackBalance = 1;
  std::vector<int16_t> notified;
  p.Callbacks.BbLevelNotify = [&](const int16_t* l) { notified.assign(l, l + 3); };
  SetRect(p.AbbRectPx, 0, 0, 4, 4);
  std::vector<uint8_t> frame(64 + kTrailerBytes, 200);
  const int64_t sums[3] = {16 * 5, 16 * 6, 16 * 7};
  std::memcpy(frame.data() + 64 + kTrailerBbSums, sums, sizeof sums);
  BBInitRaw(p, PlBalanceFrame{frame.data(), frame.data() + 64, nullptr, 0, 1});
  EXPECT_EQ(notified, (std::vector<int16_t>{5, 6, 7}));
  EXPECT_EQ(p.Settings.BlackBalance[2], 7);
}

TEST(BalanceMeasurement, MonoBlackLevelThroughTheFrameDriver) {
  const ModelRecord m = testing::FrameModel(8, true);
  PipelineHost host(m, Size(10, 8, 0, 3));
  Pipeline& p = *host;
  SetRect(p.AbbRectPx, 0, 0, 10, 8);
  std::vector<uint16_t> reported;
  p.Callbacks.AbbDone = [&](const uint16_t* l) { reported.assign(l, l + 3); };
  p.AbbRequest.store(1);
  std::vector<uint8_t> raw(80, 16);
  std::vector<uint8_t> out(10 * 8 + 64);
  PL_ProcessMono(&p, raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
  EXPECT_EQ(reported, (std::vector<uint16_t>{16, 16, 16}));
  EXPECT_EQ(p.AbbRequest.load(), 0);
  EXPECT_EQ(out[0], 0) << "the new level is subtracted from the same frame";
}

TEST(BalanceMeasurement, WhenContinuousWhiteBalanceRuns) {
  win::VirtualClockScope clock;
  const ModelRecord m = testing::FrameModel(8);
  struct Case {
    int32_t continuous;
    const char* pattern;  // over six frames, 1: runs
  };
  for (const Case c : {Case{0, "000000"}, Case{-1, "000000"}, Case{-3, "110110"}, Case{-2, "101010"}}) {
    PipelineHost host(m, Size(4, 4));
    host->Settings.AwbContinuous = c.continuous;
    std::string seen;
    for (int f = 0; f < 6; ++f) seen += AwbDue(*host) ? '1' : '0';
    EXPECT_EQ(seen, c.pattern) << c.continuous;
    host->AwbRequest.store(1);
    EXPECT_TRUE(AwbDue(*host)) << "a request always runs";
    EXPECT_EQ(host->AwbRequest.load(), 0);
  }
  // An interval in milliseconds, on the virtual clock (well after its start).
  clock->Advance(10'000'000'000);
  PipelineHost host(m, Size(4, 4));
  host->Settings.AwbContinuous = 1000;
  host->AwbRequest.store(1);
  EXPECT_TRUE(AwbDue(*host));
  EXPECT_TRUE(AwbDue(*host)) << "after a request the tick is 0: the next frame runs";
  EXPECT_FALSE(AwbDue(*host));
  clock->Advance(999'000'000);
  EXPECT_FALSE(AwbDue(*host));
  clock->Advance(2'000'000);
  EXPECT_TRUE(AwbDue(*host));
}

}  // namespace
}  // namespace ostrel
