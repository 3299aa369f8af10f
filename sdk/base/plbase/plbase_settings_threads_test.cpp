// The pipeline's settings read by getters on one thread while another thread sets
// them, and while the pipeline thread's auto exposure moves the exposure: every value
// read is one that was set, and a value set in one call is read whole. Run under
// ThreadSanitizer in CI, which also reports any read left outside the settings' lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/plbase/plbase_test_support.h"
#include "base/plbase/preset_blob.h"
#include "base/plbase/preset_record_layout.h"
#include "pipeline/auto_exposure.h"

namespace ostrel {
namespace {

using testing::kColourSensor;
using testing::MakeModel;
using testing::PlBaseTest;
using testing::Rig;

constexpr int kRounds = 1500;

uint32_t TimeOfRound(int i) { return 1000 + uint32_t(i % 64) * 100; }
uint8_t LowOfRound(int i) { return uint8_t(i % 100); }

// A level range as set below: every channel the same, high 100 above low; or the
// range a fresh pipeline starts with.
bool LevelRangeWhole(const uint8_t* low, const uint8_t* high) {
  const bool same = std::all_of(low, low + 4, [&](uint8_t v) { return v == low[0]; }) &&
                    std::all_of(high, high + 4, [&](uint8_t v) { return v == high[0]; });
  return same && (high[0] == low[0] + 100 || (low[0] == 0 && high[0] == 255));
}

TEST_F(PlBaseTest, GettersReadWhatSettersSetOnAnotherThread) {
  WriteIni("");
  ModelRecord m = MakeModel(kColourSensor | kFlagCg | kFlagLowNoise);
  m.supportcurve = 1;
  Rig rig(m, MakeConfig());
  rig.Open();
  PlBase& base = *rig.base;
  const PipelineRef p = base.pipeline();
  ASSERT_NE(p, nullptr);

  std::set<uint32_t> times{base.PlbGetExpoTime()};
  for (int i = 0; i < kRounds; ++i) times.insert(TimeOfRound(i));
  const std::set<uint8_t> cgs{base.PlbGetCG(), 1, 2};
  const std::set<int32_t> curves{base.PlbGetCurve(), 1, 2};

  std::atomic<bool> reading{false};
  std::atomic<bool> done{false};
  std::vector<std::string> faults;
  int reads = 0;
  std::thread getters([&] {
    reading = true;
    PresetRecord record{};
    while (!done.load()) {
      if (cgs.count(base.PlbGetCG()) == 0) faults.push_back("cg");
      if (curves.count(base.PlbGetCurve()) == 0) faults.push_back("curve");
      if (times.count(base.PlbGetExpoTime()) == 0) faults.push_back("exposure time");
      // Either answer is one that was set; these reads are here for the race check.
      base.PlbIsLowNoise();
      base.PlbIsRotated90();
      int16_t mode = 0;
      RoiRect rect{};
      uint16_t low[4], high[4];
      base.GetLevelRangeV2(&mode, &rect, low, high);
      uint8_t low8[4], high8[4];
      std::copy(low, low + 4, low8);
      std::copy(high, high + 4, high8);
      if (!LevelRangeWhole(low8, high8)) faults.push_back("level range");
      base.PlbSnapshot(record.data());
      PlSettings s;
      std::memcpy(&s, record.data() + preset::kBlock, sizeof s);
      if (!LevelRangeWhole(s.LevelRangeLow, s.LevelRangeHigh)) {
        faults.push_back("snapshot level range");
      }
      if (times.count(s.ExposureTime) == 0) faults.push_back("snapshot exposure time");
      ++reads;
    }
  });

  while (!reading.load()) std::this_thread::yield();
  static constexpr int32_t kAngles[4] = {0, 90, 180, 270};
  for (int i = 0; i < kRounds; ++i) {
    PL_SetNegative(p, (i & 1) != 0);
    PL_SetCG(p, uint8_t(1 + i % 2));
    PL_SetLowNoise(p, (i & 2) != 0);
    PL_SetCurve(p, 1 + i % 2);
    PL_SetRotate(p, kAngles[i % 4]);
    const uint8_t k = LowOfRound(i);
    const uint8_t low[4] = {k, k, k, k};
    const uint8_t top = uint8_t(k + 100);
    const uint8_t high[4] = {top, top, top, top};
    PL_SetLevelRange(p, low, high);
    EXPECT_EQ(PL_SetExpoTime(p, TimeOfRound(i)), S_OK);
    base.SetAntiShutter(uint8_t(i & 1));
    base.SetAePercent(uint8_t(i % 100));
  }
  done = true;
  getters.join();

  EXPECT_GT(reads, 0);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
}

// The camera of the auto-exposure run: it takes what the pipeline base pushes (on the
// pipeline thread) and makes frames of a scene that changes every few frames, so auto
// exposure keeps moving.
class SceneCam : public testing::RecordingCam {
 public:
  HRESULT SetExpoTimeInternal(uint32_t t) override {
    time = t;
    pushed.push_back(t);
    return S_OK;
  }
  HRESULT SetExpoGainInternal(uint16_t g) override {
    gain = g;
    return S_OK;
  }
  uint8_t Brightness(int frame) const {
    const double scene = (frame / 8) % 2 == 0 ? 40.0 : 200.0;
    return uint8_t(std::min(scene * (double(time) / 10000.0) * (double(gain) / 100.0), 255.0));
  }
  uint32_t time = 0;
  uint16_t gain = 100;
  std::vector<uint32_t> pushed;
};

TEST_F(PlBaseTest, ExposureReadWhileAutoExposureSteps) {
  WriteIni("");
  Rig rig(MakeModel(), MakeConfig());
  SceneCam cam;
  cam.m_model = &rig.model;
  rig.base->m_sensor = &cam;
  rig.Open();
  PlBase& base = *rig.base;
  const PipelineRef p = base.pipeline();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(base.SetAutoExpoEnable(1), S_OK);
  cam.time = base.PlbGetExpoTime();
  const uint32_t first = cam.time;

  std::atomic<bool> done{false};
  std::thread pipeline_thread([&] {
    std::vector<uint8_t> frame(size_t(p->Width) * size_t(p->Height));
    for (int n = 0; n < 400; ++n) {
      std::fill(frame.begin(), frame.end(), cam.Brightness(n));
      PlFrameHeader info;
      info.ExpoTime = cam.time;
      info.ExpoGain = cam.gain;
      PL_AutoExposure(p, frame.data(), nullptr, &info);
    }
    done = true;
  });

  std::vector<uint32_t> seen;
  for (int i = 0; !done.load(); ++i) {
    seen.push_back(base.PlbGetExpoTime());
    base.SetAePercent(uint8_t(i % 2 == 0 ? 0 : 50));
  }
  pipeline_thread.join();

  std::set<uint32_t> times(cam.pushed.begin(), cam.pushed.end());
  times.insert(first);
  EXPECT_GE(times.size(), 4u) << "auto exposure hardly moved";
  for (const uint32_t t : seen) ASSERT_EQ(times.count(t), 1u) << t << " was never set";
}

}  // namespace
}  // namespace ostrel
