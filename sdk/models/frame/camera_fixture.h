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
    // The simulator learns each sensor's mosaic from the model records at the library's
    // first enumeration; one now draws the first camera a test plugs in its own mosaic.
    (void)Ostrel_EnumV2(nullptr);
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

 private:
  uint32_t saved_processors_ = 1;
};

}  // namespace ostrel
