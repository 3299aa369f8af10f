// The four accessories opened through the library's own road (Ostrel_Open on their
// catalogue records) on simulated devices, on the virtual clock.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/usb/cusb.h"
#include "camsim/op_trace.h"
#include "device/camera/testing/camera_test_support.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel::testing {
namespace {

constexpr uint32_t kOptionOpenResult = 59;
constexpr uint32_t kOptionSlots = 72;
constexpr uint32_t kOptionPosition = 73;
constexpr uint32_t kOptionBlockLoaded = 0x1002;
constexpr HRESULT kChipTimeout = int32_t(0x8007001Fu);

class AccessoryDevicesTest : public CameraSimTest {
 protected:
  // Plugs the profile (once per test) and opens it; the camera in `cam`.
  HOstrel OpenAccessory(const camsim::Profile& profile, camsim::SimCamera** cam = nullptr) {
    camsim::SimCamera*& plugged = plugged_[profile.model.data()];
    if (plugged == nullptr) plugged = &sim.Plug(profile);
    if (cam != nullptr) *cam = plugged;
    return Ostrel_Open(sim.Path(*plugged).c_str());
  }
  static const camsim::Profile& Profile(const char* model) { return *camsim::FindProfile(model); }
  static HRESULT OpenResult(HOstrel h) {
    int32_t status = 0;
    const HRESULT hr = Ostrel_get_Option(h, kOptionOpenResult, &status);
    return FAILED(hr) ? hr : HRESULT(status);
  }
  static int32_t Fovo(HOstrel h, int32_t code, int32_t value = 0) {
    int32_t out = -12345;
    const HRESULT hr = Ostrel_Fovo(h, code, value, &out);
    return hr == S_OK ? out : hr;
  }
  std::map<std::string, camsim::SimCamera*> plugged_;
};

TEST_F(AccessoryDevicesTest, ChipCheckedDevicesOpenAndKeepTheirVersionWord) {
  const struct {
    const char* model;
    camsim::Space space;
    uint32_t id_register;
    uint16_t version;
  } kCases[] = {{"SIM-LEDLIGHTSOURCE", camsim::Space::kFpga, 0xFFFF, 0x0107},
                {"SIM-FWUPDATOR", camsim::Space::kRegister, 0xFF00, 0x0203}};
  for (const auto& c : kCases) {
    camsim::SimCamera* cam = nullptr;
    HOstrel h = OpenAccessory(Profile(c.model), &cam);
    ASSERT_NE(h, nullptr) << c.model;
    EXPECT_EQ(OpenResult(h), S_OK) << c.model;
    size_t id_reads = 0;
    for (const camsim::Op& op : cam->trace().All())
      if (op.kind == camsim::OpKind::kRegisterRead && op.space == c.space && op.address == c.id_register) ++id_reads;
    EXPECT_GE(id_reads, 1u) << c.model;
    uint16_t version = 0;
    EXPECT_EQ(dynamic_cast<CUsb*>(reinterpret_cast<ICam*>(h))->ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, c.version) << c.model;
    Ostrel_Close(h);
  }
}

// A device that never shows the expected id: 100 ms polls for two seconds, then the
// open fails with 0x8007001F (the handle is still given, and reports it).
TEST_F(AccessoryDevicesTest, WrongChipIdGivesUpAfterTwoSeconds) {
  static const camsim::Responder kWrongLed[] = {{camsim::Space::kFpga, 0xFFFF, camsim::ResponderKind::kConstant, 0x326B}};
  static const camsim::Responder kWrongUpdater[] = {
      {camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1234}};
  static const camsim::Profile kProfiles[] = {
      [] {
        camsim::Profile p = *camsim::FindProfile("SIM-LEDLIGHTSOURCE");
        p.responders = kWrongLed;
        return p;
      }(),
      [] {
        camsim::Profile p = *camsim::FindProfile("SIM-FWUPDATOR");
        p.responders = kWrongUpdater;
        return p;
      }()};
  for (const camsim::Profile& p : kProfiles) {
    const uint64_t start = win::TickCount64();
    HOstrel h = OpenAccessory(p);
    const uint64_t took = win::TickCount64() - start;
    ASSERT_NE(h, nullptr) << p.model;
    EXPECT_EQ(OpenResult(h), kChipTimeout) << p.model;
    EXPECT_GE(took, 2000u) << p.model;
    EXPECT_LT(took, 2000u + 400u + 300u) << p.model;  // the open-time check, then the polls
    Ostrel_Close(h);
  }
}

// What an accessory answers that is not its own: every other option is absent, the
// focuser's slot belongs to the focuser, the wheel's options to the wheel.
TEST_F(AccessoryDevicesTest, OnlyTheAccessoryOwnSlotsAnswer) {
  const struct {
    const char* model;
    bool wheel, focuser;
  } kCases[] = {{"SIM-LEDLIGHTSOURCE", false, false},
                {"SIM-FWUPDATOR", false, false},
                {"SIM-FOCUSER", false, true},
                {"SIM-FILTERWHEEL", true, false}};
  for (const auto& c : kCases) {
    HOstrel h = OpenAccessory(Profile(c.model));
    ASSERT_NE(h, nullptr) << c.model;
    int32_t v = 0;
    for (uint32_t option : {1u, 4u, 7u, 11u, 0x1001u})
      EXPECT_EQ(Ostrel_put_Option(h, option, 1), E_NOTIMPL) << c.model << " put " << option;
    for (uint32_t option : {1u, 2u, 4u, 11u})
      EXPECT_EQ(Ostrel_get_Option(h, option, &v), E_NOTIMPL) << c.model << " get " << option;
    // A fresh device has no settings block.
    EXPECT_EQ(Ostrel_get_Option(h, kOptionBlockLoaded, &v), E_NOTIMPL) << c.model;
    EXPECT_EQ(Ostrel_get_Option(h, kOptionSlots, &v) == S_OK, c.wheel) << c.model;
    EXPECT_EQ(Ostrel_put_Option(h, kOptionPosition, 0) != E_NOTIMPL, c.wheel) << c.model;
    EXPECT_EQ(Ostrel_Fovo(h, 2, 0, &v), c.focuser ? S_OK : E_NOTIMPL) << c.model;
    Ostrel_Close(h);
  }
}

TEST_F(AccessoryDevicesTest, FocuserRequestsReachTheDevice) {
  camsim::SimCamera* cam = nullptr;
  HOstrel h = OpenAccessory(Profile("SIM-FOCUSER"), &cam);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(OpenResult(h), S_OK);
  ASSERT_EQ(Ostrel_Fovo(h, 1, 1500, nullptr), S_OK);
  win::SleepMs(700);
  EXPECT_EQ(Fovo(h, 22), 1);  // 1000 steps per second: still moving
  win::SleepMs(900);
  EXPECT_EQ(Fovo(h, 22), 0);
  EXPECT_EQ(Fovo(h, 2), 1500);
  const struct {
    int32_t code, value, answer;
  } kCases[] = {
      {9, 1001, E_INVALIDARG}, {9, 200, S_OK},  {9, 200, S_FALSE},     {10, 0, 200},       {1, 65001, E_INVALIDARG},
      {253, 27, 0},            {254, 27, 65000}, {255, 27, 60000},     {254, 17, E_INVALIDARG}, {20, 0, 249},
      {99, 0, E_INVALIDARG},
  };
  for (const auto& c : kCases) {
    const bool read = c.code == 10 || c.code >= 20;
    const HRESULT answer = read ? Fovo(h, c.code, c.value) : Ostrel_Fovo(h, c.code, c.value, nullptr);
    EXPECT_EQ(answer, c.answer) << c.code << " " << c.value;
  }
  Ostrel_Close(h);
}

// The focuser's settings are kept in the device's storage when they changed, and the
// next open takes them back: the position counter is set to where the focuser was.
TEST_F(AccessoryDevicesTest, FocuserSettingsSurviveAClose) {
  camsim::SimCamera* cam = nullptr;
  HOstrel h = OpenAccessory(Profile("SIM-FOCUSER"), &cam);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Ostrel_Fovo(h, 3, 4000, nullptr), S_OK);  // set the counter
  ASSERT_EQ(Ostrel_Fovo(h, 11, 2500, nullptr), S_OK);
  ASSERT_EQ(Ostrel_Fovo(h, 5, 1, nullptr), S_OK);
  Ostrel_Close(h);
  const std::vector<uint8_t> stored = cam->Eeprom();
  ASSERT_GE(stored.size(), 3u);
  EXPECT_EQ(stored[0], 'X');
  EXPECT_EQ(stored[1], 'W');
  EXPECT_EQ(stored[2], 2);
  // The device forgets its counter; the open puts it back.
  cam->WithFocuser([](camsim::SimFocuser& f) { f.Write(0xFF00, 0); });
  h = OpenAccessory(Profile("SIM-FOCUSER"));
  ASSERT_NE(h, nullptr);
  int32_t v = 0;
  EXPECT_EQ(Ostrel_get_Option(h, kOptionBlockLoaded, &v), S_OK);
  EXPECT_EQ(Fovo(h, 2), 4000);
  EXPECT_EQ(Fovo(h, 12), 2500);
  EXPECT_EQ(Fovo(h, 6), 1);
  // Nothing changed: the close writes nothing.
  const size_t mark = cam->trace().Mark();
  Ostrel_Close(h);
  EXPECT_TRUE(cam->trace().Since(mark, camsim::OpKind::kEepromWrite).empty());
}

TEST_F(AccessoryDevicesTest, FilterWheelThroughTheCameraOptions) {
  HOstrel h = OpenAccessory(Profile("SIM-FILTERWHEEL"));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(OpenResult(h), S_OK);
  int32_t v = -5;
  EXPECT_EQ(Ostrel_get_Option(h, kOptionPosition, &v), S_OK);
  EXPECT_EQ(v, 0);  // reset at open
  EXPECT_EQ(Ostrel_get_Option(h, kOptionSlots, &v), S_OK);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(Ostrel_put_Option(h, kOptionPosition, 2), S_OK);
  EXPECT_EQ(Ostrel_get_Option(h, kOptionPosition, &v), S_OK);
  EXPECT_EQ(v, -1);  // turning
  win::SleepMs(2 * 300 + 10);
  EXPECT_EQ(Ostrel_get_Option(h, kOptionPosition, &v), S_OK);
  EXPECT_EQ(v, 2);
  const struct {
    uint32_t option;
    int32_t value;
    HRESULT answer;
  } kCases[] = {{kOptionPosition, 2, S_FALSE},      {kOptionPosition, 7, E_INVALIDARG},
                {kOptionPosition, 0x106, S_OK},     {kOptionSlots, 1, E_INVALIDARG},
                {kOptionSlots, 17, E_INVALIDARG},   {kOptionSlots, 6, S_OK}};
  for (const auto& c : kCases)
    EXPECT_EQ(Ostrel_put_Option(h, c.option, c.value), c.answer) << c.option << " " << c.value;
  EXPECT_EQ(Ostrel_get_Option(h, kOptionSlots, &v), S_OK);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(Ostrel_get_Option(h, kOptionPosition, nullptr), E_POINTER);
  Ostrel_Close(h);
}

// The stored slot count: 6 was stored, but only 5, 7 and 8 are taken at open.
TEST_F(AccessoryDevicesTest, FilterWheelSlotCountKeptInStorage) {
  const struct {
    int32_t stored, after_open;
    HRESULT loaded;
  } kCases[] = {{6, 7, E_NOTIMPL}, {8, 8, S_OK}, {5, 5, S_OK}};
  for (const auto& c : kCases) {
    HOstrel h = OpenAccessory(Profile("SIM-FILTERWHEEL"));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Ostrel_put_Option(h, kOptionSlots, c.stored), S_OK);
    Ostrel_Close(h);
    h = OpenAccessory(Profile("SIM-FILTERWHEEL"));
    ASSERT_NE(h, nullptr);
    int32_t v = 0;
    EXPECT_EQ(Ostrel_get_Option(h, kOptionSlots, &v), S_OK);
    EXPECT_EQ(v, c.after_open) << c.stored;
    EXPECT_EQ(Ostrel_get_Option(h, kOptionBlockLoaded, &v), c.loaded) << c.stored;
    Ostrel_Close(h);
  }
}

// The name record and the settings block would share the start of the storage: an
// accessory refuses a name and keeps its settings.
TEST_F(AccessoryDevicesTest, NameIsRefusedAndSettingsStay) {
  camsim::SimCamera* cam = nullptr;
  HOstrel h = OpenAccessory(Profile("SIM-FILTERWHEEL"), &cam);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Ostrel_put_Option(h, kOptionSlots, 8), S_OK);
  Ostrel_Close(h);
  const std::vector<uint8_t> before = cam->Eeprom();
  EXPECT_EQ(Ostrel_put_Name(sim.Path(*cam).c_str(), "scope wheel"), E_NOTIMPL);
  EXPECT_EQ(cam->Eeprom(), before);
}

}  // namespace
}  // namespace ostrel::testing
