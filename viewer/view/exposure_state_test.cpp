// The exposure a live frame reads from each kind of source: an Ostrel camera through
// its camera calls, a Varnix camera through the sibling library's parameter read, and
// engine devices of each family through the capture engine's simulated devices.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "camera_control.h"
#include "engine.h"
#include "testing/engine_test_env.h"
#include "view/exposure_state.h"
#include "win/hresult.h"

namespace kestrix {
namespace {

// Answers each read from its table and records the order of the calls.
class RecordingCamera : public CameraCalls {
 public:
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return 0; }
  int32_t SetName(const char*, const void*, uint32_t) override { return 0; }
  int32_t PutRealTime(int32_t) override { return 0; }
  int32_t get_AutoExpoEnable(int32_t* on) override {
    calls.push_back("auto");
    *on = autoExposure;
    return results["auto"];
  }
  int32_t get_ExpoTime(uint32_t* us) override {
    calls.push_back("time");
    *us = time;
    return results["time"];
  }
  int32_t get_ExpoAGain(uint16_t* gain) override {
    calls.push_back("gain");
    *gain = analogueGain;
    return results["gain"];
  }
  int32_t autoExposure = 0;
  uint32_t time = 12500;
  uint16_t analogueGain = 340;
  std::map<std::string, int32_t> results;
  std::vector<std::string> calls;
};

TEST(ExposureStateOstrel, ReadsTheFlagFirstAndStopsAtTheFirstFailure) {
  struct Case {
    const char* name;
    int32_t autoExposure;
    std::map<std::string, int32_t> results;
    int32_t hr;
    std::vector<std::string> calls;
    ExposureState state;
  };
  const ExposureState untouched{-1, -2, 0};
  const Case cases[] = {
      {"manual", 0, {}, S_OK, {"auto", "time", "gain"}, {12500, 340, 0}},
      {"automatic", 1, {}, S_OK, {"auto"}, {-1, -2, 1}},
      {"flag fails", 0, {{"auto", E_FAIL}}, E_FAIL, {"auto"}, untouched},
      {"time fails", 0, {{"time", E_NOTIMPL}}, E_NOTIMPL, {"auto", "time"}, untouched},
      {"gain fails", 0, {{"gain", E_ACCESSDENIED}}, E_ACCESSDENIED, {"auto", "time", "gain"}, {12500, -2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCamera camera;
    camera.autoExposure = c.autoExposure;
    camera.results = c.results;
    const LiveSourceRef source{.kind = kSourceOstrel, .camera = &camera};
    ExposureState state = untouched;
    EXPECT_EQ(ReadExposureState(source, state), c.hr);
    EXPECT_EQ(camera.calls, c.calls);
    EXPECT_EQ(state.exposure, c.state.exposure);
    EXPECT_EQ(state.gain, c.state.gain);
    EXPECT_EQ(state.autoExposure, c.state.autoExposure);
  }
}

TEST(ExposureStateVarnix, ReadsParametersElevenOneAndTwoAndTestsOnlyTheValues) {
  std::vector<int32_t> asked;
  std::map<int32_t, std::pair<int32_t, int32_t>> answers = {{11, {E_NOTIMPL, 0}}, {1, {S_OK, 800}}, {2, {S_OK, 5}}};
  LiveSourceRef source{.kind = kSourceVarnix};
  source.varnixGetPara = [&](int32_t id, int32_t* value) {
    asked.push_back(id);
    if (answers[id].first >= 0) *value = answers[id].second;
    return answers[id].first;
  };
  ExposureState state;
  // A device that does not report its automatic mode still gives its exposure.
  EXPECT_EQ(ReadExposureState(source, state), S_OK);
  EXPECT_EQ(asked, (std::vector<int32_t>{11, 1, 2}));
  EXPECT_EQ(state.exposure, 800);
  EXPECT_EQ(state.gain, 5);

  answers[2] = {E_FAIL, 0};
  EXPECT_EQ(ReadExposureState(source, state), E_FAIL);

  asked.clear();
  answers[11] = {S_OK, 1};
  EXPECT_EQ(ReadExposureState(source, state), S_OK);
  EXPECT_EQ(asked, std::vector<int32_t>{11});
  EXPECT_EQ(state.autoExposure, 1);
}

class ExposureStateEngine : public vgrab::testing::EngineTest {
 protected:
  HVgrab Open(const char* id, uint32_t family) {
    const CaptureSource record{id, id, 3, family, nullptr};
    handle.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    return handle.get();
  }
};

TEST_F(ExposureStateEngine, EachFamilyReadsItsOwnPropertiesInMicroseconds) {
  struct Row {
    const char* id;
    uint32_t family;
    uint8_t level;
    int32_t (*put)(HVgrab, int32_t, int32_t);
    int32_t autoId, exposureId, gainId;  // gainId -1: the video amplifier's gain
    int32_t exposure, gain;
    int32_t expectedExposure;
  };
  const Row rows[] = {
      {"simulated:fbs:64x48", 1, 0, vgrab_put_fbs, 7, 12, 14, 250, 20, 250000},
      {"simulated:his:85:64x48", 2, 85, vgrab_put_his, 19, 17, -1, 40, 0, 40000},
      {"simulated:sam:64x48", 3, 0, vgrab_put_sam, 7, 6, 5, 1234, 77, 1234},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    HVgrab h = Open(r.id, r.family);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(r.put(h, r.autoId, 0), S_OK);
    ASSERT_EQ(r.put(h, r.exposureId, r.exposure), S_OK);
    int32_t expectedGain = r.gain;
    if (r.gainId >= 0) {
      ASSERT_EQ(r.put(h, r.gainId, r.gain), S_OK);
    } else {
      auto* amp = static_cast<vgrab::IAMVideoProcAmp*>(vgrab_get_interface(h, &vgrab::kIID_IAMVideoProcAmp));
      ASSERT_NE(amp, nullptr);
      int32_t minimum = 0, maximum = 0, step = 0, def = 0, caps = 0, flags = 0;
      ASSERT_EQ(amp->GetRange(vgrab::kProcAmpGain, &minimum, &maximum, &step, &def, &caps), S_OK);
      ASSERT_EQ(amp->Set(vgrab::kProcAmpGain, maximum, vgrab::kControlManual), S_OK);
      ASSERT_EQ(amp->Get(vgrab::kProcAmpGain, &expectedGain, &flags), S_OK);
      amp->Release();
    }
    const LiveSourceRef source{.kind = kSourceCaptureDevice, .subKind = r.family, .engineLevel = r.level, .engine = h};
    ExposureState state{-1, -1, -1};
    EXPECT_EQ(ReadExposureState(source, state), S_OK);
    EXPECT_EQ(state.autoExposure, 0);
    EXPECT_EQ(state.exposure, r.expectedExposure);
    EXPECT_EQ(state.gain, expectedGain);

    // Automatic exposure: nothing else is read.
    ASSERT_EQ(r.put(h, r.autoId, 1), S_OK);
    state = {-1, -1, -1};
    EXPECT_EQ(ReadExposureState(source, state), S_OK);
    EXPECT_EQ(state.autoExposure, 1);
    EXPECT_EQ(state.exposure, -1);
    EXPECT_EQ(state.gain, -1);
    handle.reset();
  }
}

// A HIS device that hands out no video amplifier: level, flag and exposure only.
class HisWithoutAmplifier final : public vgrab::Source {
 public:
  int32_t Start(vgrab::SourceSink&, const vgrab::StartOptions&) override { return 0; }
  void Stop() override {}
  vgrab::VideoSize Video() const override { return {.width = 8, .height = 6}; }
  int32_t GetProperty(vgrab::Family family, int32_t id, int32_t* value) override {
    if (family != vgrab::Family::kHis) return E_NOTIMPL;
    switch (id) {
      case 19: *value = 0; return S_OK;
      case 17: *value = 30; return S_OK;
      case 20: *value = 85; return S_OK;
      default: return E_NOTIMPL;
    }
  }
};

TEST_F(ExposureStateEngine, AHisDeviceWithoutAmplifierKeepsTheGainAndSucceeds) {
  handle.reset(vgrab::MakeHandle(std::make_unique<HisWithoutAmplifier>(), vgrab::testing::kFrameWindow,
                                 vgrab::testing::kView, 0));
  const LiveSourceRef his{.kind = kSourceCaptureDevice, .subKind = 2, .engineLevel = 85, .engine = handle.get()};
  ExposureState state{-1, 42, -1};
  EXPECT_EQ(ReadExposureState(his, state), S_OK);
  EXPECT_EQ(state.exposure, 30000);
  EXPECT_EQ(state.gain, 42);
  EXPECT_EQ(state.autoExposure, 0);
}

TEST_F(ExposureStateEngine, SourcesWithoutAnExposureToReportAreUnexpected) {
  HVgrab h = Open("simulated:his:85:64x48", 2);
  ASSERT_NE(h, nullptr);
  const LiveSourceRef others[] = {
      {.kind = kSourceCaptureDevice, .subKind = 2, .engineLevel = 0, .engine = h},  // HIS without its level
      {.kind = kSourceCaptureDevice, .subKind = 0, .engine = h},
      {.kind = kSourceCaptureDevice, .subKind = 4, .engine = h},
      {.kind = kSourceVideoFile, .engine = h},
      {.kind = kSourceBroadcast, .engine = h},
      {.kind = kSourceNetwork, .engine = h},
      {.kind = kSourceOstrel},  // no camera object
      {.kind = kSourceVarnix},  // no bound library
  };
  for (const LiveSourceRef& s : others) {
    ExposureState untouched{7, 8, 9};
    EXPECT_EQ(ReadExposureState(s, untouched), E_UNEXPECTED) << "kind " << s.kind << " family " << s.subKind;
    EXPECT_EQ(untouched.exposure, 7);
    EXPECT_EQ(untouched.gain, 8);
  }
}

}  // namespace
}  // namespace kestrix
