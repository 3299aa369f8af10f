// Fixture for camera-object tests: the virtual clock, simulated cameras routed in as
// the library's USB back end, the test model record handed to the camera look-ups,
// and simulated frame streams the test driver starts and stops.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "catalogue/trace_capture.h"
#include "device/camera/camera_models.h"
#include "device/camera/testing/test_camera.h"
#include "ostrel.h"

namespace ostrel::testing {

class CameraSimTest : public CUsbSimTest {
 protected:
  CameraSimTest() {
    // CAMTEST_TRACE=1 (with OSTREL_DEBUG_OUTPUT=1) shows the library's trace of a test.
    if (std::getenv("CAMTEST_TRACE") != nullptr) g_private_flag = 0xFFFF & ~kFlagRegisterTrace;
    records_ = {MakeTestRecord()};
    SetExtraModelsForTesting(records_);
    Settings() = TestCameraSettings{};
  }
  ~CameraSimTest() override {
    streams_.clear();
    SetExtraModelsForTesting({});
  }

  // Replaces the records the look-ups see (the first one is the test camera's).
  void UseRecords(std::vector<ModelRecord> records) {
    records_ = std::move(records);
    SetExtraModelsForTesting(records_);
  }

  // Plugs a simulated CMOS camera streaming `encoding` frames `period_ms` apart at the
  // size the driver programs; answers its path.
  std::string PlugStreaming(camsim::PixelEncoding encoding = camsim::PixelEncoding::kRaw8, uint8_t bits = 8,
                            uint32_t period_ms = 40, camsim::Delivery delivery = camsim::Delivery::kFreeRun,
                            const camsim::Profile* profile = nullptr) {
    camsim::SimCamera* cam = profile != nullptr ? &sim.Plug(*profile) : sim.Plug("SIMCMOS");
    camsim::FrameStream::Settings s;
    s.frame.geometry = {64, 48, encoding, bits};
    s.frame.period_ms = period_ms;
    s.frame.trailer.length = kTrailerBytes;
    s.frame.trailer.sequence = {.offset = 0, .from_end = false, .bytes = 4};
    s.frame.trailer.timestamp = {.offset = 0, .from_end = true, .bytes = 8};
    s.frame.start_register = kStartRegister;
    s.frame.width_register = kWidthRegister;
    s.frame.height_register = kHeightRegister;
    s.geometry_source = camsim::GeometrySource::kRegistersLenient;
    s.delivery = delivery;
    streams_.push_back(std::make_unique<camsim::FrameStream>(*cam, s, [this, cam] { sim.Unplug(*cam); }));
    cameras_.push_back(cam);
    return sim.Path(*cam);
  }

  TestCamera* Open(const std::string& id) { return static_cast<TestCamera*>(reinterpret_cast<ICam*>(Ostrel_Open(id.c_str()))); }

  std::vector<ModelRecord> records_;
  std::vector<std::unique_ptr<camsim::FrameStream>> streams_;
  std::vector<camsim::SimCamera*> cameras_;
};

}  // namespace ostrel::testing
