// The settings that decide the realtime readout of a camera with frame memory: each
// change (RealTime, DDR depth, auto exposure, trigger mode) gives the device part the
// readout the settings now ask for, and only while the camera streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/plbase/plbase.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

constexpr uint64_t kTrigSoftware = 0x80000;

class RealtimeSlotsTest : public CameraSimTest {
 protected:
  void SetUp() override { PlbSettings() = TestPlbSettings{}; }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
    CameraSimTest::TearDown();
  }
  // The test model is monochrome (model flag bit 4): it offers the DDR depth option.
  void Open(uint64_t flags, const std::string& parameters = "") {
    UseRecords({MakeTestPlbRecord(false, flags)});
    ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open((PlugStreaming() + parameters).c_str()));
    ASSERT_NE(camera, nullptr);
    camera_ = dynamic_cast<BaseImpl*>(camera);
    ASSERT_NE(camera_, nullptr);
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
  std::vector<uint8_t>& Modes() { return PlbSettings().realtime_modes; }

  BaseImpl* camera_ = nullptr;
};

// One step: a setting change, its answer and the readout modes the device gets from it.
struct Step {
  const char* name;
  HRESULT (*apply)(BaseImpl&);
  HRESULT answer;
  std::vector<uint8_t> modes;
};

TEST_F(RealtimeSlotsTest, EveryChangeWhileStreamingAppliesTheReadoutAgain) {
  Open(kFlagDdr | kTrigSoftware);
  ASSERT_EQ(Start(), S_OK);
  const Step steps[] = {
      {"auto exposure (on by default) off", [](BaseImpl& c) { return c.put_AutoExpoEnable(0); }, S_OK, {0}},
      {"RealTime 1", [](BaseImpl& c) { return c.put_RealTime(1); }, S_OK, {1}},
      {"RealTime unchanged", [](BaseImpl& c) { return c.put_RealTime(1); }, S_FALSE, {}},
      {"RealTime -3", [](BaseImpl& c) { return c.put_RealTime(-3); }, E_INVALIDARG, {}},
      {"RealTime 3", [](BaseImpl& c) { return c.put_RealTime(3); }, E_INVALIDARG, {}},
      {"RealTime 2 is not realtime readout", [](BaseImpl& c) { return c.put_RealTime(2); }, S_OK, {0}},
      {"RealTime -1", [](BaseImpl& c) { return c.put_RealTime(-1); }, S_OK, {1}},
      {"RealTime 0", [](BaseImpl& c) { return c.put_RealTime(0); }, S_OK, {0}},
      {"DDR depth 1", [](BaseImpl& c) { return c.put_Option(28, 1); }, S_OK, {1}},
      {"DDR depth unchanged", [](BaseImpl& c) { return c.put_Option(28, 1); }, S_FALSE, {}},
      {"DDR depth 2", [](BaseImpl& c) { return c.put_Option(28, 2); }, E_INVALIDARG, {}},
      {"DDR depth 0", [](BaseImpl& c) { return c.put_Option(28, 0); }, S_OK, {0}},
      {"auto exposure on, depth 0", [](BaseImpl& c) { return c.put_AutoExpoEnable(1); }, S_OK, {1}},
      {"software trigger: auto exposure no longer counts", [](BaseImpl& c) { return c.put_Option(11, 1); },
       S_OK, {0}},
      {"back to video mode", [](BaseImpl& c) { return c.put_Option(11, 0); }, S_OK, {1}},
      {"DDR depth -1 leaves it to the others", [](BaseImpl& c) { return c.put_Option(28, -1); }, S_OK, {1}},
      {"auto exposure off with a depth set: not applied",
       [](BaseImpl& c) { return c.put_AutoExpoEnable(0); }, S_OK, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Modes().clear();
    EXPECT_EQ(step.apply(*camera_), step.answer);
    EXPECT_EQ(Modes(), step.modes);
  }
  int32_t value = 0;
  EXPECT_EQ(camera_->get_Option(28, &value), S_OK);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(camera_->get_RealTime(&value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(RealtimeSlotsTest, StoppedTheSettingsAreKeptAndTheNextStartUsesThem) {
  Open(kFlagDdr);
  Modes().clear();
  EXPECT_EQ(camera_->put_RealTime(-2), S_OK);
  EXPECT_EQ(camera_->put_Option(28, 1), S_FALSE) << "stored, not reached";
  EXPECT_TRUE(Modes().empty());
  int32_t value = 0;
  EXPECT_EQ(camera_->get_RealTime(&value), S_OK);
  EXPECT_EQ(value, -2);
  EXPECT_EQ(camera_->get_Option(28, &value), S_OK);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Modes(), std::vector<uint8_t>{1}) << "the depth asks for realtime readout";
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(RealtimeSlotsTest, WithoutFrameMemoryNothingReachesTheDevice) {
  Open(0);
  ASSERT_EQ(Start(), S_OK);
  Modes().clear();
  EXPECT_EQ(camera_->put_RealTime(1), S_OK);
  EXPECT_EQ(camera_->put_AutoExpoEnable(1), S_OK);
  // The depth option is offered by model flags, the readout needs frame memory.
  EXPECT_EQ(camera_->put_Option(28, 1), E_NOTIMPL);
  EXPECT_TRUE(Modes().empty());
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(RealtimeSlotsTest, DdrDepthNeedsOneOfItsModelFlags) {
  ModelRecord record = MakeTestPlbRecord(false, kFlagDdr);
  record.info.flag &= ~kFlagsDdrDepth;
  UseRecords({record});
  ICam* camera = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->put_Option(28, 1), E_NOTIMPL);
  EXPECT_EQ(camera->get_Option(28, nullptr), E_NOTIMPL);
  Ostrel_Close(reinterpret_cast<HOstrel>(camera));
}

// A trigger-mode switch applies the exposure time kept for the new mode, when the
// configuration has a source to keep it in.
TEST_F(RealtimeSlotsTest, TriggerSwitchAppliesTheExposureTimeOfTheNewMode) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "mode_time.json";
  std::filesystem::remove(file);
  Open(kTrigSoftware, ";json=" + file.string());
  ASSERT_EQ(camera_->put_ModeTime(1, 5000), S_OK);
  ASSERT_EQ(camera_->put_ModeTime(0, 2000), S_OK);
  ASSERT_EQ(Start(), S_OK);  // the pipeline holds the exposure time while streaming
  const struct {
    int32_t trigger;
    uint32_t time;
  } switches[] = {{1, 5000}, {0, 2000}, {1, 5000}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.trigger);
    ASSERT_EQ(camera_->put_Option(11, s.trigger), S_OK);
    uint32_t time = 0;
    EXPECT_EQ(camera_->get_ExpoTime(&time), S_OK);
    EXPECT_EQ(time, s.time);
  }
  EXPECT_EQ(camera_->Stop(), S_OK);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace ostrel::testing
