/*
 * Runs a test camera on the real pipeline base, supplying the frame read, the register writes and
 * the device answers that base asks for. The settings record works both ways: it scripts the
 * answers for formats, binning and temperature, and it collects what the driver was told. Starting
 * prepares the pipeline, programs the frame size and only then starts the stream. Each frame read
 * takes pixels and trailer in one transfer and fills the frame header from the trailer.
 */
#include "device/camera/testing/test_plbase_camera.h"

#include "base/sensor/roi.h"

#include <cstring>

#include "base/sensor/roi.h"
#include "base/usb/usb_frame_read.h"
#include "base/usb/usb_requests.h"
#include "device/camera/camera_models.h"
#include "device/camera/testing/test_camera.h"

namespace ostrel::testing {
TestPlbSettings& PlbSettings() {
  static TestPlbSettings settings;
  return settings;
}

// Only the output format and the grab timeout are copied here. The other settings are read at each
// call, so a test can change them while the camera is open.
TestPlbDriver::TestPlbDriver(const ModelRecord* record, Implcfg* config, const std::string& path)
    : CCmos(&resolution_index_, uint8_t(1), record, config, path, 4u, uint8_t(0)),
      PlBase(record, config),
      grab_timeout_ms_(PlbSettings().grab_timeout_ms) {
  m_resolution_index = &resolution_index_;
  m_rgb_mode = PlbSettings().output_format;
}

HRESULT TestPlbDriver::OpenUSB(const char*) { return bOpenUSB(true, false); }

// The trailer length is set before the frame is passed on for its size. The total has to include
// the trailer, because the trailer is found by counting back from the end.
int32_t TestPlbDriver::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  frame.trailer_length = kTrailerBytes;
  const uint64_t bytes = PlBase::CalcFrameBytes(frame, width, height);
  const int32_t result = PlbUsbReadFrame(*this, frame, uint32_t(bytes), grab_timeout_ms_, stop);
  if (result != 1) return result;
  const uint8_t* trailer = frame.data + bytes - kTrailerBytes;
  frame.info.width = width;
  frame.info.height = height;
  std::memcpy(&frame.info.seq, trailer, 4);
  std::memcpy(&frame.info.timestamp, trailer + kTrailerBytes - 8, 8);
  // Adds to the flags already in the header instead of replacing them.
  frame.info.flag |= 0x3;  // sequence number and time stamp
  ++frames_read_;
  return 1;
}

// Each call uses up one scripted answer. With S_OK and 250 followed by E_FAIL, the first call
// gives 250, the second fails and leaves the output alone, and the third answers E_NOTIMPL.
HRESULT TestPlbDriver::GetTemperature(int16_t* temperature) {
  auto& answers = PlbSettings().temperatures;
  if (answers.empty()) return E_NOTIMPL;
  const auto [hr, value] = answers.front();
  answers.pop_front();
  if (SUCCEEDED(hr)) *temperature = value;
  return hr;
}

namespace {

// Copies values into a list of fixed capacity; those that do not fit are dropped without an error.
template <class List, class T>
List ListOf(const std::vector<T>& values) {
  List list;
  for (const T& value : values) {
    if (list.count == list.values.size()) break;
    list.values[list.count++] = value;
  }
  return list;
}

}  // namespace

CapabilityList TestPlbDriver::GetCapabilityList() { return ListOf<CapabilityList>(PlbSettings().device_formats); }

HRESULT TestPlbDriver::SetRealtime(uint8_t mode) {
  PlbSettings().realtime_modes.push_back(mode);
  return S_OK;
}

FormatList TestPlbDriver::GetExcludedFormats(uint8_t resolution) {
  return resolution == 1 ? ListOf<FormatList>(PlbSettings().excluded_at_1) : FormatList{};
}

NameList TestPlbDriver::GetBinningList() { return ListOf<NameList>(PlbSettings().binning_values); }
NameList TestPlbDriver::GetBinningMethodList() { return ListOf<NameList>(PlbSettings().binning_methods); }
HRESULT TestPlbDriver::ApplyBinning() {
  ++PlbSettings().binning_applied;
  return S_OK;
}

// An index above 1 falls back to entry 0. The size is divided by the bin factors, which must not
// be 0: 64 x 48 at 2 x 2 binning programs 32 x 24.
HRESULT TestPlbDriver::ProgramSize(uint8_t resolution) {
  const ResolutionEntry& r = PlBase::m_model->restab[resolution < 2 ? resolution : 0];
  HRESULT hr = Port().WriteRegister(kWidthRegister, uint16_t(r.width / m_bin_x.load()));
  if (SUCCEEDED(hr)) hr = Port().WriteRegister(kHeightRegister, uint16_t(r.height / m_bin_y.load()));
  return hr;
}

HRESULT TestPlbDriver::StartCamera(uint8_t resolution) {
  resolution_index_ = resolution;
  // Comes before the register writes, so the pipeline is prepared for this resolution before the
  // first frame can arrive.
  InitPipeLineStep1(resolution);
  const HRESULT hr = ProgramSize(resolution);
  return SUCCEEDED(hr) ? Port().WriteRegister(kStartRegister, 1) : hr;
}

HRESULT TestPlbDriver::StopCamera() { return Port().WriteRegister(kStartRegister, 0); }

HRESULT TestPlbDriver::SwitchStill(uint8_t resolution, uint8_t, uint8_t) {
  const HRESULT hr = ProgramSize(resolution);
  // The frame on its way has the old size: drop it.
  return SUCCEEDED(hr) ? StreamReset(*this) : hr;
}

// The right and bottom edges are exclusive: left 8 and right 40 program a width of 32. There is no
// result to return, so a failed width write just skips the height.
void TestPlbDriver::WriteRoiRegisters(const RoiRect& rect) {
  if (SUCCEEDED(Port().WriteRegister(kWidthRegister, uint16_t(rect.right - rect.left))))
    (void)Port().WriteRegister(kHeightRegister, uint16_t(rect.bottom - rect.top));
}

HRESULT TestPlbDriver::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  return CheckRoiN(bounding, rects, count, 2, 2, 2, 2);
}

ModelRecord MakeTestPlbRecord(bool deep, uint64_t flags) {
  // The plain test model's sizes and timings, with the pipeline base's needs.
  ModelRecord r = MakeTestRecord(kFlagCmos | kFlagRaw8 | (deep ? kFlagRaw12 : 0) | flags);
  // Replaces the factory taken over from the plain record, which would otherwise create the plain
  // test camera.
  r.factory = &TestPlbCameraFactory;
  r.info.name = "TESTPLB";
  r.cls = "TESTPLB";
  // Room for the largest frame at two bytes per pixel, 6144 bytes, plus 256 more, which covers the
  // 16-byte trailer.
  r.framesize = 64 * 48 * 2 + 256;
  r.maxbitdepth = deep ? 12 : 8;
  r.defpixelformat = deep ? 2 : 0;  // RAW12 or RAW8
  r.expomin = 100;
  r.expomax = 1000000;
  r.defexpo = 10000;
  return r;
}

ICam* TestPlbCameraFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new TestPlbCamera(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

}  // namespace ostrel::testing
