// Fixture of the setting-slot tests: a camera on the real pipeline base opened on a
// simulated camera, closed at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {

class SettingSlotsTest : public CameraSimTest {
 protected:
  void SetUp() override { PlbSettings() = TestPlbSettings{}; }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void OpenPlb(const ModelRecord& record, camsim::PixelEncoding encoding, uint8_t bits,
               const std::string& parameters = "") {
    UseRecords({record});
    camera_ = reinterpret_cast<ICam*>(Ostrel_Open((PlugStreaming(encoding, bits, 40) + parameters).c_str()));
    ASSERT_NE(camera_, nullptr);
  }
  ICam* camera_ = nullptr;
};

// A colour model on the same simulated camera: the mosaic goes through the pipeline's
// colour path, so it needs a colour output format.
inline ModelRecord ColourPlbRecord(uint64_t flags = 0) {
  ModelRecord r = MakeTestPlbRecord(false, flags);
  r.info.flag &= ~kFlagMono;
  return r;
}

}  // namespace ostrel::testing
