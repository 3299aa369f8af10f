// Setting slots whose effect shows in the delivered images or in the calls the
// pipeline makes while it runs: resolution, flips, linear tables, histograms, caller
// hooks, one-shot balances, auxiliary rectangles and level ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/roi.h"
#include "catalogue/trace_capture.h"
#include "device/camera/testing/setting_slots_fixture.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

using Image = std::vector<uint8_t>;

// Event codes seen by the camera's event callback.
struct EventLog {
  std::mutex mutex;
  std::vector<unsigned> codes;
  static void Record(unsigned code, void* ctx) {
    auto* self = static_cast<EventLog*>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->codes.push_back(code);
  }
  bool Seen(unsigned code) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
};

class ImageSlotsTest : public SettingSlotsTest {
 protected:
  void Start() {
    ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &EventLog::Record, nullptr,
                             &events_, nullptr, 0),
              S_OK);
  }
  // Where the bases report to the camera object.
  ImplCallback& Reports() { return *static_cast<TestPlbCamera*>(camera_); }
  // One grey image of the stream, `info` its size.
  Image Pull(FrameInfo* info = nullptr) {
    Image image(64 * 48 * 4);
    FrameInfo got{};
    EXPECT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &got), S_OK);
    image.resize(size_t(got.width) * got.height);
    if (info != nullptr) *info = got;
    return image;
  }
  // The distinct images of a few frames: the simulated camera repeats a short cycle.
  std::vector<Image> KnownImages() {
    std::vector<Image> known;
    for (int i = 0; i < 8; ++i) {
      Image image = Pull();
      if (std::find(known.begin(), known.end(), image) == known.end()) known.push_back(std::move(image));
    }
    return known;
  }
  // Whether one of the next pulled images is `transform` of a known one. Images in
  // flight when a setting changed come first, so a few pulls are allowed.
  bool NextImagesShow(const std::vector<Image>& known, const std::function<Image(const Image&)>& transform) {
    for (int i = 0; i < 10; ++i) {
      const Image image = Pull();
      for (const Image& k : known)
        if (image == transform(k)) return true;
    }
    return false;
  }
  EventLog events_;
};

Image Mirrored(const Image& in, bool horizontal, uint32_t w = 64, uint32_t h = 48) {
  Image out(in.size());
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t sx = horizontal ? w - 1 - x : x, sy = horizontal ? y : h - 1 - y;
      out[size_t(y) * w + x] = in[size_t(sy) * w + sx];
    }
  return out;
}

std::array<uint32_t, 4> RoiOf(ICam* camera) {
  std::array<uint32_t, 4> r{};
  EXPECT_EQ(camera->get_Roi(&r[0], &r[1], &r[2], &r[3]), S_OK);
  return r;
}

// ---- Resolution --------------------------------------------------------------------------

TEST_F(ImageSlotsTest, ResolutionSwitchRebuildsThePipelineAndRestoresItsRegion) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "esize_test.json";
  std::filesystem::remove(file);
  const ExposureEntry table[2] = {{100, 1000000, 10000}, {50, 500000, 5000}};
  ModelRecord record = MakeTestPlbRecord(false, kModelFlagEvenRoi);
  record.expotab = table;
  OpenPlb(record, camsim::PixelEncoding::kRaw8, 8, ";json=" + file.string());

  TraceCapture trace;
  EXPECT_EQ(camera_->put_eSize(2), E_INVALIDARG) << "two preview resolutions";
  EXPECT_TRUE(trace.Contains("put_eSize: bad, 2"));
  EXPECT_EQ(camera_->put_eSize(0), S_OK) << "the current one";

  EXPECT_EQ(camera_->put_Roi(8, 4, 32, 16), S_OK);
  ASSERT_EQ(camera_->put_eSize(1), S_OK);
  uint32_t index = 9;
  ASSERT_EQ(camera_->get_eSize(&index), S_OK);
  EXPECT_EQ(index, 1u);
  int32_t width = 0, height = 0;
  ASSERT_EQ(camera_->get_Size(&width, &height), S_OK);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 24);
  EXPECT_EQ(RoiOf(camera_), (std::array<uint32_t, 4>{0, 0, 32, 24})) << "the old size's region is gone";
  uint32_t lo = 0, hi = 0, def = 0;
  ASSERT_EQ(camera_->get_ExpTimeRange(&lo, &hi, &def), S_OK);
  EXPECT_EQ(lo, 50u);
  EXPECT_EQ(hi, 500000u);
  EXPECT_EQ(def, 5000u);

  // A region of this size is stored for it and comes back with it.
  EXPECT_EQ(camera_->put_Roi(4, 2, 16, 8), S_OK);
  ASSERT_EQ(camera_->put_eSize(0), S_OK);
  EXPECT_EQ(RoiOf(camera_), (std::array<uint32_t, 4>{8, 4, 32, 16}));
  ASSERT_EQ(camera_->put_eSize(1), S_OK);
  EXPECT_EQ(RoiOf(camera_), (std::array<uint32_t, 4>{4, 2, 16, 8}));
  // The size form names the resolution by its dimensions.
  ASSERT_EQ(camera_->put_Size(64, 48), S_OK);
  ASSERT_EQ(camera_->get_eSize(&index), S_OK);
  EXPECT_EQ(index, 0u);
  std::filesystem::remove(file);
}

TEST_F(ImageSlotsTest, ResolutionSwitchNeedsAStoppedCamera) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  TraceCapture trace;
  Start();
  FrameInfo info{};
  Pull(&info);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(camera_->put_eSize(1), E_UNEXPECTED);
  EXPECT_TRUE(trace.Contains("put_eSize: unexpected"));
  ASSERT_EQ(camera_->Stop(), S_OK);
  ASSERT_EQ(camera_->put_eSize(1), S_OK);
  Start();
  Pull(&info);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 24u);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

// ---- Flips and linear tables -------------------------------------------------------------

TEST_F(ImageSlotsTest, FlipsMirrorTheDeliveredImages) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  Start();
  const std::vector<Image> known = KnownImages();
  ASSERT_FALSE(known.empty());
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    // The test means something only when the pattern is not symmetric.
    ASSERT_NE(Mirrored(known[0], horizontal), known[0]);
    const auto put = horizontal ? &ICam::put_HFlip : &ICam::put_VFlip;
    const auto get = horizontal ? &ICam::get_HFlip : &ICam::get_VFlip;
    EXPECT_EQ((camera_->*put)(1), S_OK);
    EXPECT_EQ((camera_->*put)(5), S_FALSE) << "any non-zero value is on";
    int32_t on = 0;
    ASSERT_EQ((camera_->*get)(&on), S_OK);
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(NextImagesShow(known, [&](const Image& k) { return Mirrored(k, horizontal); }));
    EXPECT_EQ((camera_->*put)(0), S_OK);
    ASSERT_EQ((camera_->*get)(&on), S_OK);
    EXPECT_EQ(on, 0);
    EXPECT_EQ((camera_->*get)(nullptr), E_POINTER);
  }
  EXPECT_TRUE(NextImagesShow(known, [](const Image& k) { return k; }));
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(ImageSlotsTest, LinearTableMapsEverySample) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  Start();
  const std::vector<Image> known = KnownImages();
  std::array<uint8_t, 256> invert{};
  for (int i = 0; i < 256; ++i) invert[size_t(i)] = uint8_t(255 - i);
  const auto inverted = [](const Image& k) {
    Image out(k);
    for (uint8_t& v : out) v = uint8_t(255 - v);
    return out;
  };
  ASSERT_EQ(camera_->put_Linear(invert.data(), nullptr), S_OK);
  EXPECT_TRUE(NextImagesShow(known, inverted));
  ASSERT_EQ(camera_->put_Linear(nullptr, nullptr), S_OK);
  EXPECT_TRUE(NextImagesShow(known, [](const Image& k) { return k; }));
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(ImageSlotsTest, ToneTablesOfADeepModelComeInPairs) {
  ModelRecord record = MakeTestPlbRecord(true);
  record.supportcurve = 1;
  OpenPlb(record, camsim::PixelEncoding::kRaw16, 12);
  static std::array<uint8_t, 256> t8{};
  static std::array<uint16_t, 65536> t16{};
  for (auto put : {&ICam::put_Linear, &ICam::put_Curve}) {
    EXPECT_EQ((camera_->*put)(t8.data(), nullptr), E_POINTER);
    EXPECT_EQ((camera_->*put)(nullptr, t16.data()), E_POINTER);
    EXPECT_EQ((camera_->*put)(t8.data(), t16.data()), S_OK);
    EXPECT_EQ((camera_->*put)(nullptr, nullptr), S_OK);
  }
}

TEST_F(ImageSlotsTest, CurveNeedsTheModelsToneCurve) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  static std::array<uint8_t, 256> t8{};
  EXPECT_EQ(camera_->put_Curve(t8.data(), nullptr), E_NOTIMPL);
}

// ---- Histograms and hooks ----------------------------------------------------------------

struct HistogramLog {
  std::mutex mutex;
  std::vector<std::vector<uint32_t>> counts;  // per call, as integers
  std::vector<uint32_t> formats, lengths;
  static void Float(const void* h, uint32_t format, uint32_t length, void* ctx) {
    const float* f = static_cast<const float*>(h);
    std::vector<uint32_t> counts(length);
    for (uint32_t i = 0; i < length; ++i) counts[i] = uint32_t(f[i]);
    Add(ctx, std::move(counts), format, length);
  }
  static void Counts(const void* h, uint32_t format, uint32_t length, void* ctx) {
    const uint32_t* c = static_cast<const uint32_t*>(h);
    Add(ctx, std::vector<uint32_t>(c, c + length), format, length);
  }
  static void Add(void* ctx, std::vector<uint32_t> c, uint32_t format, uint32_t length) {
    auto* self = static_cast<HistogramLog*>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->counts.push_back(std::move(c));
    self->formats.push_back(format);
    self->lengths.push_back(length);
  }
  size_t calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return counts.size();
  }
};

std::vector<uint32_t> HistogramOf(const Image& image) {
  std::vector<uint32_t> h(256, 0);
  for (uint8_t v : image) ++h[v];
  return h;
}

bool IsHistogramOfOne(const std::vector<uint32_t>& h, const std::vector<Image>& known) {
  return std::any_of(known.begin(), known.end(), [&](const Image& k) { return HistogramOf(k) == h; });
}

TEST_F(ImageSlotsTest, HistogramOfTheNextImageComesOnce) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  HistogramLog log;
  EXPECT_EQ(camera_->GetHistogram(&HistogramLog::Float, &log), E_UNEXPECTED) << "not started";
  Start();
  const std::vector<Image> known = KnownImages();
  ASSERT_EQ(camera_->GetHistogram(&HistogramLog::Float, &log), S_OK);
  for (int i = 0; i < 6; ++i) Pull();
  ASSERT_EQ(log.calls(), 1u);
  EXPECT_EQ(log.formats[0], uint32_t(OSTREL_HISTOGRAM_FLOAT4X256));
  ASSERT_EQ(log.lengths[0], 1024u);
  // A grey image: luminance and the three channels are the same histogram, its image's.
  const std::vector<uint32_t> lum(log.counts[0].begin(), log.counts[0].begin() + 256);
  EXPECT_TRUE(IsHistogramOfOne(lum, known));
  for (int c = 1; c < 4; ++c)
    EXPECT_TRUE(std::equal(lum.begin(), lum.end(), log.counts[0].begin() + 256 * c)) << "channel " << c;
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(ImageSlotsTest, HistogramOptionDecidesBetweenTheNextImageAndEveryImage) {
  const struct {
    const char* name;
    int32_t option;  // value given to option 5 before the request
    int32_t kept;    // what the option reads back
    bool every;
  } cases[] = {
      {"option off: the next image only", 0, 0, false},
      {"option on: every image", 1, 1, true},
      {"any non-zero value is on", 7, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
    // Set twice: the value in force is not compared, both answer 0.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(camera_->put_Option(5, c.option), S_OK);
    int32_t kept = -1;
    ASSERT_EQ(camera_->get_Option(5, &kept), S_OK);
    EXPECT_EQ(kept, c.kept);
    Start();
    HistogramLog log;
    ASSERT_EQ(camera_->GetHistogram(&HistogramLog::Float, &log), S_OK);
    // Images already waiting when the request came were not counted.
    for (int i = 0; i < 10; ++i) Pull();
    if (c.every)
      EXPECT_GE(log.calls(), 5u);
    else
      EXPECT_EQ(log.calls(), 1u);
    ASSERT_EQ(camera_->Stop(), S_OK);
    Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
  }
}

TEST_F(ImageSlotsTest, SecondHistogramFormCountsEveryImageUntilRemoved) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  HistogramLog log;
  // Kept before start: the pipeline built at start receives it.
  ASSERT_EQ(camera_->GetHistogramV2(&HistogramLog::Counts, &log), S_OK);
  Start();
  const std::vector<Image> known = KnownImages();
  ASSERT_GE(log.calls(), 8u);
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    for (size_t i = 0; i < log.counts.size(); ++i) {
      EXPECT_EQ(log.formats[i], 8u | 0x8000u) << "8 bits, one grey channel";
      EXPECT_EQ(log.lengths[i], 256u);
      EXPECT_TRUE(IsHistogramOfOne(log.counts[i], known)) << i;
    }
  }
  ASSERT_EQ(camera_->GetHistogramV2(nullptr, nullptr), S_OK);
  Pull();  // an image in flight may still count
  const size_t calls = log.calls();
  for (int i = 0; i < 3; ++i) Pull();
  EXPECT_EQ(log.calls(), calls);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

struct ProcessLog {
  std::mutex mutex;
  std::vector<FrameInfo> infos;
  static void Record(void* image, const FrameInfo* info, void* ctx) {
    auto* self = static_cast<ProcessLog*>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex);
    if (image != nullptr) self->infos.push_back(*info);
  }
};

TEST_F(ImageSlotsTest, ProcessHookSeesEachFrameWithItsSize) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  ProcessLog log;
  ASSERT_EQ(camera_->put_Process(&ProcessLog::Record, &log), S_OK);
  Start();
  for (int i = 0; i < 3; ++i) Pull();
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_GE(log.infos.size(), 3u);
    for (const FrameInfo& info : log.infos) {
      EXPECT_EQ(info.width, 64u);
      EXPECT_EQ(info.height, 48u);
      EXPECT_EQ(info.flag & OSTREL_FRAMEINFO_FLAG_STILL, 0u);
    }
  }
  ASSERT_EQ(camera_->Stop(), S_OK);
}

struct DemosaicLog {
  std::mutex mutex;
  int calls = 0;
  int32_t bits = 0, width = 0, height = 0;
  uint8_t pixel_format = 0xFF;
  // Fills the three output channels with one grey level in place of a demosaic.
  static void Fill(uint32_t, int32_t bits, int32_t width, int32_t height, const void* input, void* output,
                   uint8_t pixel_format, void* ctx) {
    auto* self = static_cast<DemosaicLog*>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->calls;
    self->bits = bits;
    self->width = width;
    self->height = height;
    self->pixel_format = pixel_format;
    if (input != nullptr && output != nullptr) std::fill_n(static_cast<uint8_t*>(output), size_t(width) * height * 3, 100);
  }
};

TEST_F(ImageSlotsTest, CallersDemosaicReplacesThePipelinesOwn) {
  PlbSettings().output_format = 0;  // RGB24
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  DemosaicLog log;
  ASSERT_EQ(camera_->put_Demosaic(&DemosaicLog::Fill, &log), S_OK);
  Start();
  const auto uniform = [&] {
    std::vector<uint8_t> image(64 * 48 * 3);
    FrameInfo info{};
    EXPECT_EQ(camera_->PullImageWait(3000, image.data(), 24, 0, &info), S_OK);
    return std::all_of(image.begin(), image.end(), [&](uint8_t v) { return v == image[0]; });
  };
  EXPECT_TRUE(uniform()) << "every sample from the caller's grey";
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_GE(log.calls, 1);
    EXPECT_EQ(log.bits, 8);
    EXPECT_EQ(log.width, 64);
    EXPECT_EQ(log.height, 48);
    EXPECT_EQ(log.pixel_format, 0) << "RAW8";
  }
  ASSERT_EQ(camera_->put_Demosaic(nullptr, nullptr), S_OK);
  bool own = false;
  for (int i = 0; i < 5 && !own; ++i) own = !uniform();
  EXPECT_TRUE(own) << "the pipeline demosaics the pattern again";
  ASSERT_EQ(camera_->Stop(), S_OK);
}

// ---- One-shot balances -------------------------------------------------------------------

struct BlackLog {
  std::mutex mutex;
  std::vector<std::array<uint16_t, 3>> levels;
  static void Record(const uint16_t level[3], void* ctx) {
    auto* self = static_cast<BlackLog*>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->levels.push_back({level[0], level[1], level[2]});
  }
  size_t calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return levels.size();
  }
};

TEST_F(ImageSlotsTest, BlackBalanceOnceReportsTheMeasuredLevels) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  BlackLog log;
  EXPECT_EQ(camera_->AbbOnce(&BlackLog::Record, &log), E_UNEXPECTED) << "not started";
  Start();
  Pull();
  ASSERT_EQ(camera_->AbbOnce(&BlackLog::Record, &log), S_OK);
  for (int i = 0; i < 10 && log.calls() == 0; ++i) Pull();
  ASSERT_EQ(log.calls(), 1u);
  uint16_t now[3] = {};
  ASSERT_EQ(camera_->get_BlackBalance(now), S_OK);
  EXPECT_EQ(log.levels[0], (std::array<uint16_t, 3>{now[0], now[1], now[2]}));
  EXPECT_TRUE(events_.Seen(OSTREL_EVENT_BLACK));
  for (int i = 0; i < 3; ++i) Pull();
  EXPECT_EQ(log.calls(), 1u) << "once";
  ASSERT_EQ(camera_->Stop(), S_OK);
}

struct GainLog {
  std::atomic<int> calls{0};
  std::array<int32_t, 3> gains{};
  static void Record(const int32_t gain[3], void* ctx) {
    auto* self = static_cast<GainLog*>(ctx);
    self->gains = {gain[0], gain[1], gain[2]};
    self->calls.fetch_add(1);
  }
};

TEST_F(ImageSlotsTest, WhiteBalanceOnceByRgbGains) {
  PlbSettings().output_format = 0;  // RGB24: a colour model has no grey pipeline
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8, ";wb=rgb");
  GainLog log;
  EXPECT_EQ(camera_->AwbInit(&GainLog::Record, &log), E_UNEXPECTED) << "not started";
  Start();
  std::vector<uint8_t> image(64 * 48 * 4);
  FrameInfo info{};
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 24, 0, &info), S_OK);
  EXPECT_EQ(camera_->AwbOnce([](int32_t, int32_t, void*) {}, nullptr), E_NOTIMPL) << "RGB-gain mode";
  ASSERT_EQ(camera_->AwbInit(&GainLog::Record, &log), S_OK);
  for (int i = 0; i < 10 && log.calls.load() == 0; ++i)
    ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 24, 0, &info), S_OK);
  ASSERT_EQ(log.calls.load(), 1);
  int32_t gains[3] = {};
  ASSERT_EQ(camera_->get_WhiteBalanceGain(gains), S_OK);
  EXPECT_EQ(log.gains, (std::array<int32_t, 3>{gains[0], gains[1], gains[2]}));
  EXPECT_TRUE(events_.Seen(OSTREL_EVENT_WBGAIN));
  // A new stream does not report to the completion the last one was given.
  ASSERT_EQ(camera_->Stop(), S_OK);
  Start();
  Reports().OnWhiteBalance(gains);
  EXPECT_EQ(log.calls.load(), 1);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

struct TempTintLog {
  std::atomic<int> calls{0};
  std::atomic<int32_t> temp{0}, tint{0};
  static void Record(int32_t temp, int32_t tint, void* ctx) {
    auto* self = static_cast<TempTintLog*>(ctx);
    self->temp = temp;
    self->tint = tint;
    self->calls.fetch_add(1);
  }
};

TEST_F(ImageSlotsTest, WhiteBalanceOnceByTemperatureAndTint) {
  PlbSettings().output_format = 0;  // RGB24
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8, ";wb=temptint");
  TempTintLog log;
  Start();
  std::vector<uint8_t> image(64 * 48 * 4);
  FrameInfo info{};
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 24, 0, &info), S_OK);
  EXPECT_EQ(camera_->AwbInit([](const int32_t*, void*) {}, nullptr), E_NOTIMPL) << "temperature/tint mode";
  ASSERT_EQ(camera_->AwbOnce(&TempTintLog::Record, &log), S_OK);
  for (int i = 0; i < 10 && log.calls.load() == 0; ++i)
    ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 24, 0, &info), S_OK);
  ASSERT_EQ(log.calls.load(), 1);
  int32_t temp = 0, tint = 0;
  ASSERT_EQ(camera_->get_TempTint(&temp, &tint), S_OK);
  EXPECT_EQ(log.temp.load(), temp);
  EXPECT_EQ(log.tint.load(), tint);
  EXPECT_TRUE(events_.Seen(OSTREL_EVENT_TEMPTINT));
  // The camera's own report after a restart finds no completion.
  ASSERT_EQ(camera_->Stop(), S_OK);
  Start();
  Reports().OnTempTint(6500, 0);
  EXPECT_EQ(log.calls.load(), 1);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(ImageSlotsTest, WhiteBalanceOnceRefusals) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8, ";wb=temptint");
  Start();
  // A monochrome model has no white balance, started or not.
  EXPECT_EQ(camera_->AwbOnce([](int32_t, int32_t, void*) {}, nullptr), E_NOTIMPL);
  EXPECT_EQ(camera_->AwbInit([](const int32_t*, void*) {}, nullptr), E_NOTIMPL);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

// ---- Auxiliary rectangles ----------------------------------------------------------------

bool operator==(const OstrelRect& a, const OstrelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ImageSlotsTest, AuxiliaryRectanglesMustLieInTheFrame) {
  PlbSettings().output_format = 0;  // RGB24: a colour model has no grey pipeline
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  using Put = HRESULT (ICam::*)(const OstrelRect*);
  using Get = HRESULT (ICam::*)(OstrelRect*);
  const struct {
    const char* what;
    Put put;
    Get get;
  } slots[] = {
      {"white", &ICam::put_AWBAuxRect, &ICam::get_AWBAuxRect},
      {"exposure", &ICam::put_AEAuxRect, &ICam::get_AEAuxRect},
      {"black", &ICam::put_ABBAuxRect, &ICam::get_ABBAuxRect},
  };
  const struct {
    OstrelRect rect;
    bool fits;
  } rects[] = {
      {{0, 0, 64, 48}, true},   {{10, 6, 30, 20}, true},  {{10, 6, 10, 20}, false},
      {{10, 6, 9, 20}, false},  {{-2, 0, 8, 8}, false},   {{0, 0, 65, 48}, false},
      {{0, 0, 64, 49}, false},  {{0, 8, 8, 8}, false},
  };
  for (const auto& slot : slots) {
    OstrelRect kept{};
    for (const auto& c : rects) {
      EXPECT_EQ((camera_->*slot.put)(&c.rect), c.fits ? S_OK : E_INVALIDARG)
          << slot.what << " " << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
      if (c.fits) kept = c.rect;
      OstrelRect got{};
      ASSERT_EQ((camera_->*slot.get)(&got), S_OK);
      EXPECT_TRUE(got == kept) << slot.what << ": a refused rectangle leaves the last one";
    }
    EXPECT_EQ((camera_->*slot.put)(nullptr), E_POINTER);
    EXPECT_EQ((camera_->*slot.get)(nullptr), E_POINTER);
  }
  // The combined slot sets all three, answers 1, and reads the white-balance one.
  const OstrelRect all{2, 4, 20, 24};
  EXPECT_EQ(camera_->put_AuxRect(&all), S_FALSE);
  for (const auto& slot : slots) {
    OstrelRect got{};
    ASSERT_EQ((camera_->*slot.get)(&got), S_OK);
    EXPECT_TRUE(got == all) << slot.what;
  }
  OstrelRect got{};
  ASSERT_EQ(camera_->get_AuxRect(&got), S_OK);
  EXPECT_TRUE(got == all);
}

TEST_F(ImageSlotsTest, WhiteBalanceRectangleOfAMonochromeModel) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const OstrelRect r{0, 0, 8, 8};
  OstrelRect got{};
  EXPECT_EQ(camera_->put_AWBAuxRect(&r), E_NOTIMPL);
  EXPECT_EQ(camera_->get_AWBAuxRect(&got), E_NOTIMPL);
  EXPECT_EQ(camera_->put_AEAuxRect(&r), S_OK);
  EXPECT_EQ(camera_->put_ABBAuxRect(&r), S_OK);
}

TEST_F(ImageSlotsTest, ExposureRectangleShownInvertsItInEveryFourthImage) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const OstrelRect r{8, 8, 24, 24};
  ASSERT_EQ(camera_->put_AEAuxRect(&r), S_OK);
  int32_t on = -1;
  ASSERT_EQ(camera_->get_AEAuxRectShow(&on), S_OK);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(camera_->put_AEAuxRectShow(1), S_OK);
  ASSERT_EQ(camera_->get_AEAuxRectShow(&on), S_OK);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(camera_->get_AEAuxRectShow(nullptr), E_POINTER);
  Start();
  const std::vector<Image> known = KnownImages();  // some of them marked
  ASSERT_EQ(camera_->put_AEAuxRectShow(0), S_OK);
  const std::vector<Image> plain = KnownImages();
  // Every marked image is a plain one with the rectangle's samples inverted; the
  // rows may be counted from either end of the image, as images may be bottom-up.
  size_t marked = 0;
  for (const Image& k : known) {
    if (std::find(plain.begin(), plain.end(), k) != plain.end()) continue;
    ++marked;
    const bool explained = std::any_of(plain.begin(), plain.end(), [&](const Image& p) {
      for (bool bottom_up : {false, true}) {
        Image m(p);
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) {
            const int row = bottom_up ? 47 - y : y;
            m[size_t(row) * 64 + size_t(x)] = uint8_t(255 - m[size_t(row) * 64 + size_t(x)]);
          }
        if (m == k) return true;
      }
      return false;
    });
    EXPECT_TRUE(explained);
  }
  EXPECT_GT(marked, 0u);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

// ---- Level ranges, LED and region position ------------------------------------------------

TEST_F(ImageSlotsTest, LevelRangeV2ChecksTheAlignment) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const uint16_t low[4] = {10, 20, 30, 40}, high[4] = {200, 210, 220, 230};
  const struct {
    OstrelRect rect;
    HRESULT result;
  } cases[] = {
      {{2, 0, 18, 8}, E_INVALIDARG},  // left not a multiple of 4
      {{4, 0, 10, 8}, E_INVALIDARG},  // width 6
      {{4, 0, 20, 8}, S_OK},
  };
  for (const auto& c : cases) EXPECT_EQ(camera_->put_LevelRangeV2(0, &c.rect, low, high), c.result) << c.rect.left;
  uint16_t mode = 9, lo[4] = {}, hi[4] = {};
  OstrelRect rect{};
  ASSERT_EQ(camera_->get_LevelRangeV2(&mode, &rect, lo, hi), S_OK);
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(std::equal(low, low + 4, lo));
  EXPECT_TRUE(std::equal(high, high + 4, hi));
  EXPECT_EQ(camera_->get_LevelRangeV2(nullptr, &rect, lo, hi), E_POINTER);
}

TEST_F(ImageSlotsTest, AutomaticLevelRangeNeedsAStartedCamera) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  EXPECT_EQ(camera_->LevelRangeAuto(), E_UNEXPECTED);
  Start();
  const std::vector<Image> known = KnownImages();
  ASSERT_EQ(camera_->LevelRangeAuto(), S_OK);
  uint16_t lo[4] = {}, hi[4] = {};
  ASSERT_EQ(camera_->get_LevelRange(lo, hi), S_OK);
  // The grey range now lies inside the samples the images hold.
  uint8_t least = 255, most = 0;
  for (const Image& k : known) {
    least = std::min(least, *std::min_element(k.begin(), k.end()));
    most = std::max(most, *std::max_element(k.begin(), k.end()));
  }
  EXPECT_LT(lo[3], hi[3]);
  EXPECT_GE(lo[3], least);
  EXPECT_LE(hi[3], most);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(ImageSlotsTest, LedStateReachesTheCamera) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const size_t mark = cameras_.back()->trace().Mark();
  ASSERT_EQ(camera_->put_LEDState(2, 1, 500), S_OK);
  const std::vector<camsim::Op> ops = cameras_.back()->trace().Since(mark);
  const bool sent = std::any_of(ops.begin(), ops.end(), [](const camsim::Op& op) {
    return op.request == 0xED && op.wire_value == 500 && op.wire_index == 0x0201;
  });
  EXPECT_TRUE(sent);
  EXPECT_EQ(camera_->put_LEDState(0x102, 1, 500), E_INVALIDARG) << "no LED index above a byte";
}

TEST_F(ImageSlotsTest, BlackBalanceIsLoggedOnce) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  const uint16_t levels[3] = {5, 5, 5};
  ASSERT_EQ(camera_->put_BlackBalance(levels), S_OK);
  EXPECT_EQ(trace.Count("PL_SetBlackBalance: 5, 5, 5"), 1u);
}

TEST_F(ImageSlotsTest, SlotsWithoutAPipeline) {
  UseRecords({MakeTestRecord()});
  camera_ = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera_, nullptr);
  int32_t on = 0;
  OstrelRect r{0, 0, 8, 8};
  EXPECT_EQ(camera_->put_HFlip(1), E_UNEXPECTED);
  EXPECT_EQ(camera_->get_VFlip(&on), E_UNEXPECTED);
  EXPECT_EQ(camera_->put_AEAuxRect(&r), E_UNEXPECTED);
  EXPECT_EQ(camera_->get_AuxRect(&r), E_UNEXPECTED);
  EXPECT_EQ(camera_->put_AEAuxRectShow(1), E_UNEXPECTED);
  EXPECT_EQ(camera_->put_eSize(1), E_NOTIMPL);
  EXPECT_EQ(camera_->put_eSize(2), E_INVALIDARG);
}

}  // namespace
}  // namespace ostrel::testing
