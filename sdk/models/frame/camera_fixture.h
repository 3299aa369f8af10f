// Fixture of the tests that drive model drivers through the camera object.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log/global_options.h"
#include "base/usb/usb_test_support.h"
#include "catalogue/model_catalogue.h"
#include "ostrel.h"

namespace ostrel {

class DriverCameraFixture : public CUsbSimTest {
 protected:
  void SetUp() override {
    EnsureModelsRegistered();
    // Two processors: a monochrome pipeline then starts no helper threads, which the
    // virtual clock could not follow.
    saved_processors_ = g_logical_processors;
    g_logical_processors = 2;
  }
  void TearDown() override {
    g_logical_processors = saved_processors_;
    CUsbSimTest::TearDown();
  }

  // The identifier the enumeration lists for a simulated camera of `record`.
  static std::optional<std::string> EnumeratedId(const ModelRecord& record) {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(Ostrel_EnumV2(list.data()));
    for (const CameraDevice& d : list) {
      if (d.model == &record.info) return std::string(d.id);
    }
    return std::nullopt;
  }

  using CameraHandle = std::unique_ptr<OstrelCamera, void (*)(HOstrel)>;

  // Plugs a simulated camera of `record` ("SIM-..." `model`) and opens it through the
  // exported API; `handle` stays empty when either step fails (a test failure).
  void OpenThroughApi(size_t record, const char* model, camsim::SimCamera*& cam, CameraHandle& handle) {
    cam = &sim.Plug(*camsim::FindProfile(model));
    const std::optional<std::string> id = EnumeratedId(*Models().at(record));
    ASSERT_TRUE(id.has_value());
    HOstrel h = Ostrel_Open(id->c_str());
    ASSERT_NE(h, nullptr);
    handle.reset(h);
  }

  // A camera of `record` without an external trigger input, opened through the exported
  // API: that mode is refused with 0x80004001 and the camera stays in video mode; the
  // software mode is taken (the camera object's emulation where the record carries no
  // trigger flag).
  void ExpectOnlyTheSoftwareTriggerMode(size_t record, const char* model) {
    constexpr uint32_t kTriggerOption = 11;
    SCOPED_TRACE(model);
    camsim::SimCamera* cam = nullptr;
    CameraHandle handle(nullptr, &Ostrel_Close);
    OpenThroughApi(record, model, cam, handle);
    if (!handle) return;
    HOstrel h = handle.get();
    int32_t mode = -1;
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 2), HRESULT(0x80004001));
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 1);
    handle.reset();
    sim.Unplug(*cam);
  }

 private:
  uint32_t saved_processors_ = 1;
};

}  // namespace ostrel
