// A camera model for tests only, on the real pipeline base: a driver on the CMOS
// sensor base and PlBase whose frame read (PlBase slot 3) takes one frame of
// `CalcFrameBytes` bytes through the USB frame read from a simulated camera, with the
// same trailer as the plain test model (sequence number first, time stamp last). The
// handle class serves the camera object's pipeline seam through PlBasePipeline, and
// the still grab goes through PlBase. Never registered in the model table.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/sensor_bases/ccmos.h"
#include "catalogue/model_record.h"
#include "device/camera/impl_usb.h"

namespace ostrel::testing {

// What a test may change before it opens the camera (read at construction).
struct TestPlbSettings {
  uint8_t output_format = 3;  // grey 8, as the "rgb" option would choose
  uint32_t grab_timeout_ms = 1000;
  // Answers of the sensor's temperature read (Cam slot 38), taken in order; empty:
  // not served.
  std::deque<std::pair<HRESULT, int16_t>> temperatures;
  // The pixel formats the device lists (Cam slot 110).
  std::vector<uint8_t> device_formats;
  // The pixel formats excluded at resolution 1 (Cam slot 109); resolution 0 excludes none.
  std::vector<uint8_t> excluded_at_1;
  // The realtime readout modes the device part was given (Cam slot 50), in order.
  std::vector<uint8_t> realtime_modes;
  // Bounds of the precise frame-rate value (Cam slots 51, 52).
  uint32_t max_precise = 250, min_precise = 10;
  // The device's binning values and methods (Cam slots 134, 135), and how many times
  // the device part was told to apply them (slot 136).
  std::vector<const char*> binning_values, binning_methods;
  uint32_t binning_applied = 0;
};
TestPlbSettings& PlbSettings();

class TestPlbDriver : public CCmos, public PlBase {
 public:
  TestPlbDriver(const ModelRecord* record, Implcfg* config, const std::string& path);

  // PlBase slots.
  HRESULT OpenUSB(const char* device) override;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  // Cam slot 38, from the settings' answers.
  HRESULT GetTemperature(int16_t* temperature) override;
  // Cam slot 110, from the settings.
  CapabilityList GetCapabilityList() override;
  // Cam slot 109, from the settings.
  FormatList GetExcludedFormats(uint8_t resolution) override;
  // Cam slots 50 to 52, recorded and answered from the settings.
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override { return PlbSettings().max_precise; }
  uint32_t GetMinFrameRate() override { return PlbSettings().min_precise; }
  // Cam slots 134 to 136, from and into the settings.
  NameList GetBinningList() override;
  NameList GetBinningMethodList() override;
  HRESULT ApplyBinning() override;
  // Cam slot 24: a column or a row of regions on even edges.
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;

  // The handle slots 194..196 (197 goes through PlBase).
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  // A region is the frame size the camera sends (the simulated camera follows the size
  // registers); starts and still switches program the resolution's whole frame.
  void WriteRoiRegisters(const RoiRect& rect) override;

  // Frames the read answered with a frame.
  uint32_t frames_read() const { return frames_read_; }

 private:
  HRESULT ProgramSize(uint8_t resolution);

  int resolution_index_ = 0;
  uint32_t grab_timeout_ms_;
  uint32_t frames_read_ = 0;  // grab thread only
};

using TestPlbCamera = ImplUsb<TestPlbDriver>;

// "TESTPLB" on product id 0x5101 (the simulated CMOS camera): 64 x 48 and 32 x 24,
// monochrome, RAW8 and, with `deep`, RAW12 (12-bit model); `flags` are added. The
// sensor delivers the resolution divided by its bin factors.
ModelRecord MakeTestPlbRecord(bool deep = false, uint64_t flags = 0);
ICam* TestPlbCameraFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model);

}  // namespace ostrel::testing
