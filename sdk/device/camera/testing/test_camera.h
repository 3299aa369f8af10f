// A camera model for tests and benchmarks only: a driver on the real CMOS sensor base
// (CCmos over CUsb) that streams from a simulated camera through the USB frame read,
// its handle class, and a model record that is never registered in the model table
// (tests hand it to the camera look-ups with SetExtraModelsForTesting).
//
// Each frame's FrameInfo carries the host's steady-clock time of its arrival in
// valueE (its flag bit stays clear), for latency figures.
//
// The driver's pipeline is an identity: every output sample is the raw sample scaled
// to the output depth; colour outputs carry blue = s, green = s + 1, red = s + 2 (and
// 0x80 / 0x8000 in a fourth sample), so a test can tell every channel apart.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sensor_bases/ccmos.h"
#include "catalogue/model_record.h"
#include "device/camera/camera_pipeline.h"
#include "device/camera/front_buffer.h"
#include "device/camera/impl_usb.h"

namespace ostrel::testing {

// Registers the driver programs: stream start (1) / stop (0), frame width and height.
inline constexpr uint16_t kStartRegister = 0x0100;
inline constexpr uint16_t kWidthRegister = 0x0300;
inline constexpr uint16_t kHeightRegister = 0x0302;
// Trailer the driver reads behind the pixels: sequence (u32) at its start, time stamp
// (u64, microseconds) in its last 8 bytes.
inline constexpr uint32_t kTrailerBytes = 16;

// What a test may change before it opens the camera (read at construction).
struct TestCameraSettings {
  uint8_t pixel_format = 0;         // RAW8
  uint8_t output_format = 3;        // grey 8
  int32_t realtime = 0;
  bool software_zero_offset = false;
  uint32_t grab_timeout_ms = 1000;
  uint32_t no_packet_timeout_ms = 0;
  // Added to the device part's capability word (Cam slot 3).
  uint32_t extra_caps = 0;
  // The device part's serial channel (Cam slots 89, 90): what was written, and the
  // bytes reads take in order.
  std::vector<uint8_t> uart_written, uart_to_read;
};
TestCameraSettings& Settings();

class TestCameraDriver : public CCmos, public CameraPipeline {
 public:
  TestCameraDriver(const ModelRecord* record, Implcfg* config, const std::string& path);

  // CameraPipeline.
  uint8_t ResolutionIndex() override { return resolution_; }
  uint8_t PixelFormat() override { return format_; }
  uint8_t OutputFormat() override { return output_; }
  int32_t Rotation() override { return 0; }
  int32_t RealTime() override { return realtime_; }
  uint32_t ExposureTime() override { return 10000; }
  bool SoftwareZeroOffset() override { return zero_offset_; }
  HRESULT OpenDevice() override;
  HRESULT StartStep2() override { return S_OK; }
  void Fini() override {}
  int32_t Grab(FrontBuffer& buffer, uint32_t width, uint32_t height, win::Event* cancel) override;
  void FrameStep(FrontBuffer&) override {}
  void UnpackedFrameStep(FrontBuffer&) override {}
  void Process(uint8_t* raw, size_t raw_bytes, uint8_t pixel_format, uint32_t width, uint32_t height,
               const int32_t* region, uint8_t factor,
               const FrameInfo& info, void* image, void* second, bool snap) override;

  // Cam slot 3 with the settings' extra bits; slots 89 and 90 through the settings.
  uint32_t GetCaps() override { return CCmos::GetCaps() | Settings().extra_caps; }
  int32_t WriteUart(const uint8_t* data, uint16_t length) override;
  int32_t ReadUart(uint8_t* buffer, uint16_t length) override;

  // The handle slots 194..197.
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  void GrabFrame(StillGrabResult* result, const StillGrabArgs& args);

  // Bytes of one transfer: pixels at the raw format's size and the trailer.
  uint32_t CalcFrameBytes(uint32_t width, uint32_t height) const;

 private:
  const ResolutionEntry& Resolution(uint8_t index) const;
  int32_t ReadFrame(uint8_t* destination, uint32_t width, uint32_t height, FrameInfo& info, win::Event* cancel);

  int resolution_index_ = 0;
  uint8_t resolution_ = 0;
  uint8_t format_;
  uint8_t output_;
  int32_t realtime_;
  bool zero_offset_;
  uint32_t grab_timeout_ms_;
  uint32_t no_packet_timeout_ms_;
  std::vector<uint8_t> still_frame_;  // pipeline thread only
};

using TestCamera = ImplUsb<TestCameraDriver>;

// The record: "TESTCAM" on product id 0x5101 (the simulated CMOS camera), two
// resolutions 64 x 48 and 32 x 24 (both usable as stills), monochrome, without a
// trigger of its own (the grab thread emulates it); `flags` are added to the record's
// flags.
ModelRecord MakeTestRecord(uint64_t flags = 0, uint8_t zero_offset = 0);
// The factory the record carries.
ICam* TestCameraFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model);

}  // namespace ostrel::testing
