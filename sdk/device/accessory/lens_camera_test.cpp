// The lens through the camera object: a test camera with the lens flag, a simulated EF
// lens behind the simulated camera's lens-interface registers, its reports and focus
// statistics arriving on the camera's event pipe.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "camsim/sim_camera.h"
#include "camsim/sim_ef_lens.h"
#include "device/accessory/lens_controller.h"
#include "device/camera/base_impl.h"
#include "device/camera/testing/camera_test_support.h"

namespace ostrel::testing {
namespace {

void OnEvent(unsigned, void*) {}

class LensCameraTest : public CameraSimTest {
 protected:
  // The order matters: closing the camera ends the controller that talks to the lens, then the
  // simulators let go of lens_. Stop comes last but still in this body, because lens_camera_,
  // which the lens callback loads, is declared after lens_ and so is destroyed before it.
  ~LensCameraTest() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    for (camsim::SimCamera* cam : cameras_) cam->AttachLens(nullptr);
    lens_.Stop();
  }

  TestCamera* OpenWithLens(uint64_t flags, const char* params = "") {
    UseRecords({MakeTestRecord(flags)});
    const std::string path = PlugStreaming();
    camsim::SimCamera* cam = cameras_.back();
    cam->AttachLens(&lens_);
    lens_camera_ = cam;
    // A test may open several cameras in turn, but the lens starts once. Its callback loads
    // lens_camera_ for each report, so reports follow the camera opened last.
    if (!lens_started_) {
      lens_started_ = lens_.Start([this](uint8_t kind, std::span<const uint8_t> payload) {
        // The kind byte goes in front of the payload, giving one event record.
        std::vector<uint8_t> record{kind};
        record.insert(record.end(), payload.begin(), payload.end());
        lens_camera_.load()->PushEvent(std::move(record));
      });
    }
    camera_ = Open(path + params);
    EXPECT_NE(camera_, nullptr);
    return camera_;
  }

  // The condition is checked before the clock, so a limit of 0 still tests it once. A timeout
  // returns false and leaves the failure to the caller's assertion.
  template <class Condition>
  bool WaitFor(Condition condition, uint32_t limit_ms) {
    const uint64_t end = win::SteadyMs() + limit_ms;
    while (!condition()) {
      if (win::SteadyMs() >= end) return false;
      win::SleepMs(5);
    }
    return true;
  }

  accessory::AFState State() {
    accessory::AFState state{};
    EXPECT_EQ(camera_->get_AFState(&state), S_OK);
    return state;
  }

  static camsim::SimEfLens::Config LensConfig() {
    camsim::SimEfLens::Config config;
    // Pairs of motor position and focus value: the peak at 2600 is where the autofocus test
    // expects the motor to end.
    config.curve = {{0, 200}, {2600, 3000}, {4000, 200}};
    config.aperture_code = 24;
    config.widest_code = 24;
    return config;
  }

  camsim::SimEfLens lens_{LensConfig()};
  std::atomic<camsim::SimCamera*> lens_camera_{nullptr};
  bool lens_started_ = false;
  TestCamera* camera_ = nullptr;
};

TEST_F(LensCameraTest, NoControllerWithoutTheFlagOrWithDisableaf) {
  const struct {
    uint64_t flags;
    const char* params;
    // Option 107 tells the two cases apart: E_NOTIMPL without the lens flag, E_UNEXPECTED with the
    // flag but no controller.
    HRESULT lens_state;  // answer of putting option 107
  } kCases[] = {{0, "", E_NOTIMPL}, {kFlagLens, ";disableaf=1", E_UNEXPECTED}};
  for (const auto& c : kCases) {
    TestCamera* cam = OpenWithLens(c.flags, c.params);
    ASSERT_NE(cam, nullptr);
    accessory::AFState state{};
    accessory::LensInfo info{};
    uint32_t v = 0;
    EXPECT_EQ(cam->get_LensInfo(&info), E_NOTIMPL);
    EXPECT_EQ(cam->get_AFState(&state), E_NOTIMPL);
    EXPECT_EQ(cam->put_AFMode(0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(cam->put_AFRoi(0, 0, 16, 16), E_NOTIMPL);
    EXPECT_EQ(cam->put_AFAperture(0), E_NOTIMPL);
    EXPECT_EQ(cam->put_AFFMPos(0), E_NOTIMPL);
    EXPECT_EQ(cam->get_AFRoi(&v, &v, &v, &v), E_NOTIMPL);
    int32_t out = 0;
    // The options reach the controller through the camera's option table.
    EXPECT_EQ(cam->put_Option(37, 1), E_NOTIMPL);
    // 9 is no valid mode, yet the answer stays E_NOTIMPL: the absent controller is reported ahead
    // of the bad value.
    EXPECT_EQ(cam->put_Option(37, 9), E_NOTIMPL);
    EXPECT_EQ(cam->get_Option(37, &out), E_NOTIMPL);
    EXPECT_EQ(cam->get_Option(39, &out), E_NOTIMPL);
    EXPECT_EQ(cam->put_Option(39, 0), E_NOTIMPL);
    EXPECT_EQ(cam->put_Option(107, 1), c.lens_state);
    EXPECT_EQ(cam->get_Option(107, &out), E_INVALIDARG);
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    // Cleared so that the fixture's destructor does not close the same camera a second time.
    camera_ = nullptr;
  }
  // LensInit writes 0x3007 to ask for the lens id, so a count of 0 shows that neither camera began
  // initialising the lens.
  EXPECT_EQ(lens_.Writes(0x3007), 0u);
}

TEST_F(LensCameraTest, InitialisesAndFocusesThroughTheCamera) {
  TestCamera* cam = OpenWithLens(kFlagLens);
  ASSERT_NE(cam, nullptr);
  // 5 is the idle value the controller starts with. It is reported as a mode but cannot be
  // requested, as the next checks show.
  EXPECT_EQ(State().mode, 5);
  EXPECT_EQ(cam->put_AFMode(5, 0, 0, 0), E_INVALIDARG);
  const int32_t kBadModes[] = {-1, 5};
  for (int32_t mode : kBadModes) EXPECT_EQ(cam->put_Option(37, mode), E_INVALIDARG) << mode;
  EXPECT_EQ(cam->put_Option(39, 0), E_NOTIMPL);
  EXPECT_EQ(cam->get_Option(107, nullptr), E_INVALIDARG);
  // Streaming runs the event thread, which hands the lens its reports.
  ASSERT_EQ(cam->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &OnEvent, nullptr, this, nullptr, 0),
            S_OK);

  ASSERT_EQ(cam->put_Option(37, 0), S_OK);
  int32_t mode = -1;
  EXPECT_EQ(cam->get_Option(37, nullptr), E_POINTER);
  // Mode 0 turns into 1 one pass after LensInit returns, so seeing mode 1 here means that
  // initialisation has ended.
  ASSERT_TRUE(WaitFor([&] { return State().mode == 1 && State().stops_ready == 1; }, 30000));
  ASSERT_EQ(cam->get_Option(37, &mode), S_OK);
  EXPECT_EQ(mode, 1);
  accessory::LensInfo info{};
  ASSERT_EQ(cam->get_LensInfo(&info), S_OK);
  EXPECT_EQ(info.id, 241);
  EXPECT_STREQ(info.name, DllLensName(241));
  EXPECT_EQ(info.focus_range, 4000);
  EXPECT_EQ(DllLensName(0), nullptr);

  // The region is checked against the camera's image (64 x 48).
  EXPECT_EQ(cam->put_AFRoi(0, 0, 64, 49), E_INVALIDARG);
  // With a height of 48 the region is kept as bottom = 48 - 8 - 16 = 24, and reading it back gives
  // y = 48 - 16 - 24 = 8.
  EXPECT_EQ(cam->put_AFRoi(8, 8, 32, 16), S_OK);
  uint32_t x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(cam->get_AFRoi(&x, &y, &w, &h), S_OK);
  EXPECT_EQ(std::vector<uint32_t>({x, y, w, h}), std::vector<uint32_t>({8, 8, 32, 16}));

  ASSERT_EQ(cam->put_AFMode(2, 0, 0, 0), S_OK);
  // The result starts at 0, so waiting just for "not 8" could succeed before the polling thread
  // has begun the run. Seeing 8 first proves that it started.
  ASSERT_TRUE(WaitFor([&] { return State().result == 8; }, 2000));
  ASSERT_TRUE(WaitFor([&] { return State().result != 8; }, 60000));
  int32_t result = 0;
  EXPECT_EQ(cam->get_Option(39, &result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_LE(std::abs(lens_.MotorPosition() - 2600), 40);
  // The lens state saved through the option comes back for the same lens.
  EXPECT_EQ(cam->put_Option(107, 1), S_OK);
  // S_OK needs the full six bytes back and a stored id equal to that of the attached lens.
  EXPECT_EQ(cam->put_Option(107, 0), S_OK);
}

}  // namespace
}  // namespace ostrel::testing
