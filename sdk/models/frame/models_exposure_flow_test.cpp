// Exposure and gain act on the simulated cameras' picture, through the exported C API
// the way a program sets them: on every record whose simulated camera decodes the
// exposure and gain its driver programs, the chart's grey ground doubles with the
// exposure time and with the gain until it saturates, and the library's auto exposure
// brings the picture to its target. Frames are pulled raw, as the sensor sent them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "camsim/exposure_rows.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "camsim/test_chart.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driven_records.h"
#include "ostrel.h"
#include "win/event.h"

namespace ostrel {
namespace {

void IgnoreEvent(unsigned, void*) {}

constexpr int32_t kRawOption = 4;
constexpr int32_t kBitDepthOption = 6;
constexpr uint32_t kFullScale = 255;
// The chart's ground, a quarter of full scale: 64 at the defaults.
constexpr double kGroundAtDefaults = camsim::kChartGround * kFullScale;


bool DecodesExposure(const camsim::Profile& p) {
  if (p.frame == nullptr) return false;
  const camsim::FrameProfile f = camsim::FrameWithExposure(p);
  return f.reference_exposure_ticks != 0 && f.exposure.DecodesExposure();
}
bool DecodesGain(const camsim::Profile& p) {
  return p.frame != nullptr && camsim::FrameWithExposure(p).exposure.DecodesGain();
}

// A driven record and the simulated camera that plays it ("SIM-<key>" under the
// record's product id, else the row's further profiles under it).
struct RecordCamera {
  size_t index = 0;
  std::string key;
  const camsim::Profile* profile = nullptr;
};

std::vector<RecordCamera> DrivenRecords() {
  std::vector<RecordCamera> out;
  testing::ForEachDrivenRecord([&](size_t i, const ModelRecord& r, const std::string& key) {
    if (const camsim::Profile* p = testing::ProfileOf(camsim::FactsFolders(), key, r)) out.push_back({i, key, p});
  });
  return out;
}

const std::vector<RecordCamera>& Records() {
  static const std::vector<RecordCamera> records = DrivenRecords();
  return records;
}

// ---- How far the forms reach ----

// Every driven simulated camera decodes the exposure its driver programs; the figures
// are printed so a run shows how far the forms reach.
TEST(ModelsExposureCoverage, EverySimulatedCameraDecodesItsExposure) {
  std::set<std::string> decoding, undecoded, decoding_keys;
  for (const RecordCamera& rc : Records()) {
    const bool decodes = DecodesExposure(*rc.profile);
    (decodes ? decoding : undecoded).insert(std::string(rc.profile->model));
    if (decodes) decoding_keys.insert(rc.key);
  }
  std::printf("exposure decoded: %zu simulated cameras of %zu families; without a form: %zu\n", decoding.size(),
              decoding_keys.size(), undecoded.size());
  for (const std::string& model : undecoded) std::printf("  %s\n", model.c_str());
  // A camera added without its form would show the chart at one light whatever it is set to.
  EXPECT_TRUE(undecoded.empty()) << undecoded.size() << " simulated cameras ignore their exposure";
  for (const char* key : {"M15B2", "M15D3", "M1541", "M1558", "M15D0", "M157C", "M157E", "M1582", "M15AE", "M1435",
                          "M1487", "M14C8", "M1519", "M146F", "M1449", "M1375", "M1002", "M10C6", "M155C"}) {
    EXPECT_TRUE(decoding_keys.contains(key)) << key;
  }
}

// ---- Through the exports ----

class ModelsExposureFlowTest : public DriverCameraFixture {
 protected:
  using Handle = std::unique_ptr<OstrelCamera, void (*)(HOstrel)>;

  // Plugs `rc`'s camera as a live camera without bar or noise and opens it in raw mode
  // (in two-byte samples with `deep`), on a region small enough to keep the largest
  // sensors cheap unless `whole`; `h` stays empty on failure.
  void OpenRaw(const RecordCamera& rc, camsim::SimCamera*& cam, Handle& h, bool whole = false, bool deep = false) {
    cam = &sim.Plug(*rc.profile, camsim::Frames::kLiveStatic);
    const std::optional<std::string> id = EnumeratedId(*Models().at(rc.index));
    ASSERT_TRUE(id.has_value()) << rc.profile->model;
    h.reset(Ostrel_Open(id->c_str()));
    ASSERT_NE(h, nullptr) << rc.profile->model;
    ASSERT_EQ(Ostrel_put_Option(h.get(), kRawOption, 1), S_OK);
    if (deep) {
      ASSERT_EQ(Ostrel_put_Option(h.get(), kBitDepthOption, 1), S_OK);
    }
    // Some records start with auto exposure on: the exposure here is the test's own.
    ASSERT_EQ(Ostrel_put_AutoExpoEnable(h.get(), 0), S_OK);
    int32_t width = 0, height = 0;
    ASSERT_EQ(Ostrel_get_Size(h.get(), &width, &height), S_OK);
    const uint32_t w = std::min<uint32_t>(320, uint32_t(width)), hgt = std::min<uint32_t>(240, uint32_t(height));
    if (!whole) {
      // At the picture's bottom-left, where the chart is ground: a sensor that crops in
      // software or places its window shows it there, one whose window the simulator
      // cannot place draws the whole chart into it, its ground below the ramps.
      ASSERT_EQ(Ostrel_put_Roi(h.get(), 0, (uint32_t(height) - hgt) & ~1u, w, hgt), S_OK);
    }
    image_.resize(size_t(whole ? width : w) * size_t(whole ? height : hgt) * 2);
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h.get(), &IgnoreEvent, nullptr), S_OK);
  }

  // OpenRaw on the whole picture of the camera simulated as `model`.
  void OpenWholeRaw(std::string_view model, camsim::SimCamera*& cam, Handle& h) {
    const auto rc = std::find_if(Records().begin(), Records().end(),
                                 [&](const RecordCamera& r) { return r.profile->model == model; });
    ASSERT_NE(rc, Records().end()) << model;
    OpenRaw(*rc, cam, h, true);
  }

  // The mean of the fraction rectangle [x0, x1) x [y0, y1) of the newest frame, after
  // the frames already under way when a setting changed have gone by; -1 without frames.
  double Mean(HOstrel h, float x0, float y0, float x1, float y1, int settle = 3) {
    FrameInfo info{};
    for (int i = 0; i < settle; ++i) {
      // Rows top-down (a pitch of -1), as the chart is drawn.
      if (Ostrel_WaitImageV4(h, 20000, image_.data(), 0, 8, -1, &info) != S_OK) return -1;
    }
    const uint32_t w = info.width, hgt = info.height;
    // A raw frame keeps the sensor's samples, two bytes each (little-endian) past 8 bits;
    // they are read at 8 bits, as the library's 8-bit output shifts them. A UYVY frame
    // has two bytes a pixel, chroma then luma: its picture is the luma.
    uint32_t fourcc = 0, bits = 0;
    if (Ostrel_get_RawFormat(h, &fourcc, &bits) != S_OK) return -1;
    constexpr uint32_t kUyvy = 0x59565955;
    const auto sample = [&](size_t i) {
      if (fourcc == kUyvy) return double(image_[2 * i + 1]);
      return bits <= 8 ? double(image_[i]) : double((image_[2 * i] | image_[2 * i + 1] << 8) >> (bits - 8));
    };
    double sum = 0;
    size_t n = 0;
    for (uint32_t y = uint32_t(y0 * hgt); y < uint32_t(y1 * hgt); ++y) {
      for (uint32_t x = uint32_t(x0 * w); x < uint32_t(x1 * w); ++x, ++n) sum += sample(size_t(y) * w + x);
    }
    return n == 0 ? -1 : sum / double(n);
  }
  // The grey ground below the ramps, clear of every feature, also where a sensor's
  // window starts a few rows into the chart.
  double Ground(HOstrel h) { return Mean(h, 0.10f, 0.75f, 0.80f, 0.95f); }

  std::vector<uint8_t> image_;
};

// What a step of `factor` does to the ground: that much brighter while below full
// scale, else full scale; a problem is named for each step that goes otherwise.
void ExpectScaled(std::vector<std::string>& problems, const std::string& what, double before, double after,
                  double factor) {
  const double want = std::min(factor * before, double(kFullScale));
  // Both readings are rounded to whole levels (1.5 between them), and a sensor exposes
  // whole lines, which on slow lines puts a step a few percent off the time asked for.
  if (std::abs(after - want) > 1.5 + 0.03 * want) {
    problems.push_back(what + ": " + std::to_string(before) + " -> " + std::to_string(after) + " (want " +
                       std::to_string(want) + ")");
  }
}

// The simulated cameras that decode exposure or gain, one record each (records that
// share a product id are one camera to the simulator), in slices of every kSlices-th
// camera: each slice is a case of its own, so the cases spread over the test's shards.
constexpr size_t kSlices = 12;
const std::vector<RecordCamera>& DecodingCameras() {
  static const std::vector<RecordCamera> cameras = [] {
    std::vector<RecordCamera> out;
    std::set<const camsim::Profile*> seen;
    for (const RecordCamera& rc : Records()) {
      if ((DecodesExposure(*rc.profile) || DecodesGain(*rc.profile)) && seen.insert(rc.profile).second) {
        out.push_back(rc);
      }
    }
    return out;
  }();
  return cameras;
}

class ModelsExposureDoublingTest : public ModelsExposureFlowTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ModelsExposureDoublingTest, DoublingExposureOrGainDoublesTheGroundUntilItSaturates) {
  size_t exposures = 0, gains = 0;
  for (size_t i = GetParam(); i < DecodingCameras().size(); i += kSlices) {
    const RecordCamera& rc = DecodingCameras()[i];
    const bool exposure = DecodesExposure(*rc.profile), gain = DecodesGain(*rc.profile);
    SCOPED_TRACE(std::string(rc.profile->model) + " (record " + std::to_string(rc.index) + ")");
    camsim::SimCamera* cam = nullptr;
    Handle h(nullptr, &Ostrel_Close);
    OpenRaw(rc, cam, h);
    if (!h) continue;
    std::vector<std::string> problems;
    // At its defaults a camera shows the chart as drawn.
    const double defaults = Ground(h.get());
    EXPECT_NEAR(defaults, kGroundAtDefaults, 1.5);
    uint16_t gmin = 0, gmax = 0, gdef = 0;
    ASSERT_EQ(Ostrel_get_ExpoAGainRange(h.get(), &gmin, &gmax, &gdef), S_OK);
    uint32_t t0 = 0;
    ASSERT_EQ(Ostrel_get_ExpoTime(h.get(), &t0), S_OK);
    uint32_t tmin = 0, tmax = 0, tdef = 0;
    ASSERT_EQ(Ostrel_get_ExpTimeRange(h.get(), &tmin, &tmax, &tdef), S_OK);
    // A quarter of the default time, doubled five times: 16, 32, 64, 128, then full scale
    // (four times the default reaches it within a twin's rounding, eight times beyond),
    // the steps a camera's range allows.
    double before = -1;
    uint32_t real_before = 0;
    for (uint32_t t = t0 / 4; exposure && t <= 8 * t0; t *= 2) {
      if (t < tmin || t > tmax) continue;
      ASSERT_EQ(Ostrel_put_ExpoTime(h.get(), t), S_OK);
      const double now = Ground(h.get());
      uint32_t real = 0;
      ASSERT_EQ(Ostrel_get_RealExpoTime(h.get(), &real), S_OK);
      if (before >= 0) {
        ExpectScaled(problems, "exposure " + std::to_string(t) + " us (really " + std::to_string(real) + ")", before,
                     now, double(real) / double(real_before));
      }
      before = now;
      real_before = real;
    }
    if (exposure) {
      if (4 * t0 <= tmax) EXPECT_EQ(before, double(kFullScale)) << "four times the default exposure saturates";
      ++exposures;
    }
    // The gain at the default time: 64, 128, then full scale.
    ASSERT_EQ(Ostrel_put_ExpoTime(h.get(), t0), S_OK);
    before = -1;
    for (uint32_t g = gdef; gain && g <= std::min<uint32_t>(4 * gdef, gmax); g *= 2) {
      ASSERT_EQ(Ostrel_put_ExpoAGain(h.get(), uint16_t(g)), S_OK);
      const double now = Ground(h.get());
      if (before >= 0) ExpectScaled(problems, "gain " + std::to_string(g) + " %", before, now, 2);
      before = now;
    }
    std::string text;
    for (const std::string& p : problems) text += "\n  " + p;
    EXPECT_EQ(text, "");
    EXPECT_EQ(Ostrel_Stop(h.get()), S_OK);
    h.reset();
    sim.Unplug(*cam);
    if (gain) ++gains;
  }
  EXPECT_GT(exposures, 0u);
  EXPECT_GT(gains, 0u);
  std::printf("simulated cameras of this slice whose exposure was doubled: %zu; whose gain was: %zu\n", exposures,
              gains);
}
INSTANTIATE_TEST_SUITE_P(Slices, ModelsExposureDoublingTest, ::testing::Range<size_t>(0, kSlices));

// Auto exposure on SIM-M15B2 brings what it measures (the middle fifth of the picture each
// way, the library's default rectangle) to its target, from far too dark and from far too
// bright a start.
TEST_F(ModelsExposureFlowTest, AutoExposureReachesItsTargetFromADarkAndABrightStart) {
  const auto rc = std::find_if(Records().begin(), Records().end(),
                               [](const RecordCamera& r) { return r.profile->model == "SIM-M15B2"; });
  ASSERT_NE(rc, Records().end());
  for (const uint32_t start : {100u, 200000u}) {
    SCOPED_TRACE("start at " + std::to_string(start) + " us");
    camsim::SimCamera* cam = nullptr;
    Handle h(nullptr, &Ostrel_Close);
    // The whole picture: the rectangle auto exposure measures lies in it.
    OpenRaw(*rc, cam, h, true);
    if (!h) return;
    uint16_t target = 0;
    ASSERT_EQ(Ostrel_get_AutoExpoTarget(h.get(), &target), S_OK);
    ASSERT_EQ(Ostrel_put_ExpoTime(h.get(), start), S_OK);
    const double first = Mean(h.get(), 0.4f, 0.4f, 0.6f, 0.6f);
    EXPECT_GT(std::abs(first - target), 40.0) << "the start is far from the target";
    ASSERT_EQ(Ostrel_put_AutoExpoEnable(h.get(), 1), S_OK);
    double mean = first;
    for (int i = 0; i < 60 && std::abs(mean - target) > 6; ++i) mean = Mean(h.get(), 0.4f, 0.4f, 0.6f, 0.6f, 2);
    // Settled: it stays there.
    for (int i = 0; i < 3; ++i) {
      mean = Mean(h.get(), 0.4f, 0.4f, 0.6f, 0.6f, 2);
      EXPECT_NEAR(mean, target, 6.0) << "frame " << i << " after settling";
    }
    uint32_t time = 0;
    ASSERT_EQ(Ostrel_get_ExpoTime(h.get(), &time), S_OK);
    std::printf("auto exposure from %u us: %.1f after %.1f at %u us\n", start, mean, first, time);
    EXPECT_EQ(Ostrel_Stop(h.get()), S_OK);
    h.reset();
    sim.Unplug(*cam);
  }
}

// In two-byte raw samples a camera shows the chart as drawn at the depth it reports: the
// marker's stem white on the quarter-scale ground, no sample beyond the depth. The CCD
// boards of the 32-bit registers and SIM-M1592 report 14 bits and once sent samples of
// 16, four times as bright; the short-wave infrared five start in 14-bit samples too;
// the two-byte CCD boards of 8-bit start report the 12 bits of their records and once
// sent 16. Their exposure is a count of lines, which are longer in two-byte samples, so
// their ground is darker than at the 8-bit defaults.
TEST_F(ModelsExposureFlowTest, TwoByteRawSamplesShowTheChartAtTheReportedDepth) {
  const struct {
    const char* model;
    uint32_t bits;
    bool switched;  // the camera starts in bytes: the test asks for two-byte samples
  } kCases[] = {{"SIM-M101B", 14, false}, {"SIM-M1592", 14, false}, {"SIM-M15AA", 14, false},
                {"SIM-M8309", 12, true},  {"SIM-M814D", 12, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    const auto rc = std::find_if(Records().begin(), Records().end(),
                                 [&](const RecordCamera& r) { return r.profile->model == c.model; });
    ASSERT_NE(rc, Records().end());
    camsim::SimCamera* cam = nullptr;
    Handle h(nullptr, &Ostrel_Close);
    OpenRaw(*rc, cam, h, true, c.switched);
    if (!h) return;
    uint32_t fourcc = 0, bits = 0;
    ASSERT_EQ(Ostrel_get_RawFormat(h.get(), &fourcc, &bits), S_OK);
    EXPECT_EQ(bits, c.bits);
    const double ground = Ground(h.get());
    if (c.switched) {
      EXPECT_GT(ground, 8.0);
    } else {
      EXPECT_NEAR(ground, kGroundAtDefaults, 1.5);
    }
    uint32_t largest = 0;
    for (size_t i = 0; i + 1 < image_.size(); i += 2) largest = std::max<uint32_t>(largest, image_[i] | image_[i + 1] << 8);
    EXPECT_LT(largest, 1u << c.bits);
    const camsim::ChartPatch& stem = camsim::kChartMarker[0];
    // The stem's middle, clear of its edges' rounding to whole pixels.
    EXPECT_GT(Mean(h.get(), stem.x0 + 0.01f, stem.y0 + 0.05f, stem.x1 - 0.01f, stem.y1 - 0.05f), 2 * ground);
    EXPECT_EQ(Ostrel_Stop(h.get()), S_OK);
    h.reset();
    sim.Unplug(*cam);
  }
}

// SIM-M15B6 and its USB 2 twin send each line as two half-lines, from the sensor's corners
// inward, and each 8-bit half-line as its four taps read it; the library puts them back,
// so at the defaults a region at the picture's top-left shows the chart as drawn over the
// lines the camera sends whole: raw, every sample; raw and in RGB, the marker white on the
// quarter-scale ground where the chart draws them. So do the 10-bit samples, whose
// half-lines keep their order (they were once sent as 16-bit samples, 64 times as bright
// as the depth the library reports). Pulled as a program pulls them, on the image event.
TEST_F(ModelsExposureFlowTest, TheQuadrantCameraShowsTheChartWhereItIsDrawn) {
  // A region of whole alignment steps (256 columns, 32 rows) holding the marker.
  constexpr uint32_t kLine = 27200, kWidth = 6400, kHeight = 256;
  struct Area {
    const char* what;
    float x0, y0, x1, y1;  // fractions of the lines sent
    double level;
  };
  const Area kAreas[] = {
      {"stem", 0.06f, 0.10f, 0.08f, 0.35f, kFullScale},
      {"top arm", 0.10f, 0.06f, 0.21f, 0.10f, kFullScale},
      {"middle arm", 0.10f, 0.21f, 0.16f, 0.25f, kFullScale},
      {"ground left of the stem", 0.01f, 0.10f, 0.04f, 0.95f, kGroundAtDefaults},
      {"ground between the arms", 0.10f, 0.13f, 0.16f, 0.18f, kGroundAtDefaults},
      {"ground below the marker", 0.06f, 0.45f, 0.22f, 0.50f, kGroundAtDefaults}};
  win::Event arrived(win::Event::ResetMode::kAuto);
  const auto on_event = [](unsigned event, void* ctx) {
    if (event == OSTREL_EVENT_IMAGE) static_cast<win::Event*>(ctx)->Set();
  };
  // Each camera opens in one mode: its frame buffers, of the whole sensor, are costly
  // under the sanitizer.
  const struct {
    const char* model;
    bool raw;
    bool deep;
  } kCases[] = {{"SIM-M15B6", true, false}, {"SIM-M15B6-USB2", false, false}, {"SIM-M15B6", true, true}};
  for (const auto& c : kCases) {
    const bool raw = c.raw;
    SCOPED_TRACE(std::string(c.model) + (raw ? " raw" : " RGB") + (c.deep ? " 10-bit" : ""));
    const auto rc = std::find_if(Records().begin(), Records().end(),
                                 [&](const RecordCamera& r) { return r.profile->model == c.model; });
    ASSERT_NE(rc, Records().end());
    camsim::SimCamera* cam = &sim.Plug(*rc->profile, camsim::Frames::kLiveStatic);
    const std::optional<std::string> id = EnumeratedId(*Models().at(rc->index));
    ASSERT_TRUE(id.has_value());
    Handle h(Ostrel_Open(id->c_str()), &Ostrel_Close);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Ostrel_put_Option(h.get(), kRawOption, raw ? 1 : 0), S_OK);
    ASSERT_EQ(Ostrel_put_Option(h.get(), kBitDepthOption, c.deep ? 1 : 0), c.deep ? S_OK : S_FALSE);
    ASSERT_EQ(Ostrel_put_AutoExpoEnable(h.get(), 0), S_OK);
    ASSERT_EQ(Ostrel_put_Roi(h.get(), 0, 0, kWidth, kHeight), S_OK);
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h.get(), on_event, &arrived), S_OK);
    // Bytes a sample, samples a pixel.
    const uint32_t bytes = c.deep ? 2 : 1, channels = raw ? 1 : 3;
    std::vector<uint8_t> image(size_t(kWidth) * kHeight * channels * bytes);
    FrameInfo info{};
    // The second frame pulled: the first may predate the region.
    for (int pulled = 0; pulled < 2;) {
      ASSERT_EQ(arrived.Wait(20000), WAIT_OBJECT_0);
      if (Ostrel_PullImageV4(h.get(), image.data(), 0, int32_t(8 * channels), -1, &info) == S_OK) ++pulled;
    }
    ASSERT_EQ(info.width, kWidth);
    ASSERT_EQ(info.height, kHeight);
    if (raw) {
      const camsim::FrameGeometry sent{kLine, kHeight, c.deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
                                       uint8_t(c.deep ? 10 : 8)};
      const std::vector<uint8_t> chart = camsim::EncodeCleanChart(sent, {.mono = true});
      size_t wrong = 0;
      for (uint32_t y = 0; y < kHeight; ++y) {
        const auto row = image.begin() + long(y * kWidth * bytes);
        wrong += !std::equal(row, row + kWidth * bytes, chart.begin() + long(size_t(y) * kLine * bytes));
      }
      EXPECT_EQ(wrong, 0u) << "rows unlike the chart's";
    }
    // At 8 bits, as the library's 8-bit output shifts the 10-bit samples.
    const auto sample = [&](size_t i) {
      return c.deep ? double((image[2 * i] | image[2 * i + 1] << 8) >> 2) : double(image[i]);
    };
    for (const Area& a : kAreas) {
      double sum = 0;
      size_t n = 0;
      for (uint32_t y = camsim::ChartY(a.y0, kHeight); y < camsim::ChartY(a.y1, kHeight); ++y) {
        for (uint32_t x = camsim::ChartX(a.x0, kLine); x < camsim::ChartX(a.x1, kLine); ++x) {
          for (uint32_t k = 0; k < channels; ++k, ++n) sum += sample((size_t(y) * kWidth + x) * channels + k);
        }
      }
      EXPECT_NEAR(sum / double(n), a.level, 1.5) << a.what;
    }
    EXPECT_EQ(Ostrel_Stop(h.get()), S_OK);
    h.reset();
    sim.Unplug(*cam);
  }
}

// A region is in the picture's rows, top row first, as the frames come: on the cameras
// whose region the library cuts from the whole frame, a region at the picture's top-left
// and one at its bottom-right hold exactly those samples of the whole frame (regions once
// landed mirrored, the top-left region showing the picture's bottom-left).
TEST_F(ModelsExposureFlowTest, ARegionHoldsThePictureWhereItWasDrawn) {
  for (const char* model : {"SIM-M804A", "SIM-M814D"}) {
    SCOPED_TRACE(model);
    camsim::SimCamera* cam = nullptr;
    Handle h(nullptr, &Ostrel_Close);
    OpenWholeRaw(model, cam, h);
    if (!h) return;
    FrameInfo info{};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Ostrel_WaitImageV4(h.get(), 20000, image_.data(), 0, 8, -1, &info), S_OK);
    const uint32_t width = info.width, height = info.height;
    const std::vector<uint8_t> whole(image_.begin(), image_.begin() + ptrdiff_t(size_t(width) * height));
    ASSERT_EQ(Ostrel_Stop(h.get()), S_OK);
    const uint32_t w = (width / 4) & ~15u, hgt = (height / 4) & ~15u;
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{(width - w) & ~1u, (height - hgt) & ~1u}}) {
      SCOPED_TRACE("region at " + std::to_string(x) + "," + std::to_string(y));
      ASSERT_EQ(Ostrel_put_Roi(h.get(), x, y, w, hgt), S_OK);
      ASSERT_EQ(Ostrel_StartPullModeWithCallback(h.get(), &IgnoreEvent, nullptr), S_OK);
      for (int i = 0; i < 3; ++i) ASSERT_EQ(Ostrel_WaitImageV4(h.get(), 20000, image_.data(), 0, 8, -1, &info), S_OK);
      ASSERT_EQ(info.width, w);
      ASSERT_EQ(info.height, hgt);
      size_t differing = 0;
      for (uint32_t row = 0; row < hgt; ++row) {
        differing += !std::equal(image_.begin() + ptrdiff_t(size_t(row) * w), image_.begin() + ptrdiff_t(size_t(row + 1) * w),
                                 whole.begin() + ptrdiff_t(size_t(y + row) * width + x));
      }
      EXPECT_EQ(differing, 0u) << "rows of the region unlike the whole frame's";
      ASSERT_EQ(Ostrel_Stop(h.get()), S_OK);
    }
    h.reset();
    sim.Unplug(*cam);
  }
}

// A complementary-colour camera's sensor reads the chart through cyan, yellow, magenta
// and green filters, two rows summed, so a grey field gives unequal samples; the library
// turns them into the RGGB mosaic it reports. In that raw picture the ground is even over
// the mosaic's four cells (a sensor drawn through an RGGB mosaic came out as a 64 / 128
// checkerboard), and each patch lights the cells of its primaries only.
TEST_F(ModelsExposureFlowTest, ComplementaryColourCamerasShowTheChartInTheMosaicTheyReport) {
  for (const char* model : {"SIM-M804A", "SIM-M805A", "SIM-M8046"}) {
    SCOPED_TRACE(model);
    camsim::SimCamera* cam = nullptr;
    Handle h(nullptr, &Ostrel_Close);
    OpenWholeRaw(model, cam, h);
    if (!h) return;
    uint32_t fourcc = 0, bits = 0;
    ASSERT_EQ(Ostrel_get_RawFormat(h.get(), &fourcc, &bits), S_OK);
    EXPECT_EQ(fourcc, 0x42474752u) << "RGGB";
    FrameInfo info{};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Ostrel_WaitImageV4(h.get(), 20000, image_.data(), 0, 8, -1, &info), S_OK);
    // The mean red, green and blue cells of a rectangle (fractions), rows top-down.
    const auto cells = [&](float x0, float y0, float x1, float y1) {
      double sum[3] = {}, n[3] = {};
      for (uint32_t y = uint32_t(y0 * float(info.height)); y < uint32_t(y1 * float(info.height)); ++y) {
        for (uint32_t x = uint32_t(x0 * float(info.width)); x < uint32_t(x1 * float(info.width)); ++x) {
          const size_t c = (x & 1) == (y & 1) ? 2 * (y & 1) : 1;
          sum[c] += image_[size_t(y) * info.width + x];
          ++n[c];
        }
      }
      return std::array<double, 3>{sum[0] / n[0], sum[1] / n[1], sum[2] / n[2]};
    };
    const std::array<double, 3> ground = cells(0.10f, 0.75f, 0.80f, 0.95f);
    for (double g : ground) EXPECT_NEAR(g, kGroundAtDefaults, 1.5);
    // Red to white, inside their edges, where the conversion's neighbours are the patch's.
    for (size_t i = 0; i < 7; ++i) {
      const camsim::ChartPatch& p = camsim::kChartPatches[i];
      SCOPED_TRACE(p.name);
      const std::array<double, 3> got = cells(p.x0 + 0.01f, p.y0 + 0.02f, p.x1 - 0.01f, p.y1 - 0.02f);
      const float want[3] = {p.colour.r, p.colour.g, p.colour.b};
      for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c] * kFullScale, 3.0) << "channel " << c;
    }
    EXPECT_EQ(Ostrel_Stop(h.get()), S_OK);
    h.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel
