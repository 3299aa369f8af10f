// The driver of the generic-CMOS rows C1 and C2: an FPGA between the USB controller
// and the sensor, programmed with the FPGA requests of CCmos (0x0D writes, 0x0C
// reads); the sensor's own registers are reached through the FPGA's sensor window and
// frames are buffered in the FPGA's DDR memory. One class serves both rows; the row's
// constants are kRowC1 / kRowC2 (family_c_timing.h).
//
// Not a row of common's IoFamilyDriver: the sensor sits behind the FPGA's sensor window,
// reached by CCmos's FPGA requests, with frames in the FPGA's memory, where the I/O
// family's sensors derive from CSonyCmos under the I/O mix-in.
//
// Threads: not locked; the camera object serialises the calls.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor_bases/ccmos.h"
#include "models/common/family_c_timing.h"
#include "models/frame/pl_usb.h"

namespace ostrel {

class CmosDriver : public CCmos, public PlUsb<CmosDriver> {
 public:
  CmosDriver(const CmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CmosDriver() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  HRESULT SetBlackLevel(int32_t level) override;           // C2
  HRESULT GetTemperature(int16_t* temperature) override;   // C2
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT St4PlusGuide(uint32_t direction, uint32_t duration) override;  // C2
  HRESULT SetTaillight(int32_t on) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // The window writer: the sensor window and the FPGA's frame size, then the speed
  // setter and a DDR flush, whose result it answers.
  HRESULT WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  HRESULT WriteFrameLength(uint32_t lines);

  uint32_t line_length() const { return m_line_length; }
  uint32_t window_height() const { return m_window_height; }

 private:
  bool IsC2() const { return m_row.shutter_bytes == 3; }
  HRESULT Pairs(const FpgaPairs& pairs) { return bWriteFPGAList(this, pairs.data(), uint32_t(pairs.size())); }
  HRESULT PixelDepthRequest(uint16_t value, uint16_t index);

  const CmosRow& m_row;
  int m_resolution_link = 0;
  uint32_t m_window_width;
  uint32_t m_window_height;
  uint32_t m_line_length;
  uint16_t m_version = 0;
  uint8_t m_realtime = 0;
};

}  // namespace ostrel
