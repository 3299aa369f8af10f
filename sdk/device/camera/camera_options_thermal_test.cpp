// The cooler, heater and sharpening option rows against the real pipeline base, with
// a driver that records what reaches the device.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class ThermalDriver : public TestPlbDriver {
 public:
  using TestPlbDriver::TestPlbDriver;
  HRESULT SetHeat(int32_t level) override { return Record("SetHeat", level); }
  HRESULT SetTecEnable(int32_t on) override { return Record("SetTecEnable", on); }
  HRESULT SetTECTarget(int16_t target) override { return Record("SetTECTarget", target); }
  HRESULT SetFanSpeed(int32_t speed) override { return Record("SetFanSpeed", speed); }
  HRESULT ReloadSensor() override { return Record("ReloadSensor", 0); }
  uint32_t GetCaps() override { return kCapReload; }

 private:
  static HRESULT Record(const char* what, int32_t value) {
    Calls().push_back(std::string(what) + "(" + std::to_string(value) + ")");
    return S_OK;
  }
};

ICam* ThermalFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<ThermalDriver>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

class ThermalOptionsTest : public CameraSimTest {
 protected:
  void SetUp() override {
    PlbSettings() = TestPlbSettings{};
    Calls().clear();
  }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
    CameraSimTest::TearDown();
  }
  void Open(uint64_t flags) {
    ModelRecord r = MakeTestPlbRecord(false, flags);
    r.factory = &ThermalFactory;
    r.heatmax = 5;
    r.tectargetmin = -500;
    r.tectargetmax = 300;
    r.info.maxfanspeed = 3;
    UseRecords({r});
    camera_ = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
    ASSERT_NE(camera_, nullptr);
  }
  int32_t Get(uint32_t id) {
    int32_t value = INT32_MIN;
    EXPECT_EQ(camera_->get_Option(id, &value), S_OK) << "option " << id;
    return value;
  }

  ICam* camera_ = nullptr;
};

TEST_F(ThermalOptionsTest, CoolerStateReadsByTheModelsCoolerBits) {
  const struct {
    const char* name;
    uint64_t flags;
    int32_t reads;  // after switching on where that is possible
    HRESULT put;
  } cases[] = {
      {"no cooler", 0, 0, E_NOTIMPL},
      {"cooler always on", kFlagTecOnOff, 1, E_NOTIMPL},
      {"switchable cooler", kFlagTecOnOff | kFlagTec, 1, S_OK},
      {"switch without the cooler bit", kFlagTec, 0, E_NOTIMPL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.flags);
    Calls().clear();
    EXPECT_EQ(camera_->put_Option(8, 1), c.put);
    // Switching on opens the device and reaches it; a refused switch reaches nothing.
    EXPECT_EQ(Calls(), c.put == S_OK ? std::vector<std::string>{"SetTecEnable(1)"} : std::vector<std::string>{});
    EXPECT_EQ(Get(8), c.reads);
    Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
  }
}

TEST_F(ThermalOptionsTest, CoolerTargetAndHeaterLevelsAreBoundedAndReachTheDevice) {
  Open(kFlagTecOnOff | kFlagTec | kFlagHeat);
  const struct {
    uint32_t id;
    int32_t value;
    HRESULT answer;
    const char* call;  // null: nothing reaches the device
  } steps[] = {
      {15, -500, S_OK, "SetTECTarget(-500)"},
      {15, 301, E_INVALIDARG, nullptr},
      {15, 65536 - 100, E_INVALIDARG, nullptr},  // would wrap to -100 as a 16-bit target
      {15, -2730, S_OK, "SetTECTarget(0)"},        // no real target: the model's default
      {55, 5, S_OK, "SetHeat(5)"},
      {55, 6, E_INVALIDARG, nullptr},
      {55, -1, E_INVALIDARG, nullptr},
      {54, 1, E_INVALIDARG, nullptr},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(::testing::Message() << "option " << s.id << " = " << s.value);
    Calls().clear();
    EXPECT_EQ(camera_->put_Option(s.id, s.value), s.answer);
    EXPECT_EQ(Calls(), s.call != nullptr ? std::vector<std::string>{s.call} : std::vector<std::string>{});
  }
  EXPECT_EQ(Get(15), 0);
  EXPECT_EQ(Get(55), 5);
  EXPECT_EQ(Get(54), 5);
}

TEST_F(ThermalOptionsTest, HeaterUnchangedWhileStreamingAnswersFalse) {
  Open(kFlagHeat);
  ASSERT_EQ(camera_->put_Option(55, 2), S_OK);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(reinterpret_cast<HOstrel>(camera_), &IgnoreEvent, nullptr), S_OK);
  Calls().clear();
  EXPECT_EQ(camera_->put_Option(55, 2), S_FALSE);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(camera_->put_Option(55, 3), S_OK);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetHeat(3)"});
  EXPECT_EQ(Ostrel_Stop(reinterpret_cast<HOstrel>(camera_)), S_OK);
}

TEST_F(ThermalOptionsTest, SharpeningPacksStrengthRadiusAndThreshold) {
  Open(0);
  const struct {
    int32_t value;
    HRESULT answer;
    int32_t reads;
  } cases[] = {
      {0x07030123, S_OK, 0x07030123},
      {0x07030123, S_FALSE, 0x07030123},  // the settings in force
      {0x00000064, S_OK, 0x00020064},     // radius 0 means 2
      {0x000001F5, E_INVALIDARG, 0x00020064},  // strength 501
      {0x000B0001, E_INVALIDARG, 0x00020064},  // radius 11
      {int32_t(0xFF0A01F4), S_OK, int32_t(0xFF0A01F4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.value);
    EXPECT_EQ(camera_->put_Option(30, c.value), c.answer);
    EXPECT_EQ(Get(30), c.reads);
  }
}

TEST_F(ThermalOptionsTest, ReloadOnlyInATriggerMode) {
  Open(0x80000);  // software trigger
  EXPECT_EQ(camera_->put_Option(47, 1), E_UNEXPECTED) << "video mode";
  EXPECT_TRUE(Calls().empty());
  ASSERT_EQ(camera_->put_Option(11, 1), S_OK);
  EXPECT_EQ(camera_->put_Option(47, 1), S_OK);
  EXPECT_EQ(Calls(), std::vector<std::string>{"ReloadSensor(0)"});
  int32_t untouched = 42;
  EXPECT_EQ(camera_->get_Option(47, &untouched), S_OK);
  EXPECT_EQ(untouched, 42) << "the read has no value";
}

}  // namespace
}  // namespace ostrel::testing
