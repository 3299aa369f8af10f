// The pipeline object under a switch of its form: callers' threads keep using the
// pipeline they took while another thread replaces it (the pixel format moves between
// 8 and 16 bits, as a restarting camera does). A user's pipeline stays alive until that
// user is done with it, and the old object goes (helpers stopped) when its last user
// lets it go. AddressSanitizer reports any use of a freed pipeline here,
// ThreadSanitizer any race on the reference.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/plbase/plbase_test_support.h"

namespace ostrel {
namespace {

using testing::MakeModel;
using testing::PlBaseTest;
using testing::Rig;

constexpr int kSwitches = 200;

// A colour model with an 8-bit and a 12-bit format, on a machine where the pipeline
// starts three helper threads: a switch frees a pipeline with running helpers.
ModelRecord DeepModel() {
  ModelRecord m = MakeModel(kFlagCmos | kFlagRaw8 | kFlagRaw12);
  m.maxbitdepth = 12;
  return m;
}

void OpenWithHelpers(Rig& rig) {
  rig.base->m_cpu_count = 8;
  rig.Open();
  rig.base->InitPipeLineStep2();
  // The recording sensor's log is not for two threads: the setters below stop at the
  // pipeline, only the switching thread talks to the sensor.
  rig.base->m_device_open = 0;
}

TEST_F(PlBaseTest, PipelineHeldAcrossSwitchStaysUsableUntilReleased) {
  WriteIni("");
  Rig rig(DeepModel(), MakeConfig());
  OpenWithHelpers(rig);
  PlBase& base = *rig.base;
  auto held = base.pipeline();
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->Form16, 0);
  ASSERT_EQ(held->Running.load(), 1u) << "the rig should run helper threads";

  base.PlbSwitchPipeline(RAW12, false, true);
  const auto now = base.pipeline();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->Form16, 1);
  // The replaced pipeline is still whole for the user that holds it, helpers included.
  EXPECT_EQ(held->Form16, 0);
  EXPECT_EQ(held->Running.load(), 1u);
  EXPECT_EQ(PL_SetExpoTime(held, 4321), S_OK);
  EXPECT_EQ(PL_SettingsSnapshot(*held).ExposureTime, 4321u);
  // ... and the current one is not touched by that.
  EXPECT_NE(PL_SettingsSnapshot(*now).ExposureTime, 4321u);
}

TEST_F(PlBaseTest, SettersRunWhileAnotherThreadSwitchesThePipeline) {
  WriteIni("");
  Rig rig(DeepModel(), MakeConfig());
  OpenWithHelpers(rig);
  PlBase& base = *rig.base;

  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  std::vector<std::string> faults;
  int rounds = 0;
  std::thread setters([&] {
    started = true;
    for (int i = 0; !done.load(); ++i) {
      const uint16_t gain = uint16_t(100 + i % 900);
      const uint32_t time = 1000 + uint32_t(i % 64) * 100;
      // Never without a pipeline: a switch replaces it in one step.
      if (base.SetExpoGain(gain) != S_OK) faults.push_back("SetExpoGain");
      if (base.SetExpoTime(time) != S_OK) faults.push_back("SetExpoTime");
      if (FAILED(base.SetAutoExpoTarget(uint8_t(60 + i % 100)))) faults.push_back("SetAutoExpoTarget");
      if (base.PlbGetCG() > 2) faults.push_back("PlbGetCG");
      if (base.PlbGetExpoTime() == 0) faults.push_back("PlbGetExpoTime");
      base.PlbGetCurve();
      base.PlbIsRotated90();
      ++rounds;
    }
  });

  while (!started.load()) std::this_thread::yield();
  std::set<int> forms;
  for (int i = 0; i < kSwitches; ++i) {
    base.PlbSwitchPipeline(i % 2 == 0 ? RAW12 : RAW8, false, true);
    forms.insert(base.pipeline()->Form16);
  }
  done = true;
  setters.join();

  EXPECT_GT(rounds, 0);
  EXPECT_EQ(forms, (std::set<int>{0, 1}));
  EXPECT_EQ(base.pipeline()->Form16, 0) << "the last switch was to 8 bits";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
}

}  // namespace
}  // namespace ostrel
